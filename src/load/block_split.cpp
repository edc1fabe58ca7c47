/*
 * Cuts a block into lines and turns each into a link or a count of why it gave none. split_lines
 * picks one of two instances of split_by, which resets the output, walks the block once and stores
 * a link's hashed names either as one entry or as two spread over shard lists. The names are
 * views, so the block must stay in place while the output is used.
 */
#include "load/block_split.h"

#include <cstring>
#include <optional>

#include "load/name_shards.h"

namespace {

// split_lines by the plain rules (line_rules::plain) or by any.
template <bool kPlain>
void split_by(const char* begin, const char* end, const line_rules& rules, const name_hash& hash,
              int shards, split_block* out) {
  out->linkCount = 0;
  out->links.clear();
  out->shards.clear();
  out->byShard.resize(static_cast<size_t>(shards));
  // Emptying each list, not byShard itself, lets a reused output keep the room its lists have
  // grown to.
  for (std::vector<shard_name>& names : out->byShard) names.clear();
  // A name into its shard's list, its end given as 2 * link, plus 1 for a
  // destination.
  auto add = [out, shards](size_t at, std::string_view name, uint64_t h) {
    int shard = name_shards::shard_of(h, shards);
    // Ends arrive in order from 0, so shards[at] is the shard of end at: link 3 has its source at
    // 6 and its destination at 7.
    out->shards.push_back(static_cast<uint8_t>(shard));
    out->byShard[static_cast<size_t>(shard)].push_back({name.data(), name.size(), at, h});
  };
  out->counts = load_counts();
  out->firstContent = false;
  bool findFirst = rules.header;
  std::optional<cell_keeper> keeper;
  if (!kPlain && !rules.valueColumns.empty()) {
    keeper.emplace(rules);
    keeper->begin(&out->cells);
  } else {
    for (std::string& cells : out->cells.byColumn) cells.clear();
    out->cells.lines.clear();
  }
  for (const char* start = begin; start < end;) {
    const char* lf =
        static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
    // A carriage return is dropped only before a line feed: a last line that ends without a line
    // feed keeps it.
    const char* stop = lf == nullptr ? end : lf > start && lf[-1] == '\r' ? lf - 1 : lf;
    std::string_view text(start, static_cast<size_t>(stop - start));
    start = lf == nullptr ? end : lf + 1;
    ++out->counts.lines;
    std::string_view source, destination;
    if constexpr (kPlain) {
      if (rules.comment.match(text)) {
        ++out->counts.comments;
        continue;
      }
      // Only a line that fails this split goes through split_line, to learn the reason to count.
      if (!split_at_separator(text.data(), stop, rules.separator, &source, &destination)) {
        count_skip(split_line(text, rules, &source, &destination), &out->counts);
        continue;
      }
    } else {
      line_kind kind = split_line(text, rules, &source, &destination);
      // This line stays out of the skip counts even when it gives no link; when it gives one, it
      // goes on below and lands at index firstLink.
      if (findFirst && kind != line_kind::comment && !is_blank(text)) {
        findFirst = false;
        out->firstContent = true;
        out->firstKind = kind;
        out->firstLink = out->linkCount;
        if (kind != line_kind::link) continue;
      } else if (kind != line_kind::link) {
        count_skip(kind, &out->counts);
        continue;
      }
    }
    if (keeper) {
      // The line number counts from 1 within the block, as lines was raised above.
      keeper->keep(text, source, destination, static_cast<uint32_t>(out->counts.lines),
                   &out->cells);
    }
    if (shards == 0) {
      out->links.push_back({source, destination, hash(source), hash(destination)});
    } else {
      add(2 * out->linkCount, source, hash(source));
      add(2 * out->linkCount + 1, destination, hash(destination));
    }
    ++out->linkCount;
  }
  if (keeper) keeper->finish(&out->cells);
}

}  // namespace

void split_lines(std::string_view block, const line_rules& rules, const name_hash& hash, int shards,
                 split_block* out) {
  const char* begin = block.data();
  const char* end = begin + block.size();
  if (rules.plain()) {
    split_by<true>(begin, end, rules, hash, shards, out);
  } else {
    split_by<false>(begin, end, rules, hash, shards, out);
  }
}

// A comment returns before the total, so skipped leaves comments out.
void count_skip(line_kind kind, load_counts* counts) {
  switch (kind) {
    case line_kind::comment: ++counts->comments; return;
    case line_kind::blank: ++counts->blank; break;
    case line_kind::noSeparator: ++counts->noSeparator; break;
    case line_kind::fewerColumns: ++counts->fewerColumns; break;
    case line_kind::link: break;
  }
  ++counts->skipped;
}
