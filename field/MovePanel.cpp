#include "field/MovePanel.h"

namespace com::velut::tolvek {

void MovePanel::start() {}
void MovePanel::update() {}
void MovePanel::StartGame() {}
void MovePanel::GamePrepareToStart() {
    gameStarted = false;
}

}  // namespace com::velut::tolvek
