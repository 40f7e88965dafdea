// The tile field controller's run half: score punches, progress, stars, crowns, endless stages
// and the run's end.
#include "field/TolvekGameUIController.h"

namespace com::velut::tolvek {

void TolvekGameUIController::update() {}
void TolvekGameUIController::Scorepuncher() {}
void TolvekGameUIController::PlaySpritesAnim() {}
void TolvekGameUIController::texttoshoe() {}
void TolvekGameUIController::texttoshowforhat2() {}
void TolvekGameUIController::texttoshowforhat3() {}
void TolvekGameUIController::endlessregardingtext() {}
void TolvekGameUIController::regardingtextforhat2() {}
void TolvekGameUIController::regardingtextforhat3() {}
void TolvekGameUIController::endless() {}
void TolvekGameUIController::endless2() {}
void TolvekGameUIController::endless3() {}
void TolvekGameUIController::Vanishendlesstext() {}
void TolvekGameUIController::Vanishendlesstext2() {}
void TolvekGameUIController::Vanishendlesstext3() {}
void TolvekGameUIController::Hooray() {}
void TolvekGameUIController::GameComplete() {}
void TolvekGameUIController::staractiavtion() {}

}  // namespace com::velut::tolvek
