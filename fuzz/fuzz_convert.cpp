// libFuzzer target: arbitrary bytes through the whole run, as the executable
// does it, into memory. The first byte chooses the separator, the comment
// prefix, --labels, --report and the read sizes. Besides not crashing, every
// input must give the bytes of the plain transcription, and a graph file
// must parse back into a spanning tree rooted at node 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert.h"
#include "input_source.h"
#include "oracle.h"
#include "output.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
  }
}

// Reads the number after key at or after *at; moves *at past it.
long long number_after(const std::string& text, const char* key, size_t* at) {
  size_t found = text.find(key, *at);
  require(found != std::string::npos, key);
  *at = found + strlen(key);
  return strtoll(text.c_str() + *at, nullptr, 10);
}

void check_graph_file(const std::string& g, bool labels) {
  size_t at = 0;
  long long n = number_after(g, "\t@numNodes=", &at);
  long long l = number_after(g, "\t@numLinks=", &at);
  require(n >= 1, "at least the root");
  std::vector<std::pair<long long, long long>> links;
  for (long long i = 0; i < l; ++i) {
    long long s = number_after(g, "{ @source=", &at);
    long long d = number_after(g, "@destination=", &at);
    require(s >= 0 && s < n && d >= 0 && d < n, "link ends below the node count");
    links.emplace_back(s, d);
  }
  size_t linksEnd = g.find("\t];\n\t@paths=;");
  require(linksEnd != std::string::npos && g.find("{ @source=", at) > linksEnd,
          "as many link lines as counted");
  at = g.find("@name=$tree_link;");
  require(at != std::string::npos, "tree-link attribute");
  size_t end = g.find("\t\t\t];", at);
  std::vector<long long> tree;
  for (;;) {
    size_t next = g.find("{ @id=", at);
    if (next == std::string::npos || next > end) break;
    at = next;
    long long p = number_after(g, "{ @id=", &at);
    require(p >= 0 && p < l, "tree-link position below the link count");
    require(tree.empty() || p > tree.back(), "tree-link positions strictly ascending");
    tree.push_back(p);
  }
  // n - 1 tree links, each leading from a node already reached to a new
  // one, in the order a walk from the root takes them, reach every node.
  require(static_cast<long long>(tree.size()) == n - 1, "n - 1 tree links");
  std::vector<char> reached(static_cast<size_t>(n), 0);
  reached[0] = 1;
  std::vector<std::vector<long long>> children(static_cast<size_t>(n));
  for (long long p : tree) {
    auto [s, d] = links[static_cast<size_t>(p)];
    children[static_cast<size_t>(s)].push_back(d);
  }
  std::vector<long long> todo{0};
  long long seen = 1;
  while (!todo.empty()) {
    long long v = todo.back();
    todo.pop_back();
    for (long long c : children[static_cast<size_t>(v)]) {
      require(!reached[static_cast<size_t>(c)], "every node reached once");
      reached[static_cast<size_t>(c)] = 1;
      ++seen;
      todo.push_back(c);
    }
  }
  require(seen == n, "the tree links span the graph from the root");
  if (labels) {
    size_t names = g.find("@name=$name;");
    require(names != std::string::npos, "name attribute");
    long long last = 0;
    for (size_t p = names; (p = g.find("\t\t\t\t{ @id=", p)) != std::string::npos; ++last) {
      p += 10;
      require(strtoll(g.c_str() + p, nullptr, 10) == last + 1, "one name per node, in order");
    }
    require(last == n - 1, "a name for every node but the root");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kSeparators[] = {",", "\t", "::", ", "};
  const uint8_t choice = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  oracle_settings o;
  o.separator = kSeparators[choice & 3];
  o.comment = choice & 4 ? "#" : "";
  o.labels = choice & 8;
  o.report = choice & 16;
  const size_t readSize = 1 + static_cast<size_t>(choice >> 5) * 7;  // odd read sizes

  input_source source;
  source.name = "'fuzz'";
  size_t at = 0;
  source.read = [&](char* buffer, size_t n, std::string*) -> ssize_t {
    n = std::min({n, text.size() - at, readSize});
    memcpy(buffer, text.data() + at, n);
    at += n;
    return static_cast<ssize_t>(n);
  };
  convert_settings settings;
  settings.load.separator = o.separator;
  settings.load.comment = o.comment;
  settings.labels = o.labels;
  settings.report = o.report;
  std::string bytes, err;
  output out(&bytes, 4096);
  convert_counts counts;
  require(convert({source}, settings, out, &counts, &err), "converts");
  require(bytes == oracle_convert(text, o), "the transcription's bytes");
  if (!o.report) check_graph_file(bytes, o.labels);
  return 0;
}
