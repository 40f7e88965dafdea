#pragma once
// What the board part of the gameplay scene hands to the parts composed after it.
#include "engine/engine.h"

namespace com::velut::tolvek {

class TolvekGameUIController;
class MovePanel;
class RunEvents;

struct BoardParts {
    engine::Ref<engine::GameObject> canvas;  // the board's canvas: labels and panels go here
    engine::Ref<engine::GameObject> camera;
    engine::Ref<TolvekGameUIController> controller;
    // The run's signals and stage, on the canvas: the board emits, the parts after it listen.
    engine::Ref<RunEvents> events;
    // On the line root itself, so that putting the line root back for an endless stage also puts
    // the scrolling back.
    engine::Ref<MovePanel> movePanel;
    engine::Ref<engine::GameObject> background;  // its press is the wrong tap (an EventTrigger)
    engine::Ref<engine::GameObject> lineRoot;
    engine::Ref<engine::GameObject> startTile;
    // The start tile's face, laid into the drawn column (its press is StartGame): what shows of
    // the start tile hangs here.
    engine::Ref<engine::GameObject> startFace;
    engine::Ref<engine::GameObject> startGuard;  // over the board until play starts
    engine::Ref<engine::GameObject> endBar;      // along the board's bottom edge, with its trigger
    engine::Ref<engine::GameObject> tilesPanel;  // the line root's parent (maintilespannel)
    engine::Ref<engine::GameObject> poolRoot;    // hidden: parked tiles
};

}  // namespace com::velut::tolvek
