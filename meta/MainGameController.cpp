// The menu's totals, its sound and vibration settings and its other controls (the lives are in
// MainGameControllerLifes.cpp).
#include "meta/MainGameController.h"

#include <string>

#include "ads/AdsManager.h"
#include "ads/HouseAdvert.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/input.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/SettingsPanel.h"
#include "meta/storepan.h"

namespace com::velut::tolvek {

namespace {

constexpr int kMenuFrameRate = 60;
// Where the no-internet panel is put once it is dismissed.
constexpr engine::Vec3 kNoInternetAway{0, -10, 0};

void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* object = o.get()) object->setActive(on);
}

void showNumber(const engine::Ref<engine::Text>& t, int value) {
    if (engine::Text* text = t.get()) text->text = std::to_string(value);
}

// Does nothing without a surviving music owner, and does not restart music that already plays, so
// start() may reach it twice.
void musicOn() {
    if (AUDIOMANAGERsORVIK* owner = AUDIOMANAGERsORVIK::instance.get()) owner->soundon();
}

}  // namespace

void MainGameController::start() {
    auto& store = engine().store();
    show(mainmenu, true);
    showNumber(startexts, readInt(store, StoredKeys::mananscorecounter));
    showNumber(LifesText, Wallet(store).lifes());
    showNumber(Gemstext, Wallet(store).gems());
    Wallet(store).capLifes();
    if (readInt(store, StoredKeys::Sound) == 1) musicOn();
    // Any value but 0 counts as on here, and SoundOn() stores it back as 1: a stored 2 becomes 1.
    if (readInt(store, StoredKeys::Sound) != 0)
        SoundOn();
    else
        SoundOff();
    // Each re-stores the value it finds and shows the matching button.
    if (readInt(store, StoredKeys::Vibration) == 1)
        VibrationOff();
    else
        VibrationOn();
    engine().platform().app().setTargetFrameRate(kMenuFrameRate);
    HideBanner();
}

// The totals are read from the store every frame, so a change made anywhere else shows without
// this class being told. The lives label is not written here.
void MainGameController::update() {
    if (engine().input().keyPressed(engine::kBackKey)) Back();
    auto& store = engine().store();
    showNumber(startexts, readInt(store, StoredKeys::mananscorecounter));
    showNumber(Gemstext, Wallet(store).gems());
    showNumber(hatsText, readInt(store, StoredKeys::hatCounter));
}

void MainGameController::SoundOn() {
    musicOn();
    show(SoundButtonOn, true);
    show(SoundButtonOff, false);
    writeInt(engine().store(), StoredKeys::Sound, 1);
}

// Stops the music as well as storing 0, so the music owner's next BGSOUND() keeps it silent.
void MainGameController::SoundOff() {
    stopBackgroundMusic();
    show(SoundButtonOn, false);
    show(SoundButtonOff, true);
    writeInt(engine().store(), StoredKeys::Sound, 0);
}

// Goes against its name: it stores 1, the value at which Vibration() vibrates, and shows the "on"
// button.
void MainGameController::VibrationOff() {
    writeInt(engine().store(), StoredKeys::Vibration, 1);
    show(VibrationButtonOn, true);
    show(VibrationButtonOff, false);
}

// The counterpart, also against its name: it stores 0, which keeps Vibration() still, and shows
// the "off" button.
void MainGameController::VibrationOn() {
    writeInt(engine().store(), StoredKeys::Vibration, 0);
    show(VibrationButtonOn, false);
    show(VibrationButtonOff, true);
}

void MainGameController::Vibration() {
    if (readInt(engine().store(), StoredKeys::Vibration) == 1)
        engine().platform().vibrator().vibrate();
}

void MainGameController::quitmenu() {
    show(mainmenu, false);
    show(quit, true);
}

// Closes one layer for each press. The order of the tests is the priority: with both the quit
// question and the shop shown, the first press closes only the question. With none of these panels
// shown, it opens the quit question.
void MainGameController::Back() {
    // Asks for the state in the hierarchy, so a panel that is active itself but lies under a
    // hidden parent does not use up the press. An unset reference counts as not shown.
    auto isShown = [](const engine::Ref<engine::GameObject>& o) {
        return o && o->activeInHierarchy();
    };
    // An advert over the menu answers for itself (its own close, once it has run).
    if (const auto* advert = engine().findObjectOfType<HouseAdvert>(); advert && advert->showing())
        return;
    if (isShown(quit)) {
        // As the quit question's Back control.
        show(quit, false);
        show(mainmenu, true);
    } else if (isShown(nomorelifepan)) {
        // Child 0 is switched off on its own as well. Hiding just the panel would leave the
        // child's own flag on, and it would reappear with the panel the next time.
        show(nomorelifepan, false);
        if (engine::GameObject* panel = nomorelifepan.get(); panel && panel->childCount() > 0)
            panel->child(0).setActive(false);
    } else if (isShown(nointernetpan)) {
        cnointernetvanish();
    } else if (isShown(shopPanel)) {
        // The shop's own closing step runs while the panel is still active; the panel is then
        // hidden whether or not it has that component.
        if (auto* shop = shopPanel->getComponent<storepan>()) shop->shopback();
        show(shopPanel, false);
    } else if (isShown(settingsPanel)) {
        // A panel with its own component decides for itself what Back does, so it is not hidden
        // from here; only one without the component is.
        if (auto* settings = settingsPanel->getComponent<SettingsPanel>())
            settings->Back();
        else
            show(settingsPanel, false);
    } else {
        quitmenu();
    }
}

void MainGameController::exitgame() {
    engine().platform().app().quit();
}

void MainGameController::share() {}

void MainGameController::rateus() {
    // The page is the fixed address with the package identifier put straight after it, so the
    // constant has to end where the identifier begins.
    auto& app = engine().platform().app();
    app.openUrl(std::string(kStorePageAddress) + app.packageIdentifier());
}

void MainGameController::moregames() {
    engine().platform().app().openUrl(kDeveloperPageAddress);
}

// Besides being hidden the panel is moved away, so whoever shows it again has to set its position
// as well as activate it.
void MainGameController::cnointernetvanish() {
    if (engine::GameObject* panel = nointernetpan.get()) {
        panel->setActive(false);
        panel->transform().setPosition(kNoInternetAway);
    }
}

void MainGameController::rewardbutton() {
    AdsManager::Instance()->ShowRewardedVideoForDiamonds();
}

void MainGameController::AdsScene() {
    engine().loadScene(scenes::kAdvertScene);
}

void MainGameController::ShowBanner() {
    AdsManager::Instance()->ShowFirstBanner();
}

void MainGameController::HideBanner() {
    AdsManager::Instance()->HideFirstBanner();
}

}  // namespace com::velut::tolvek
