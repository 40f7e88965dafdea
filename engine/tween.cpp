#include "engine/tween.h"
namespace engine {
void TweenRunner::update(double, double) {}
}  // namespace engine
