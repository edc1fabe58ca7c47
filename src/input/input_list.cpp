/*
 * Keeps each input as a name, a size and an opener, which runs only when open is called for that
 * input. Sources that are open already get an opener that gives them away; paths get one that
 * calls open_input.
 */
#include "input/input_list.h"

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "input/open_input.h"

input_list::input_list(std::vector<input_source> sources) {
  entries_.reserve(sources.size());
  for (input_source& s : sources) {
    // Copies of the list share this source, so it can be given away just once among them.
    auto held = std::make_shared<input_source>(std::move(s));
    std::string name = held->name;
    uint64_t size = held->size;
    // Moved out, so that the input's reader goes with the run's copy.
    add(std::move(name), size, [held](input_source* source, std::string*) {
      *source = std::move(*held);
      return true;
    });
  }
}

input_list::input_list(std::initializer_list<input_source> sources)
    : input_list(std::vector<input_source>(sources)) {}

input_list input_list::files(const std::vector<std::string>& paths) {
  input_list list;
  list.entries_.reserve(paths.size());
  for (const std::string& path : paths) {
    struct stat st;
    // A failed lookup only leaves the size at 0; an error, if any, comes from open_input at the
    // input's turn.
    int found = path == "-" ? fstat(STDIN_FILENO, &st) : stat(path.c_str(), &st);
    bool regular = found == 0 && S_ISREG(st.st_mode);
    list.add(
        input_name(path), regular ? static_cast<uint64_t>(st.st_size) : 0,
        [path](input_source* source, std::string* err) { return open_input(path, source, err); });
  }
  return list;
}

void input_list::add(std::string name, uint64_t size, input_opener open) {
  entries_.push_back({std::move(name), size, std::move(open)});
}

uint64_t input_list::totalSize() const {
  uint64_t total = 0;
  for (const entry& e : entries_) {
    // One unknown size makes the sum unknown: 10, 0 and 5 give 0, not 15.
    if (e.size == 0) return 0;
    total += e.size;
  }
  return total;
}
