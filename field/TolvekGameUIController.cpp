#include "field/TolvekGameUIController.h"

#include "common/StoredKeys.h"
#include "engine/random.h"
#include "engine/store.h"
#include "gameplay/TolvekGamePlay.h"

namespace com::velut::tolvek {

void TolvekGameUIController::start() {
    if (startdefender) startdefender->setActive(true);
    starforspped1 = false;
    starforspeed2 = false;
    animScore = 0;
    auto& store = engine().store();
    writeInt(store, StoredKeys::Score, 0);
    screenRatioCurrent = static_cast<float>(static_cast<double>(engine().screenWidth()) /
                                            static_cast<double>(engine().screenHeight()));
    scale = screenRatioDefault / screenRatioCurrent;
    if (readInt(store, StoredKeys::Lifes) >= 11) writeInt(store, StoredKeys::Lifes, 10);
}

void TolvekGameUIController::Setup(TolvekGamePlay& _gameplay) {
    distanceCoff = 0;
    gameplay = _gameplay.ref<TolvekGamePlay>();
    engine::ClockSeededRandom random;
    const int c = random.next(0, 1 << 30) % 4;
    if (startObj && lineRoot) {
        engine::Transform& t = startObj->transform();
        t.setParent(&lineRoot->transform());
        t.setLocalScale({1, 1, 1});
        t.setLocalPosition({static_cast<float>(c * tileWidth), 0, 0});
    }
}

void TolvekGameUIController::Retry() {
    engine().loadScene(2);
}

void TolvekGameUIController::pannelactivation() {
    if (maintilespannel) maintilespannel->setActive(true);
}

void TolvekGameUIController::panneldeactivation() {
    if (maintilespannel) maintilespannel->setActive(false);
}

}  // namespace com::velut::tolvek
