#include "engine/watched_store.h"

namespace engine {

std::optional<StoredValue> WatchedStore::valueOf(std::string_view key) const {
    if (!inner_->hasKey(key)) return std::nullopt;
    // A text key reads as "" through getInt's default pair; ask with two defaults to tell kinds.
    const int32_t a = inner_->getInt(key, 0), b = inner_->getInt(key, 1);
    if (a == b) return StoredValue{a};
    return StoredValue{inner_->getString(key)};
}

void WatchedStore::write(std::string_view key, const StoredValue& value) {
    std::optional<StoredValue> before;
    if (watcher_) before = valueOf(key);
    if (before_) before_(key, value);
    inner_->set(key, value);
    if (watcher_) watcher_(key, before, value);
}

}  // namespace engine
