#pragma once
// Writes that belong together, gathered and then written in one transaction
// (KeyValueStore::setAll). Reads see the batch's own writes first, so code that reads what it has
// just written reads the same as it would from the store.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/StoredKeys.h"
#include "engine/store.h"

namespace com::velut::tolvek {

class StoreBatch {
  public:
    explicit StoreBatch(const engine::KeyValueStore& store) : store_(store) {}

    int32_t readInt(const IntKey& key) const { return read(key.text, key.absentDefault); }
    int32_t readInt(const SongIntKeys& family, std::string_view song) const {
        return read(family(song), family.absentDefault);
    }
    void writeInt(const IntKey& key, int32_t value) { write(std::string(key.text), value); }
    void writeInt(const SongIntKeys& family, std::string_view song, int32_t value) {
        write(family(song), value);
    }

    const engine::StoreWrites& writes() const { return writes_; }
    // Writes the batch, in the order it was gathered, as one transaction; an empty one writes
    // nothing.
    void commit(engine::KeyValueStore& store) {
        if (!writes_.empty()) store.setAll(writes_);
        writes_.clear();
    }

  private:
    int32_t read(std::string_view key, int32_t absent) const {
        for (auto it = writes_.rbegin(); it != writes_.rend(); ++it)
            if (it->first == key)
                if (const auto* v = std::get_if<int32_t>(&it->second)) return *v;
        return store_.getInt(key, absent);
    }
    void write(const std::string& key, int32_t value) { writes_.emplace_back(key, value); }

    const engine::KeyValueStore& store_;
    engine::StoreWrites writes_;
};

}  // namespace com::velut::tolvek
