/*
 * Settles the input's attributes once loading is done and turns one of them into colours. The link
 * columns are finished first, because their identifiers are handed to the node table reader, and
 * the colour attribute is looked up last, when both sets exist. The lookup leaves a pointer and an
 * index in input_values, which the colouring step reads later.
 */
#include "run/input_values.h"

#include "load/attribute_names.h"
#include "load/node_table.h"
#include "write/attribute_colors.h"

namespace {

// Adds each attribute of values to counts, its distinct values counted
// when asked for.
void count_attributes(const attribute_columns& values, bool nodes, bool distinct,
                      std::vector<attribute_count>* counted) {
  for (size_t k = 0; k < values.size(); ++k) {
    const attribute_columns::attribute& a = values[k];
    // A distinct count of 0 can also mean that counting was not asked for.
    counted->push_back({nodes, a.identifier, a.type, a.values, distinct ? values.distinct(k) : 0});
  }
}

// The attribute that --color-by names, by its name as given or as its
// identifier, the links' first.
bool find_color_attribute(input_values* values, const std::string& name, std::string* err) {
  const std::string id = libsea_identifier(name);
  // With the links first, an identifier held by both sets picks the link attribute. Either pointer
  // may be null, and the inner loop then runs zero times.
  for (const attribute_columns* v : {values->links.get(), values->nodes.get()}) {
    for (size_t i = 0; v != nullptr && i < v->size(); ++i) {
      if ((*v)[i].identifier == id) {
        values->colorBy = v;
        values->colorByIndex = i;
        return true;
      }
    }
  }
  *err = "--color-by '" + name + "': no --link-attr or --nodes column gives that attribute";
  return false;
}

}  // namespace

bool finish_input_values(const input_value_settings& settings, size_t links,
                         const name_shards& names, input_values* values,
                         std::vector<attribute_count>* counted, std::vector<std::string>* warnings,
                         std::string* err) {
  std::vector<std::string> linkIds;
  if (values->links) {
    // This comes before the counting below, which reads each attribute's type.
    values->links->finish(links, settings.threads);
    count_attributes(*values->links, false, settings.distinct, counted);
    for (size_t k = 0; k < values->links->size(); ++k) {
      linkIds.push_back((*values->links)[k].identifier);
    }
  }
  // Without node tables values->nodes is not filled here, and linkIds goes unused.
  if (settings.nodeTables->size() > 0) {
    if (!read_node_tables(*settings.nodeTables, *settings.load, names, linkIds, &values->nodes,
                          warnings, err, settings.threads, settings.blockBytes)) {
      return false;
    }
    count_attributes(*values->nodes, true, settings.distinct, counted);
  }
  // An empty colorBy succeeds and leaves values->colorBy as it was, null by default, so
  // color_by_attribute is only for runs that named an attribute: it dereferences that pointer.
  return settings.colorBy->empty() || find_color_attribute(values, *settings.colorBy, err);
}

void color_by_attribute(const input_values& values, const wtree& merged,
                        const link_origins& origins, std::vector<uint32_t>* nodes,
                        std::vector<uint32_t>* links) {
  // The set is told by comparing addresses, so colorBy must still point into this same
  // input_values. In the node case *links is not touched.
  std::vector<uint32_t> byValue = value_colors(*values.colorBy, values.colorByIndex);
  *nodes = values.colorBy == values.nodes.get()
               ? colors_by_node_attribute(merged, byValue)
               : colors_by_link_attribute(merged, origins, byValue, links);
}
