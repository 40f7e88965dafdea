/*
 * Keeps the pending notifications in memory and mirrors the whole list as one JSON array under a
 * single store key. The constructor loads that array; every later change updates the list first
 * and then writes its full text, either at once or as an entry in a caller's batch. Due moments
 * are absolute wall clock seconds fixed when a notification is added, so a restart does not shift
 * them. takeDue moves out what has fallen due and stores the rest.
 */
#include "engine/notifications.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {

namespace {

double utcSecondsNow(const WallClock& clock) {
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

nlohmann::json toJson(const StoredNotification& n) {
    return {{"delay", n.delaySeconds},
            {"due", n.dueUtcSeconds},
            {"title", n.title},
            {"message", n.message},
            {"color", {n.iconColor.r, n.iconColor.g, n.iconColor.b, n.iconColor.a}},
            {"icon", n.iconName}};
}

// Fills `n` field by field, so after a false return it may be half filled and must be thrown away.
bool fromJson(const nlohmann::json& j, StoredNotification& n) {
    if (!j.is_object()) return false;
    auto number = [&](const char* k, double& out) {
        auto it = j.find(k);
        // Only finite numbers pass: a NaN due moment would compare false with every time and upset
        // the sort in takeDue.
        if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) return false;
        out = it->get<double>();
        return true;
    };
    auto text = [&](const char* k, std::string& out) {
        auto it = j.find(k);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!number("delay", n.delaySeconds) || !number("due", n.dueUtcSeconds) ||
        !text("title", n.title) || !text("message", n.message) || !text("icon", n.iconName))
        return false;
    auto c = j.find("color");
    // The colour is optional: when it is missing or is not an array of four, the default stays. An
    // array of four with a non-number in it rejects the whole item.
    if (c != j.end() && c->is_array() && c->size() == 4) {
        float v[4];
        for (int i = 0; i < 4; ++i) {
            if (!(*c)[i].is_number()) return false;
            v[i] = (*c)[i].get<float>();
        }
        n.iconColor = {v[0], v[1], v[2], v[3]};
    }
    return true;
}

}  // namespace

StoredNotifications::StoredNotifications(KeyValueStore& store, const WallClock& clock)
    : store_(store), clock_(clock) {
    if (!store_.hasKey(kStoreKey)) return;
    // Exceptions are off, so malformed text yields a discarded value, which is not an array and
    // ends in the warning below.
    const auto list = nlohmann::json::parse(store_.getString(kStoreKey), nullptr, false);
    bool ok = list.is_array();
    if (ok) {
        for (const auto& item : list) {
            StoredNotification n;
            if (!fromJson(item, n)) {
                ok = false;
                break;
            }
            pending_.push_back(std::move(n));
        }
    }
    if (!ok) {
        // All or nothing: items read before the bad one go too. The stored text itself stays until
        // the next write replaces it.
        pending_.clear();
        logWarning("the stored notifications are not a list of notifications; none are kept");
    }
}

void StoredNotifications::add(double delaySeconds, const std::string& title,
                              const std::string& message, Color iconColor,
                              const std::string& iconName) {
    pending_.push_back(
        {delaySeconds, utcSecondsNow(clock_) + delaySeconds, title, message, iconColor, iconName});
    write();
}

void StoredNotifications::addInto(StoreWrites& batch, double delaySeconds, const std::string& title,
                                  const std::string& message, Color iconColor,
                                  const std::string& iconName) {
    pending_.push_back(
        {delaySeconds, utcSecondsNow(clock_) + delaySeconds, title, message, iconColor, iconName});
    // The text already includes the new notification, but the store itself is not written here.
    batch.emplace_back(kStoreKey, text());
}

void StoredNotifications::addDue(const StoredNotification& notification) {
    pending_.push_back(notification);
    write();
}

void StoredNotifications::clear() {
    // A stored key with nothing pending is still overwritten, which replaces a text the
    // constructor could not read. Afterwards the key holds an empty array.
    if (pending_.empty() && !store_.hasKey(kStoreKey)) return;
    pending_.clear();
    write();
}

std::vector<StoredNotification> StoredNotifications::takeDue() {
    std::vector<StoredNotification> due;
    if (pending_.empty()) return due;
    const double now = utcSecondsNow(clock_);
    // Moves the due ones to the front and keeps the order within both groups. With now at 100 and
    // due moments 90, 120, 80, the front is 90, 80 and 120 stays pending; the sort below then
    // returns 80, 90.
    auto firstLater = std::stable_partition(pending_.begin(), pending_.end(),
                                            [&](const auto& n) { return n.dueUtcSeconds <= now; });
    if (firstLater == pending_.begin()) return due;
    due.assign(pending_.begin(), firstLater);
    pending_.erase(pending_.begin(), firstLater);
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a.dueUtcSeconds < b.dueUtcSeconds;
    });
    // Stored before the caller gets them, so a later start does not load them again.
    write();
    return due;
}

std::string StoredNotifications::text() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : pending_) list.push_back(toJson(n));
    // Invalid UTF-8 in a title or message becomes the replacement character; the default handler
    // would throw.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void StoredNotifications::write() {
    store_.setString(kStoreKey, text());
}

}  // namespace engine
