#include "meta/lifesubtractor.h"

#include "common/Wallet.h"

namespace com::velut::tolvek {

void lifesubtractor::start() {
    // Never below none: the song list already refuses to start a song without a life.
    Wallet(engine().store()).takeLife();
}

}  // namespace com::velut::tolvek
