#pragma once
// The gameplay scene's tile field controller: the line root, the two tile pools, the placed tiles
// in order, the finger registry, the start tile and the last-tile marker. The run's score,
// progress, stages and results are the run's progress (progress/RunProgress), beside it on the
// board's canvas; the board reaches it only through the run's signals (gameplay/RunEvents).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/BoardGeometry.h"
#include "common/MonoSingleton.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "field/TouchCover.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TileField.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class TolvekGamePlay;
class NoteSimple;
class NoteMulti;

class TolvekGameUIController : public MonoSingleton<TolvekGameUIController>, public TileField {
  public:
    engine::Ref<engine::GameObject> noteCamera;
    engine::Template prefabNoteMulti;   // carries a NoteMulti and its TileButton
    engine::Template prefabNoteSimple;  // carries a NoteSimple
    engine::Ref<engine::GameObject> poolRoot;
    engine::Ref<engine::GameObject> lineRoot;
    bool gameStarted = false;
    int maxCacheDefault = 12;
    std::deque<engine::Ref<NoteMulti>> poolNoteMulti;
    std::deque<engine::Ref<NoteSimple>> poolNoteSimple;
    engine::Ref<TolvekGamePlay> gameplay;
    // The run's signals, which the tiles emit, and the run's stage, which they read.
    engine::Ref<RunEvents> events;
    std::vector<engine::Ref<NoteSimple>> listNoteActive;  // every placed tile, in placement order
    std::map<int32_t, TouchCover> dicTouchCover;
    std::map<int32_t, engine::Ref<NoteMulti>> dicTouch;
    engine::Ref<engine::GameObject> startObj;
    engine::Ref<engine::GameObject> startdefender;
    float screenRatioDefault = 0.5625f;
    float screenRatioCurrent = 0;
    float scale = 0;
    int tileWidth = static_cast<int>(kStartTileStep);
    // The scrolling's speed steps, set by the run's progress as the song's bar passes its stars.
    bool starforspped1 = false;
    bool starforspeed2 = false;
    // The board's background and its start guard, hidden with the tiles when no song can be played.
    engine::Ref<engine::GameObject> boardBackground;
    engine::Ref<engine::GameObject> maintilespannel;
    // The set's last tile, and its distance from the camera when it was placed.
    engine::Ref<engine::GameObject> lstTile;
    float totalDist = 0;

    TolvekGameUIController() { listNoteActive.reserve(200); }

    void awake() override;
    void start() override;
    // Switches on the colliders of the tiles that have come near the view, and off those of the
    // tiles long gone below it.
    void update() override;
    void Setup(TolvekGamePlay& _gameplay) override;
    // The returned tile is for the current call only (as Ref::get); none without a template.
    NoteSimple* PopSimple(const std::string& name);
    NoteMulti* PopMulti(const std::string& name);
    void PushToPool(NoteSimple& objNote);
    void CreateNewNote(const std::shared_ptr<TileData>& data, engine::Vec3 spawnPos, int tileIndex,
                       int column, int height, bool withBonusTile, float _lPos,
                       float _lHeight) override;
    NoteSimple* GetLastNoteGenerate() const;
    std::optional<PlacedTile> LastPlacedTile() const override;
    void SetLastTileTransform() override;
    int GetCountNoteActive() const { return static_cast<int>(listNoteActive.size()); }
    void pannelactivation() override;
    void panneldeactivation();
    void ResetForNewGame();
    void Retry();
    void PlayAutoGame();
    // Hides the board, its tiles and the start tile: the scene has no song to play.
    void HideBoard();

    // Per-finger registry.
    void CacheTouchForNote(const TouchCover& touch, NoteMulti& multi);
    void ResetTouch(const TouchCover& touch);
    void ClearCacheTouchForNote(const TouchCover& touch, const NoteMulti& multi);
    void OnHoldTouch(const TouchCover& touch);

    // Subscribes the board to the run's signals it answers.
    void listenTo(RunEvents& runEvents);

    // Called by a tile's Setup once it stands on the line root: the board keeps its placed tiles
    // ordered by height, so that what is near the view is found without walking the song.
    void TilePlaced(NoteSimple& tile);
    // The placed tiles on the line root that may overlap line-root heights lo to hi (some just
    // outside too), lowest first. For the current call only.
    std::vector<NoteSimple*> TilesBetween(float lo, float hi) const;
    // The board's shown heights in line-root units, bottom and top; none without a board.
    std::optional<std::pair<float, float>> ViewSpan() const;
    void KeepCollidersNearView();

  private:
    struct Placed {
        float bottom = 0;  // in line-root units, where it was placed
        float top = 0;
        engine::Ref<NoteSimple> tile;
    };
    // Every placed tile by its bottom edge. Rows stack upwards, so placing appends in order; a
    // new set under tiles still listed makes it unsorted until the next look sorts it.
    mutable std::vector<Placed> byHeight_;
    mutable bool byHeightSorted_ = true;
    mutable std::size_t armNext_ = 0;     // first entry whose colliders may still be held
    mutable std::size_t disarmNext_ = 0;  // first entry not yet past the bottom
    float tallest_ = 0;
    void SortPlaced() const;
    bool StillPlaced(const Placed& p) const;

  public:
    ENGINE_OPERATIONS(TolvekGameUIController, engine::Component,
                      {"Retry", &TolvekGameUIController::Retry},
                      {"ResetForNewGame", &TolvekGameUIController::ResetForNewGame},
                      {"PlayAutoGame", &TolvekGameUIController::PlayAutoGame},
                      {"pannelactivation", &TolvekGameUIController::pannelactivation},
                      {"panneldeactivation", &TolvekGameUIController::panneldeactivation})
};

}  // namespace com::velut::tolvek
