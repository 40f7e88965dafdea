/*
 * Builds the advert scene and answers its two buttons. A press on the watch button reaches
 * rewardbutton() by name, which hands the request to AdsManager; the gems are paid into the store
 * from there, and nothing is sent back to this screen. update() reads the balance from the store
 * again instead, so the store is the one thing the payout and the display share.
 */
#include "ads/AdvertScreen.h"

#include <string>

#include "ads/AdsManager.h"
#include "common/Palette.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/UiObject.h"
#include "common/Wallet.h"
#include "engine/ui_events.h"

namespace com::velut::tolvek {

namespace {

constexpr engine::Color kViolet = palette::kViolet;
constexpr engine::Color kPrimary = palette::kPrimary;
constexpr engine::Color kMuted = palette::kOnDark;

engine::Button& button(engine::Engine& e, const char* name, engine::GameObject& parent,
                       engine::Vec3 pos, const char* caption, engine::Color color) {
    engine::GameObject& o = uiObject(e, name, &parent, {620, 130}, pos);
    uiRounded(o, color, 28, true);
    uiLabel(e, "Caption", &o, {620, 130}, {}, caption, 48, engine::Color::white());
    return o.addComponent<engine::Button>();
}

}  // namespace

// Gemstext is tested first because the label can be missing, for example before
// buildAdvertScreen() has linked it.
void AdvertScreen::update() {
    // The balance follows the store, so the gems an advert pays show at once.
    if (engine::Text* gems = Gemstext.get())
        gems->text = std::to_string(Wallet(engine().store()).gems());
}

// The overload without a payee asks for an ownerless one, so the gems are paid even if the player
// has gone back to the menu before the advert ends.
void AdvertScreen::rewardbutton() {
    AdsManager::Instance()->ShowRewardedVideoForDiamonds();
}

void AdvertScreen::backtomenu() {
    engine().loadScene(scenes::kMenuScene);
}

void buildAdvertScreen(engine::Engine& e) {
    engine::GameObject& canvasObj = e.createObject("AdvertScene");
    canvasObj.transform().isRect = true;
    canvasObj.addComponent<engine::Canvas>();
    auto& screen = canvasObj.addComponent<AdvertScreen>();

    engine::GameObject& backdrop =
        uiObject(e, "Backdrop", &canvasObj, engine::kReferenceResolution);
    backdrop.transform().stretchToParent = true;
    backdrop.addComponent<engine::Image>().color = {0.10f, 0.11f, 0.18f, 1};
    uiLabel(e, "Title", &canvasObj, {900, 120}, {0, 600, 0}, "Free gems", 72,
            engine::Color::white());
    // The 20 is plain text here, while the payout is Wallet::kGemsPerAdvert; change both together.
    uiLabel(e, "Note", &canvasObj, {900, 200}, {0, 380, 0},
            "Watch an advert to the end\nfor 20 gems", 44, kMuted);

    engine::GameObject& balance = uiObject(e, "GemsBox", &canvasObj, {420, 130}, {0, 120, 0});
    uiRounded(balance, {1, 1, 1, 0.1f}, 28);
    engine::GameObject& gem = uiObject(e, "Gem", &balance, {60, 60}, {-110, 0, 0});
    uiImage(gem, kViolet).sprite = "\xE2\x97\x86";
    engine::Text& gems =
        uiLabel(e, "Gemstext", &balance, {240, 110}, {40, 0, 0}, "0", 60, engine::Color::white());
    // Without this link update() has nothing to write to and the label stays at its initial "0".
    screen.Gemstext = gems.ref<engine::Text>();

    // The handler names must match the strings listed in AdvertScreen's ENGINE_OPERATIONS, so
    // renaming a method means changing both.
    button(e, "WatchButton", canvasObj, {0, -250, 0}, "Watch an advert", kViolet)
        .onClick.add(screen.ref<engine::Component>(), "rewardbutton");
    button(e, "BackButton", canvasObj, {0, -700, 0}, "Back", kPrimary)
        .onClick.add(screen.ref<engine::Component>(), "backtomenu");
}

}  // namespace com::velut::tolvek
