/*
 * Turns free-form attribute names into identifiers byte by byte, and recognises the identifiers
 * that are already taken; neither function keeps any state.
 */
#include "load/attribute_names.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool word_byte(char c) {
  return digit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string libsea_identifier(std::string_view name) {
  std::string id;
  if (name.empty() || digit(name[0])) id += '_';
  for (char c : name) id += word_byte(c) ? c : '_';
  return id;
}

bool reserved_identifier(std::string_view id) {
  for (std::string_view own : {"root", "tree_link", "name", "color", "reversed", "cut"}) {
    if (id == own) return true;
  }
  constexpr std::string_view kNumbered = "tree_link_";
  // Only digits after the prefix make a match: "tree_link_7" is reserved, "tree_link_" and
  // "tree_link_7a" are not.
  if (id.substr(0, kNumbered.size()) != kNumbered || id.size() == kNumbered.size()) return false;
  for (char c : id.substr(kNumbered.size())) {
    if (!digit(c)) return false;
  }
  return true;
}
