/*
 * Creates the object that carries the game logic and returns its component by reference, without
 * calling Initialize.
 */
#include "gameplay/GameLogicBuilder.h"

#include "gameplay/TolvekGamePlay.h"

namespace com::velut::tolvek {

TolvekGamePlay& buildGameLogic(engine::Engine& engine) {
    return engine.createObject("GamePlay").addComponent<TolvekGamePlay>();
}

}  // namespace com::velut::tolvek
