#include "load/loader.h"

#include "load/block_pipeline.h"

bool load_csv_file(const input_source& source, const load_settings& settings, link_pool* links,
                   name_shards* names, load_counts* counts, std::string* err) {
  size_t before = links->links.size();
  bool loaded = block_pipeline(source, settings, links, names, counts).run(err);
  counts->links += links->links.size() - before;
  return loaded;
}

int load_shards(int threads) { return block_pipeline::shards(threads); }
