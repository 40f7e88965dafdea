#include "engine/ui_events.h"

namespace engine {
void EventSystem::process(const Input&) { (void)engine_; }
}  // namespace engine
