#include "convert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "link_pool.h"
#include "name_table.h"
#include "output.h"
#include "page_output.h"
#include "progress.h"
#include "wtree.h"

namespace {

// The size of a regular file, for the progress line; 0 when unknown.
uint64_t size_of(const char* path) {
  struct stat st;
  bool regular = strcmp(path, "-") != 0 && stat(path, &st) == 0 && S_ISREG(st.st_mode);
  return regular ? static_cast<uint64_t>(st.st_size) : 0;
}

void count_tree(const wtree& t, convert_counts* counts) {
  ++counts->components;
  counts->treeLinks += static_cast<int64_t>(t.treeLinks.size());
  if (static_cast<int64_t>(t.nodes.size()) > counts->largestNodes) {
    counts->largestNodes = static_cast<int64_t>(t.nodes.size());
    counts->largestLinks = static_cast<int64_t>(t.links.size());
  }
}

}  // namespace

convert_result convert(const char* path, const convert_settings& settings, output& out,
                       convert_counts* counts, std::string* err) {
  progress quiet(false);
  progress& meter = settings.meter != nullptr ? *settings.meter : quiet;
  load_settings load = settings.load;
  uint64_t inputSize = size_of(path);
  load.onBlock = [&meter, inputSize](uint64_t bytes) { meter.reading(bytes, inputSize); };

  link_pool pool;
  const bool keepNames = settings.labels || settings.page;
  auto names = std::make_unique<name_table>(keepNames);
  if (load_csv_file(path, load, &pool, names.get(), &counts->load, err) != 0) {
    return convert_result::failed;
  }
  counts->links = static_cast<int64_t>(pool.links.size());
  counts->names = names->size();
  if (!keepNames) names.reset();
  pool.buildIndex(static_cast<int32_t>(counts->names));

  // Each component tree is reported or merged as soon as it is built, in one
  // reused object, so that millions of tiny components neither exist side
  // by side nor cost allocations of their own. The merged tree has one link
  // per input link plus one per component, and one tree link per name.
  wtree merged;
  node_labels labels;
  if (!settings.report) {
    merged.links.reserve(
        static_cast<size_t>(counts->links + std::min(counts->links, counts->names)));
    merged.treeLinks.reserve(static_cast<size_t>(counts->names));
  }
  labels.names = names.get();
  if (names && !settings.report) labels.identifiers.reserve(static_cast<size_t>(counts->names));
  std::unique_ptr<wtree> component;
  int32_t firstNode = 1;  // of the component in the graph file
  while (!pool.empty()) {
    if (component) {
      component->rebuild(&pool);
    } else {
      component = std::make_unique<wtree>(&pool);
    }
    const wtree& t = *component;
    count_tree(t, counts);
    if ((counts->components & 0xfff) == 0)
      meter.building(static_cast<uint64_t>(counts->components));
    if (settings.report) {
      t.printTree(out, names ? &labels : nullptr, counts->components, firstNode);
      firstNode += t.numNodes;
      continue;
    }
    if (counts->links + counts->components > settings.load.maxLinks) {
      *err = "too many links for 32-bit link positions";
      return convert_result::failed;
    }
    if (names) labels.identifiers.insert(labels.identifiers.end(), t.nodes.begin(), t.nodes.end());
    merged.mergeTree(t);
  }
  component.reset();
  pool.release();
  counts->namesReplaced = labels.replaced;
  if (settings.report) return out.flush() ? convert_result::done : convert_result::write_failed;

  out.onDrain = [&meter](uint64_t bytes) { meter.writing(bytes); };
  if (settings.page) {
    page_settings page;
    page.depthColors = settings.pageDepthColors;
    int status = write_page(out, merged, labels, page, err);
    out.onDrain = nullptr;
    if (status > 0) return convert_result::failed;
    return status == 0 ? convert_result::done : convert_result::write_failed;
  }
  int written = merged.outputWalrusFormat(out, names ? &labels : nullptr);
  out.onDrain = nullptr;
  counts->namesReplaced = labels.replaced;
  return written == 0 ? convert_result::done : convert_result::write_failed;
}
