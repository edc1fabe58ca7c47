#include "convert.h"

#include <memory>
#include <vector>

#include "link_pool.h"
#include "name_table.h"
#include "output.h"
#include "wtree.h"

convert_result convert(const char* path, const convert_settings& settings, output& out,
                       convert_counts* counts, std::string* err) {
  link_pool pool;
  int64_t names = 0;
  {
    name_table table;
    if (load_csv_file(path, settings.load, &pool, &table, &counts->load, err) != 0) {
      return convert_result::failed;
    }
    names = table.size();
  }
  counts->links = static_cast<int64_t>(pool.links.size());
  counts->names = names;
  pool.buildIndex(static_cast<int32_t>(names));

  std::vector<std::unique_ptr<wtree>> trees;
  while (!pool.empty()) trees.push_back(std::make_unique<wtree>(&pool));
  pool.release();
  counts->components = static_cast<int64_t>(trees.size());

  if (counts->links + counts->components > settings.load.maxLinks) {
    *err = "too many links for 32-bit link positions";
    return convert_result::failed;
  }
  wtree merged(&trees);
  trees.clear();
  return merged.outputWalrusFormat(out) == 0 ? convert_result::done
                                             : convert_result::write_failed;
}
