#pragma once
// The progress store of the browser: every key in memory, and the whole store written to the
// page's local storage as one JSON text after each write or batch. One text for all keys makes a
// batch land whole or not at all, as the desktop's transactions do; local storage is kept by the
// browser across reloads and restarts of the browser, and is synchronous, so a write is kept once
// it returns as far as the browser keeps anything (a private window forgets it when it closes).
#include <string>

#include "engine/store.h"

namespace web {

class WebStore final : public engine::KeyValueStore {
  public:
    // Reads what the page kept under `storageKey`; an unreadable text is kept aside under
    // `storageKey` + ".unreadable" and the store starts empty (logged).
    explicit WebStore(std::string storageKey);

    bool hasKey(std::string_view key) const override { return memory_.hasKey(key); }
    int32_t getInt(std::string_view key, int32_t absentDefault = 0) const override {
        return memory_.getInt(key, absentDefault);
    }
    std::string getString(std::string_view key) const override { return memory_.getString(key); }
    void setInt(std::string_view key, int32_t value) override;
    void setString(std::string_view key, std::string_view value) override;
    void setAll(const engine::StoreWrites& writes) override;
    void save() override {}  // every write is already handed to the browser
    std::vector<std::pair<std::string, engine::StoredValue>> entries() const override {
        return memory_.entries();
    }

    // The text a write hands to the browser (tests read it).
    std::string storedText() const;

  private:
    void keep();

    std::string storageKey_;
    engine::MemoryStore memory_;
    bool warned_ = false;
};

}  // namespace web
