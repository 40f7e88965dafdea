#pragma once
// A short tile: places itself on the board from its row, and when pressed tells the run (which
// scores it), plays the row's notes, shows its press effect, vibrates and, for the last tile of a
// set, tells the run that the set is played.
// The long tile (NoteMulti) builds on it.
#include <memory>

#include "engine/collider2d.h"
#include "engine/engine.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class NoteSimple : public engine::Component {
  public:
    static constexpr float kShortDistanceAcceptPass = 322;

    // The "Tile" collider the end bar meets; on the tile's body, so a press (which hides the body)
    // takes it away.
    engine::Ref<engine::BoxCollider2D> tileBx;
    bool isLongNote = false;
    bool isBonus = false;
    engine::Ref<engine::GameObject> poolRoot;
    std::shared_ptr<TileData> data;  // the song's own row, shared
    int indexColumn = 0;
    int height = 0;
    bool isClickable = true;
    bool isFinish = false;
    int tileIndex = 0;
    engine::Ref<engine::GameObject> Tilebg;
    engine::Ref<engine::GameObject> effectimg;
    bool isSyncToServer = false;

    // The collider on the tile's own object, in the same place as tileBx: it carries the object's
    // tag, which becomes "LastTile" when the tile is marked as the last of its set.
    engine::Ref<engine::BoxCollider2D> ownBx;
    // 0: placed for the song; 1-3: placed for that endless stage.
    int pass = 0;
    // Listed in the controller's active tiles (a fresh copy is not, so listing it needs no search).
    bool listedActive = false;

    // The board switches a placed tile's colliders (and a long tile's hold bar) on only once it
    // comes near the view, so that neither the trigger physics nor the frame visits the thousands
    // of tiles far above it. Setup holds what was on; NearView gives it back; DeActCollider drops
    // the colliders' hold for good; LeftView switches off what a tile a screen below the board
    // can no longer use.
    virtual void HoldUntilNearView();
    virtual void NearView();
    virtual void LeftView();

    bool IsClickable() const { return isClickable; }
    void Setup(const std::shared_ptr<TileData>& _data, engine::Vec3 _spawnPos, int _tileIndex,
               int _column, int _height, float _lastNotePos, float _lastNoteHeight);
    void SetupInPool(engine::GameObject& _rootPool);
    virtual void Reset();
    // Switches the tile's colliders off: sent by the end bar to a missed tile, and bound by the
    // templates to the press so that a played tile meets the end bar with none.
    void DeActCollider();
    void PressForPc();
    void tileeffect();
    virtual void OnKeepTouch() {}
    virtual void OnReleaseTouch() {}
    virtual float GetDistanceAcceptPass() { return kShortDistanceAcceptPass; }
    float GetTopHeightForPass();
    bool GetFinish() const { return isFinish; }
    void ResetClickable() { isClickable = true; }
    void SetOnCompleteOutScene();

    ENGINE_OPERATIONS(NoteSimple, engine::Component, {"PressForPc", &NoteSimple::PressForPc},
                      {"DeActCollider", &NoteSimple::DeActCollider},
                      {"tileeffect", &NoteSimple::tileeffect},
                      {"SetOnCompleteOutScene", &NoteSimple::SetOnCompleteOutScene})

  protected:
    bool heldTileBx_ = false;
    bool heldOwnBx_ = false;
    // Tells the run that its set's last tile was played, in the stage it was placed for; what
    // follows (the next stage, or the final celebration) is the run's progress's.
    void LastTilePlayed();
    void Vibrate50();
};

}  // namespace com::velut::tolvek
