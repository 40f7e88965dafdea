#pragma once
// The main menu: its totals, the sound and vibration settings, the quit, shop and no-more-lives
// panels, and the menu's advert controls.
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class MainGameController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> quit;
    engine::Ref<engine::GameObject> nomorelifepan;
    engine::Ref<engine::GameObject> mainmenu;
    engine::Ref<engine::Text> LifesText;
    engine::Ref<engine::Text> Gemstext;
    engine::Ref<engine::Text> startexts;
    engine::Ref<engine::Text> hatsText;
    engine::Ref<engine::GameObject> nointernetpan;
    engine::Ref<engine::GameObject> SoundButtonOn;
    engine::Ref<engine::GameObject> SoundButtonOff;
    engine::Ref<engine::GameObject> VibrationButtonOn;
    engine::Ref<engine::GameObject> VibrationButtonOff;
    engine::Ref<engine::GameObject> shopPanel;
    engine::Ref<engine::GameObject> settingsPanel;

    // The addresses rateus and moregames open.
    static constexpr const char* kStorePageAddress =
        "https://play.google.com/store/apps/details?id=";
    static constexpr const char* kDeveloperPageAddress =
        "https://play.google.com/store/apps/dev?id=velut";

    void start() override;
    void update() override;

    void SoundOn();
    void SoundOff();
    void VibrationOff();  // stores 1: vibration on
    void VibrationOn();   // stores 0: vibration off
    void Vibration();
    void quitmenu();
    // The back key (Escape): closes the panel that is open, else asks before quitting, as the Quit
    // link does.
    void Back();
    void exitgame();
    void share();
    void rateus();
    void moregames();
    void cnointernetvanish();
    void rewardbutton();
    void AdsScene();
    void ShowBanner();
    void HideBanner();

    // Lives (MainGameControllerLifes.cpp).
    void NoMoreLife();
    void lifesreward(int rewarded_int);  // the argument is not used
    // Adds two lives, stopping at the cap, then closes the panel and shows the menu.
    void GetLifesAfterWatchingVideo();

    ENGINE_OPERATIONS(
        MainGameController, engine::Component, {"SoundOn", &MainGameController::SoundOn},
        {"SoundOff", &MainGameController::SoundOff},
        {"VibrationOff", &MainGameController::VibrationOff},
        {"VibrationOn", &MainGameController::VibrationOn},
        {"Vibration", &MainGameController::Vibration}, {"quitmenu", &MainGameController::quitmenu},
        {"Back", &MainGameController::Back}, {"exitgame", &MainGameController::exitgame},
        {"share", &MainGameController::share}, {"rateus", &MainGameController::rateus},
        {"moregames", &MainGameController::moregames},
        {"cnointernetvanish", &MainGameController::cnointernetvanish},
        {"rewardbutton", &MainGameController::rewardbutton},
        {"AdsScene", &MainGameController::AdsScene},
        {"ShowBanner", &MainGameController::ShowBanner},
        {"HideBanner", &MainGameController::HideBanner},
        {"NoMoreLife", &MainGameController::NoMoreLife},
        {"lifesreward", &MainGameController::lifesreward},
        {"GetLifesAfterWatchingVideo", &MainGameController::GetLifesAfterWatchingVideo})
};

}  // namespace com::velut::tolvek
