#pragma once
// A store that tells a watcher of every write as it lands: the hardening tools check the game's
// rules after each write (a value briefly out of range is what a kill at that moment would keep),
// and the kill driver's journal learns what the game wrote before it was killed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store.h"

namespace engine {

class WatchedStore final : public KeyValueStore {
  public:
    // The value before the write (none: the key was absent) and the value written.
    using Watcher = std::function<void(
        std::string_view key, const std::optional<StoredValue>& before, const StoredValue& after)>;
    // Called before a write goes to the inner store, with what will be written.
    using BeforeWrite = std::function<void(std::string_view key, const StoredValue& value)>;

    // Called before a batch goes to the inner store, ahead of the before-write of each of its keys.
    using BeforeBatch = std::function<void(const StoreWrites& writes)>;

    explicit WatchedStore(std::unique_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}

    void setWatcher(Watcher watcher) { watcher_ = std::move(watcher); }
    void setBeforeWrite(BeforeWrite before) { before_ = std::move(before); }
    void setBeforeBatch(BeforeBatch before) { beforeBatch_ = std::move(before); }
    KeyValueStore& inner() { return *inner_; }

    bool hasKey(std::string_view key) const override { return inner_->hasKey(key); }
    int32_t getInt(std::string_view key, int32_t absentDefault = 0) const override {
        return inner_->getInt(key, absentDefault);
    }
    void setInt(std::string_view key, int32_t value) override { write(key, value); }
    std::string getString(std::string_view key) const override { return inner_->getString(key); }
    void setString(std::string_view key, std::string_view value) override {
        write(key, std::string(value));
    }
    void save() override { inner_->save(); }
    void checkpointSome() override { inner_->checkpointSome(); }
    std::vector<std::pair<std::string, StoredValue>> entries() const override {
        return inner_->entries();
    }

    // The before-write and the watcher see every key; the inner store gets the batch whole.
    void setAll(const StoreWrites& writes) override;

    // The key's value, whichever kind it holds; none when absent.
    std::optional<StoredValue> valueOf(std::string_view key) const;

  private:
    void write(std::string_view key, const StoredValue& value);

    std::unique_ptr<KeyValueStore> inner_;
    Watcher watcher_;
    BeforeWrite before_;
    BeforeBatch beforeBatch_;
};

}  // namespace engine
