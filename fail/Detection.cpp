#include "fail/Detection.h"

namespace com::velut::tolvek {

void Detection::Reset() {}
void Detection::onTriggerEnter2D(engine::Collider2D&) {}

}  // namespace com::velut::tolvek
