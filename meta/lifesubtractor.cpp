#include "meta/lifesubtractor.h"

#include "common/StoredKeys.h"

namespace com::velut::tolvek {

void lifesubtractor::start() {
    auto& store = engine().store();
    // Never below none: the song list already refuses to start a song without a life.
    const int32_t lifes = readInt(store, StoredKeys::Lifes);
    if (lifes > 0) writeInt(store, StoredKeys::Lifes, lifes - 1);
}

}  // namespace com::velut::tolvek
