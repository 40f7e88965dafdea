/*
 * Writes the stored Score into a text label on each update, and loads the gameplay scene when
 * GameQuit is called.
 */
#include "progress/SorvikManager.h"

#include <string>

#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/store.h"

namespace com::velut::tolvek {

void SorvikManager::update() {
    if (engine::Text* text = ScoreText.get())
        text->text = std::to_string(readInt(engine().store(), StoredKeys::Score));
}

void SorvikManager::GameQuit() {
    engine().loadScene(scenes::kGameplayScene);
}

}  // namespace com::velut::tolvek
