#include "engine/physics2d.h"
namespace engine {
void Physics2D::step(double) { (void)engine_; }
}  // namespace engine
