/*
 * Registers two report fragments, each a function that reads the live engine when it is called and
 * writes under its own key. The gift fragment leaves its key out when the scene has no handler,
 * whereas the notifications fragment writes a list even when it is empty.
 */
#include "meta/GiftReport.h"

#include "engine/engine.h"
#include "engine/platform_fake.h"
#include "engine/ui.h"
#include "meta/NotificationHandler.h"

namespace com::velut::tolvek {

void addGiftReport(engine::Report& report) {
    report.add("gift", [](engine::Engine& engine, nlohmann::json& r) {
        // Found, not made: only a scene with the gift has these fields.
        const auto* gift = engine.findObjectOfType<NotificationHandler>(true);
        if (!gift) return;
        nlohmann::json fields;
        const engine::GameObject* box = gift->gift_Box.get();
        const auto* button = box ? box->getComponent<engine::Button>() : nullptr;
        // Readiness is taken from the button's state; a missing box or button counts as not ready.
        fields["ready"] = button && button->interactable;
        const engine::GameObject* panel = gift->reward_Panel.get();
        // A panel that is active itself but lies under a hidden parent counts as not shown.
        fields["panelShown"] = panel && panel->activeInHierarchy();
        fields["amount"] = gift->diamonds;
        fields["coinsFlying"] = gift->collectBool;
        r["gift"] = std::move(fields);
    });
}

void addNotificationsReport(engine::Report& report) {
    report.add("notifications", [](engine::Engine& engine, nlohmann::json& r) {
        nlohmann::json list = nlohmann::json::array();
        // Only the recording platform keeps a list to read; on another platform the cast gives
        // null and the list stays empty.
        if (auto* platform = dynamic_cast<engine::RecordingPlatform*>(&engine.platform()))
            for (const engine::ScheduledNotification& n :
                 platform->recordingNotifications().pending)
                list.push_back(
                    {{"delay", n.delaySeconds}, {"title", n.title}, {"message", n.message}});
        r["notifications"] = std::move(list);
    });
}

}  // namespace com::velut::tolvek
