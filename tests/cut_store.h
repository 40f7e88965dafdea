#pragma once
// A store that "kills" the game at its n-th write: from that write on nothing reaches the file,
// as a killed process would have it, while the session goes on reading what it wrote (nothing is
// thrown across a frame). A batch (setAll) is one transaction: a cut at any of its writes drops
// all of it. file() is what the next start would find.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store.h"

namespace cuttest {

class CutStore final : public engine::KeyValueStore {
  public:
    // Counts writes from here; the `cutAt`-th (from 1) and every one after it are dropped; 0: none.
    void arm(int cutAt) {
        cutAt_ = cutAt;
        writes_ = 0;
    }
    int writes() const { return writes_; }
    const engine::MemoryStore& file() const { return file_; }

    bool hasKey(std::string_view key) const override { return session_.hasKey(key); }
    int32_t getInt(std::string_view key, int32_t absentDefault = 0) const override {
        return session_.getInt(key, absentDefault);
    }
    std::string getString(std::string_view key) const override { return session_.getString(key); }
    void setInt(std::string_view key, int32_t value) override {
        session_.setInt(key, value);
        if (lands(1)) file_.setInt(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        session_.setString(key, value);
        if (lands(1)) file_.setString(key, value);
    }
    void setAll(const engine::StoreWrites& writes) override {
        for (const auto& [key, value] : writes) session_.set(key, value);
        if (lands(static_cast<int>(writes.size())))
            for (const auto& [key, value] : writes) file_.set(key, value);
    }
    void save() override {}
    std::vector<std::pair<std::string, engine::StoredValue>> entries() const override {
        return session_.entries();
    }

  private:
    // Whether the next `count` writes, as one transaction, land before the cut.
    bool lands(int count) {
        writes_ += count;
        return cutAt_ == 0 || writes_ < cutAt_;
    }

    engine::MemoryStore session_, file_;
    int cutAt_ = 0;
    int writes_ = 0;
};

}  // namespace cuttest
