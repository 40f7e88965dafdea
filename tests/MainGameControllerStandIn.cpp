// The menu controller's operations that the song list's tests do not reach, until the menu itself
// is built: its lives operations (meta/MainGameControllerLifes.cpp) are the real ones.
#include "meta/MainGameController.h"

namespace com::velut::tolvek {

void MainGameController::start() {}
void MainGameController::update() {}
void MainGameController::SoundOn() {}
void MainGameController::SoundOff() {}
void MainGameController::VibrationOff() {}
void MainGameController::VibrationOn() {}
void MainGameController::Vibration() {}
void MainGameController::quitmenu() {}
void MainGameController::exitgame() {}
void MainGameController::share() {}
void MainGameController::rateus() {}
void MainGameController::moregames() {}
void MainGameController::cnointernetvanish() {}
void MainGameController::rewardbutton() {}
void MainGameController::AdsScene() {}
void MainGameController::ShowBanner() {}
void MainGameController::HideBanner() {}

}  // namespace com::velut::tolvek
