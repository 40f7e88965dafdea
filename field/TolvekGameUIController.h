#pragma once
// The gameplay scene's controller. Its board half (field/) owns the tile field: the line root, the
// two tile pools, the placed tiles in order, the start tile and the last-tile marker. Its run half
// (progress/) scores the run, measures progress and runs the endless stages.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/BoardGeometry.h"
#include "common/MonoSingleton.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "field/LongNotePlayedData.h"
#include "field/TouchCover.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class TolvekGamePlay;
class NoteSimple;
class NoteMulti;

class TolvekGameUIController : public MonoSingleton<TolvekGameUIController> {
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
    engine::Vec3 cacheDeltaMove{};  // handed to held long tiles; nothing moves it from zero
    std::map<int32_t, LongNotePlayedData> listLongNotePlayedData;
    std::vector<engine::Ref<NoteSimple>> listNoteActive;  // every placed tile, in placement order
    float distanceCoff = 0;
    std::map<int32_t, TouchCover> dicTouchCover;
    std::map<int32_t, engine::Ref<NoteMulti>> dicTouch;
    engine::Ref<engine::GameObject> startObj;
    engine::Ref<engine::GameObject> startdefender;
    float screenRatioDefault = 0.5625f;
    float screenRatioCurrent = 0;
    float scale = 0;
    int tileWidth = static_cast<int>(kStartTileStep);
    int animScore = 0;
    bool starforspped1 = false;
    bool starforspeed2 = false;
    // The board's background and its start guard, hidden with the tiles when no song can be played.
    engine::Ref<engine::GameObject> boardBackground;

    // Run score, stars, crowns and endless stages: implemented in progress/.
    engine::Ref<engine::GameObject> scoretext;
    std::vector<engine::Ref<engine::GameObject>> animsArray;
    engine::Ref<engine::GameObject> gameOver;
    engine::Ref<engine::GameObject> gameoverpan;
    float totalDist = 0;
    engine::Ref<engine::GameObject> lstTile;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Image> hatsfiller1;
    engine::Ref<engine::Image> hatsfiller2;
    engine::Ref<engine::Image> hatsfiller3;
    engine::Ref<engine::GameObject> barobject;
    engine::Ref<engine::GameObject> maintilespannel;
    bool firsteffect = true;
    bool secondeffect = true;
    bool thirdeffect = false;
    bool endlessactivatedforstars = false;
    engine::Ref<engine::GameObject> startbutton;
    engine::Ref<engine::GameObject> unblieveabletext;
    engine::Ref<engine::GameObject> unblieveabletext2;
    engine::Ref<engine::GameObject> unblieveabletext3;
    engine::Ref<engine::GameObject> pg;
    engine::Ref<engine::GameObject> hats1;
    engine::Ref<engine::GameObject> hats2;
    engine::Ref<engine::GameObject> hats3;
    engine::Ref<engine::GameObject> particlesystem;
    bool endlessmodeon1 = false;
    bool endlessmodeon2 = false;
    bool endlessmodeon3 = false;
    bool endlessstartedbytolvek = false;
    bool endlessmodeEnd = false;
    engine::Ref<engine::GameObject> starsParentGo;
    engine::Ref<engine::GameObject> hatsParentGo;
    engine::Ref<engine::GameObject> Star1;
    engine::Ref<engine::GameObject> Star2;
    engine::Ref<engine::GameObject> Star3;
    int starfortest = 0;
    int hatfortest = 0;
    engine::Ref<engine::Text> Score;
    engine::Ref<engine::Text> totalStars;
    engine::Ref<engine::Text> totalHats;
    engine::Ref<engine::Text> totalDiamonds;
    engine::Ref<engine::Text> lives;
    engine::Ref<engine::GameObject> hat1;
    engine::Ref<engine::GameObject> hat2;
    engine::Ref<engine::GameObject> hat3;
    engine::Ref<engine::GameObject> hooray;
    // The runs scored in this scene (at most one) and what the last one earned.
    int runsScored = 0;
    int lastRunStars = 0;
    int lastRunCrowns = 0;

    TolvekGameUIController() { listNoteActive.reserve(200); }

    void awake() override;
    void start() override;
    void update() override;
    void Setup(TolvekGamePlay& _gameplay);
    // The returned tile is for the current call only (as Ref::get); none without a template.
    NoteSimple* PopSimple(const std::string& name);
    NoteMulti* PopMulti(const std::string& name);
    void PushToPool(NoteSimple& objNote);
    void CreateNewNote(const std::shared_ptr<TileData>& data, engine::Vec3 spawnPos, int tileIndex,
                       int column, int height, bool withBonusTile, float _lPos, float _lHeight);
    NoteSimple* GetLastNoteGenerate() const;
    void SetLastTileTransform();
    int GetCountNoteActive() const { return static_cast<int>(listNoteActive.size()); }
    void pannelactivation();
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

    // progress/
    void Scorepuncher();
    void PlaySpritesAnim();
    void texttoshoe();
    void texttoshowforhat2();
    void texttoshowforhat3();
    void endlessregardingtext();
    void regardingtextforhat2();
    void regardingtextforhat3();
    void endless();
    void endless2();
    void endless3();
    void Vanishendlesstext();
    void Vanishendlesstext2();
    void Vanishendlesstext3();
    void Hooray();
    void GameComplete();
    void staractiavtion();

    ENGINE_OPERATIONS(TolvekGameUIController, engine::Component,
                      {"Retry", &TolvekGameUIController::Retry},
                      {"ResetForNewGame", &TolvekGameUIController::ResetForNewGame},
                      {"PlayAutoGame", &TolvekGameUIController::PlayAutoGame},
                      {"pannelactivation", &TolvekGameUIController::pannelactivation},
                      {"panneldeactivation", &TolvekGameUIController::panneldeactivation},
                      {"Scorepuncher", &TolvekGameUIController::Scorepuncher},
                      {"PlaySpritesAnim", &TolvekGameUIController::PlaySpritesAnim},
                      {"texttoshoe", &TolvekGameUIController::texttoshoe},
                      {"texttoshowforhat2", &TolvekGameUIController::texttoshowforhat2},
                      {"texttoshowforhat3", &TolvekGameUIController::texttoshowforhat3},
                      {"endlessregardingtext", &TolvekGameUIController::endlessregardingtext},
                      {"regardingtextforhat2", &TolvekGameUIController::regardingtextforhat2},
                      {"regardingtextforhat3", &TolvekGameUIController::regardingtextforhat3},
                      {"endless", &TolvekGameUIController::endless},
                      {"endless2", &TolvekGameUIController::endless2},
                      {"endless3", &TolvekGameUIController::endless3},
                      {"Vanishendlesstext", &TolvekGameUIController::Vanishendlesstext},
                      {"Vanishendlesstext2", &TolvekGameUIController::Vanishendlesstext2},
                      {"Vanishendlesstext3", &TolvekGameUIController::Vanishendlesstext3},
                      {"Hooray", &TolvekGameUIController::Hooray},
                      {"GameComplete", &TolvekGameUIController::GameComplete},
                      {"staractiavtion", &TolvekGameUIController::staractiavtion})
};

}  // namespace com::velut::tolvek
