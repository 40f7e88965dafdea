#pragma once
// The advert scene's screen: a rewarded advert for 20 gems, the gem balance, and the way back to
// the menu.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class AdvertScreen : public engine::Component {
  public:
    engine::Ref<engine::Text> Gemstext;

    void update() override;
    void rewardbutton();  // reward 2: 20 gems
    void backtomenu();

    ENGINE_OPERATIONS(AdvertScreen, engine::Component,
                      {"rewardbutton", &AdvertScreen::rewardbutton},
                      {"backtomenu", &AdvertScreen::backtomenu})
};

// Scene 3: a canvas with the screen's title, the gem balance, the advert and back controls.
void buildAdvertScreen(engine::Engine& engine);

}  // namespace com::velut::tolvek
