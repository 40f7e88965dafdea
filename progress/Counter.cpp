#include "progress/Counter.h"

namespace com::velut::tolvek {

int32_t Counter::Count(const std::string&, int32_t) {
    return 0;
}
int32_t Counter::GetQuantity(const std::string&) {
    return 0;
}
void Counter::Remove(const std::string&) {}
void Counter::AddNote(const std::string&, int32_t) {}
void Counter::Clear() {}

}  // namespace com::velut::tolvek
