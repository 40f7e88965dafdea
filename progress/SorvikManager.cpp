#include "progress/SorvikManager.h"

namespace com::velut::tolvek {

void SorvikManager::start() {}
void SorvikManager::update() {}
void SorvikManager::GameQuit() {}

}  // namespace com::velut::tolvek
