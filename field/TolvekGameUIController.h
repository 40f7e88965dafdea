#pragma once
// The gameplay scene's controller: the game logic hand-over, the start tile and the first-frame
// reset.
#include "common/BoardGeometry.h"
#include "common/MonoSingleton.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

class TolvekGamePlay;

class TolvekGameUIController : public MonoSingleton<TolvekGameUIController> {
  public:
    engine::Ref<engine::GameObject> noteCamera;
    engine::Ref<engine::GameObject> poolRoot;
    engine::Ref<engine::GameObject> lineRoot;
    engine::Ref<engine::GameObject> startObj;
    engine::Ref<engine::GameObject> startdefender;
    bool gameStarted = false;
    int maxCacheDefault = 12;
    engine::Ref<TolvekGamePlay> gameplay;
    float distanceCoff = 0;
    float screenRatioDefault = 0.5625f;
    float screenRatioCurrent = 0;
    float scale = 0;
    int tileWidth = static_cast<int>(kStartTileStep);
    int animScore = 0;
    bool starforspped1 = false;
    bool starforspeed2 = false;

    void start() override;
    void Setup(TolvekGamePlay& _gameplay);
    void Retry();

    ENGINE_OPERATIONS(TolvekGameUIController, engine::Component,
                      {"Retry", &TolvekGameUIController::Retry})
};

}  // namespace com::velut::tolvek
