/*
 * Spreads names over one or more hash tables and maps between a name and its input identifier. A
 * name's hash picks its table, which numbers its own names; global() turns that local number into
 * the input identifier, and where_ leads back. With one table, the lookups go straight to it and
 * use neither map.
 */
#include "load/name_shards.h"

name_shards::name_shards(bool keepNames, int shards)
    : name_shards(keepNames, shards, std::make_unique<name_table>(keepNames)) {}

name_shards::name_shards(bool keepNames, int shards, const name_hash& key)
    : name_shards(keepNames, shards, std::make_unique<name_table>(keepNames, key)) {}

name_shards::name_shards(bool keepNames, int shards, std::unique_ptr<name_table> first)
    : routing_(first->hasher()), keepNames_(keepNames) {
  tables_.push_back(std::move(first));
  if (shards == 1) return;
  // Every table takes the first one's key, so one hash of a name both picks its shard and serves
  // inside that table.
  for (int i = 1; i < shards; ++i)
    tables_.push_back(std::make_unique<name_table>(keepNames, routing_));
  // Local identifiers stay below 2^31, as input identifiers do.
  constexpr size_t kChunks = (size_t{1} << 31) >> kChunkBits;
  global_ = std::make_unique<local_ids[]>(static_cast<size_t>(shards));
  for (int i = 0; i < shards; ++i) {
    // Only the chunk pointers are allocated here, all null.
    global_[static_cast<size_t>(i)].chunks =
        std::make_unique<std::unique_ptr<int32_t[]>[]>(kChunks);
  }
}

std::string_view name_shards::name(int32_t id) const {
  if (shards() == 1) return tables_[0]->name(id);
  // The shard is in the high 32 bits, the local identifier in the low: 0x200000005 is name 5 of
  // shard 2.
  uint64_t w = where_[static_cast<size_t>(id)];
  return tables_[w >> 32]->name(static_cast<int32_t>(w & 0xffffffff));
}

void name_shards::findAll(const std::string_view* names, size_t count, int64_t* ids) const {
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const std::string_view next = names[i + kAhead];
      const name_table& t = shards() == 1
                                ? *tables_[0]
                                : *tables_[static_cast<size_t>(shard_of(routing_(next), shards()))];
      t.prefetch(t.hash(next));
    }
    ids[i] = find(names[i]);
  }
}

int64_t name_shards::find(std::string_view name) const {
  if (shards() == 1) return tables_[0]->find(name);
  int shard = shard_of(routing_(name), shards());
  int64_t local = tables_[static_cast<size_t>(shard)]->find(name);
  return local < 0 ? -1 : global(shard, static_cast<uint32_t>(local));
}
