#pragma once
// A long tile: pressed and held. Its whole reward comes at the press; holding only fills its bar
// (the TileButton on the same object).
#include "engine/animator.h"
#include "engine/ui.h"
#include "field/NoteSimple.h"

namespace com::velut::tolvek {

class NoteMulti : public NoteSimple {
  public:
    static constexpr float kLongDistanceAcceptPass = 700;
    static constexpr double kMaxLength = 700;

    engine::Ref<engine::Animator> blinkEffect;
    engine::Ref<engine::GameObject> longTileRect;  // the visible body
    engine::Ref<engine::GameObject> sliderRect;
    engine::Ref<engine::Slider> sid;
    engine::Ref<engine::GameObject> blocker;
    bool isMoveComplete = false;
    // Set by a press in auto play or listening mode; update() does nothing without it.
    bool isActiveAuto = false;

    void Setup(const std::shared_ptr<TileData>& _data, engine::Vec3 _spawnPos, int _tileIndex,
               int _column, int _height, float lnPos, float lnHeight);
    void PressForPc();
    // The hold bar (its TileButton and slider) waits with the colliders: far from the view it
    // has nothing to fill.
    void HoldUntilNearView() override;
    void NearView() override;
    void LeftView() override;
    void SetupActiveHeight() {}
    bool IsMoveCompleted() const { return isMoveComplete; }
    float GetDistanceAcceptPass() override { return kLongDistanceAcceptPass; }
    void OnKeepTouch() override {}
    void OnReleaseTouch() override;
    void OnKeepTouchEnd();

    ENGINE_OPERATIONS(NoteMulti, NoteSimple, {"PressForPc", &NoteMulti::PressForPc},
                      {"OnKeepTouchEnd", &NoteMulti::OnKeepTouchEnd})

  private:
    void StopBlink();
    bool heldBar_ = false;
    bool heldSlider_ = false;
};

}  // namespace com::velut::tolvek
