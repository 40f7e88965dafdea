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

void WatchedStore::setAll(const StoreWrites& writes) {
    if (writes.empty()) return;
    std::vector<std::optional<StoredValue>> befores(writes.size());
    if (watcher_) {
        for (std::size_t i = 0; i < writes.size(); ++i) {
            // A key written twice in one batch was, before its second write, its first value.
            bool earlier = false;
            for (std::size_t j = i; j-- > 0;) {
                if (writes[j].first != writes[i].first) continue;
                befores[i] = writes[j].second;
                earlier = true;
                break;
            }
            if (!earlier) befores[i] = valueOf(writes[i].first);
        }
    }
    if (beforeBatch_) beforeBatch_(writes);
    if (before_)
        for (const auto& [key, value] : writes) before_(key, value);
    inner_->setAll(writes);
    if (watcher_)
        for (std::size_t i = 0; i < writes.size(); ++i)
            watcher_(writes[i].first, befores[i], writes[i].second);
}

}  // namespace engine
