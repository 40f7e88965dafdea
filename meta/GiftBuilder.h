#pragma once
// The timed gift as one part of a scene: the gift box, the reward panel with its claim control and
// the coin picture, wired to a NotificationHandler.
#include "engine/engine.h"
#include "engine/ui.h"
#include "meta/NotificationHandler.h"

namespace com::velut::tolvek {

struct GiftParts {
    engine::Ref<NotificationHandler> handler;
    engine::Ref<engine::GameObject> giftBox;      // place it where the menu has room
    engine::Ref<engine::GameObject> rewardPanel;  // covers the screen while it is shown
    engine::Ref<engine::Button> claimButton;
};

// Lays the gift out under `parent` (a full-screen panel of a canvas). The coins fly to
// `gemCounter` and `gemText` shows the balance: both belong to the menu, and either may be set on
// the handler later.
GiftParts buildGift(engine::Engine& engine, engine::GameObject& parent,
                    engine::Ref<engine::GameObject> gemCounter = {},
                    engine::Ref<engine::Text> gemText = {});

}  // namespace com::velut::tolvek
