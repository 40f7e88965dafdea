#pragma once
// Local notifications the game has scheduled, kept in the key/value store so that a restart keeps
// them: each with the moment it falls due (UTC). A device shows a notification when it falls due,
// also while the game is closed; a desktop can only show it while the game runs, so one that fell
// due while the game was closed is shown when it next starts.
//
//   StoredNotifications list(store, clock);
//   list.add(12 * 3600, "Hooray!", " Your Reward Is Ready. ", colour, "icon_0");
//   for (auto& n : list.takeDue()) show(n);   // each frame: those whose moment has come
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"
#include "engine/store.h"

namespace engine {

struct StoredNotification {
    double delaySeconds = 0;   // as scheduled
    double dueUtcSeconds = 0;  // seconds since 1970-01-01 UTC
    std::string title;
    std::string message;
    Color iconColor;
    std::string iconName;
};

class StoredNotifications {
  public:
    // The stored key: a JSON array of the pending notifications.
    static constexpr const char* kStoreKey = "engine.notifications";

    // Reads what the store holds; a text that is not such a list is logged and read as none.
    StoredNotifications(KeyValueStore& store, const WallClock& clock);

    void add(double delaySeconds, const std::string& title, const std::string& message,
             Color iconColor, const std::string& iconName);
    // As add, but the store write joins `batch` instead of being made, so that it lands in one
    // transaction with what it belongs to (a payment and its reminder).
    void addInto(StoreWrites& batch, double delaySeconds, const std::string& title,
                 const std::string& message, Color iconColor, const std::string& iconName);
    // One scheduled elsewhere, with its own due moment.
    void addDue(const StoredNotification& notification);
    void clear();
    // Removes and returns the notifications whose moment has come, earliest first.
    std::vector<StoredNotification> takeDue();
    const std::vector<StoredNotification>& pending() const { return pending_; }

  private:
    void write();
    std::string text() const;

    KeyValueStore& store_;
    const WallClock& clock_;
    std::vector<StoredNotification> pending_;
};

}  // namespace engine
