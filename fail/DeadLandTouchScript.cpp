#include "fail/DeadLandTouchScript.h"

namespace com::velut::tolvek {

void DeadLandTouchScript::awake() {}
void DeadLandTouchScript::start() {}
void DeadLandTouchScript::revive() {}
void DeadLandTouchScript::GameOver() {}
void DeadLandTouchScript::ActiveAnim() {}

}  // namespace com::velut::tolvek
