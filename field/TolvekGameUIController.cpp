/*
 * Makes the board's tiles, places them on the line root and decides which of them have live
 * colliders. CreateNewNote takes a tile from a pool, or copies a template when the pool is empty,
 * and runs its Setup, which calls back into TilePlaced to record the tile's edges. Those records,
 * sorted by bottom edge, serve both the collider window that KeepCollidersNearView moves each
 * frame and the range search in TilesBetween. A record can outlive its placement, so StillPlaced
 * is checked before a tile is reached through one. A separate map ties a finger to the long tile
 * it holds.
 */
#include "field/TolvekGameUIController.h"

#include <algorithm>
#include <limits>

#include "ads/AdsManager.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "field/NoteMulti.h"
#include "field/NoteSimple.h"
#include "gameplay/TolvekGamePlay.h"
#include "meta/AUDIOMANAGERsORVIK.h"

namespace com::velut::tolvek {

void TolvekGameUIController::awake() {
    // The scene may be entered from the frozen results (a retry, another song): the song must
    // start again, so the scene runs from its first frame.
    engine().time().timeScale = 1;
}

void TolvekGameUIController::start() {
    if (startdefender) startdefender->setActive(true);
    // MovePanel sets its speed to 2400 or 2600 while these are up and no endless stage runs, so a
    // new scene starts with both down.
    starforspped1 = false;
    starforspeed2 = false;
    auto& store = engine().store();
    writeInt(store, StoredKeys::Score, 0);
    screenRatioCurrent = static_cast<float>(static_cast<double>(engine().screenWidth()) /
                                            static_cast<double>(engine().screenHeight()));
    scale = screenRatioDefault / screenRatioCurrent;
    Wallet(store).capLifes();
    stopBackgroundMusic();
    AdsManager::Instance()->HideFirstBanner();
}

void TolvekGameUIController::update() {
    KeepCollidersNearView();
}

void TolvekGameUIController::Setup(TolvekGamePlay& _gameplay) {
    gameplay = _gameplay.ref<TolvekGamePlay>();
    // Each pop takes the copy it has just made, so these stay parked under the pool root.
    for (int i = 0; i < maxCacheDefault; ++i) {
        PopSimple("simple_" + std::to_string(i));
        PopMulti("multi_" + std::to_string(i));
    }
    engine::ClockSeededRandom random;
    // Picks a column from 0 to 3. The object goes c tile widths from the line root's origin, and
    // StartTileLayout moves the face to the column's centre.
    const int c = random.next(0, std::numeric_limits<int>::max()) % 4;
    if (startObj && lineRoot) {
        engine::Transform& t = startObj->transform();
        t.setParent(&lineRoot->transform());
        t.setAsLastSibling();
        t.setLocalScale({1, 1, 1});
        t.setLocalPosition({static_cast<float>(c * tileWidth), 0, 0});
    }
}

// A new copy goes through the pool and straight out again, so both cases share one exit. The name
// reaches new copies only; a reused tile keeps its own. Null comes back when the template, the
// pool root or the NoteSimple is missing, so callers must check.
NoteSimple* TolvekGameUIController::PopSimple(const std::string& name) {
    if (poolNoteSimple.empty()) {
        if (!prefabNoteSimple || !poolRoot) {
            engine::logError("tile field: no short-tile template or pool root; no tile made");
            return nullptr;
        }
        engine::GameObject& copy = engine().instantiate(prefabNoteSimple, poolRoot.get());
        auto* note = copy.getComponent<NoteSimple>();
        if (!note) {
            engine::logError("tile field: the short-tile template carries no NoteSimple");
            engine().destroy(copy);
            return nullptr;
        }
        note->isLongNote = false;
        note->SetupInPool(*poolRoot);
        copy.setName(name);
        poolNoteSimple.push_back(note->ref<NoteSimple>());
    }
    NoteSimple* head = poolNoteSimple.front().get();
    poolNoteSimple.pop_front();
    return head;
}

NoteMulti* TolvekGameUIController::PopMulti(const std::string& name) {
    if (poolNoteMulti.empty()) {
        if (!prefabNoteMulti || !poolRoot) {
            engine::logError("tile field: no long-tile template or pool root; no tile made");
            return nullptr;
        }
        engine::GameObject& copy = engine().instantiate(prefabNoteMulti, poolRoot.get());
        auto* note = copy.getComponent<NoteMulti>();
        if (!note) {
            engine::logError("tile field: the long-tile template carries no NoteMulti");
            engine().destroy(copy);
            return nullptr;
        }
        // PushToPool chooses the pool by this flag, and LastTilePlayed sends it to the run.
        note->isLongNote = true;
        note->SetupInPool(*poolRoot);
        copy.setName(name);
        poolNoteMulti.push_back(note->ref<NoteMulti>());
    }
    NoteMulti* head = poolNoteMulti.front().get();
    poolNoteMulti.pop_front();
    return head;
}

// Reset moves the tile under the pool root, which makes its old height record fail StillPlaced.
// The tile stays in listNoteActive; CreateNewNote removes that entry if the tile is used again.
void TolvekGameUIController::PushToPool(NoteSimple& objNote) {
    objNote.Reset();
    if (objNote.isLongNote) {
        if (auto* multi = dynamic_cast<NoteMulti*>(&objNote))
            poolNoteMulti.push_back(multi->ref<NoteMulti>());
        else
            engine::logError("tile field: a tile flagged long is not a long tile; not pooled");
    } else {
        poolNoteSimple.push_back(objNote.ref<NoteSimple>());
    }
}

void TolvekGameUIController::CreateNewNote(const std::shared_ptr<TileData>& data,
                                           engine::Vec3 spawnPos, int tileIndex, int column,
                                           int height, bool /*withBonusTile*/, float _lPos,
                                           float _lHeight) {
    if (!data) return;
    NoteSimple* tile = nullptr;
    if (data->type == TileType::LongNote) {
        NoteMulti* multi = PopMulti("multi_buffer");
        // Setup is not virtual: called through a NoteSimple pointer it would skip the long tile's
        // sizing and its collider cover.
        if (multi) multi->Setup(data, spawnPos, tileIndex, column, height, _lPos, _lHeight);
        tile = multi;
    } else {
        tile = PopSimple("simple_buffer");
        if (tile)
            tile->Setup(data, spawnPos, tileIndex, column, static_cast<int>(kShortTileHeight),
                        _lPos, _lHeight);
    }
    if (!tile) return;
    // A reused tile may still be listed. Its old entry goes first, so the tile appears once and at
    // the back, where GetLastNoteGenerate looks.
    if (tile->listedActive)
        std::erase_if(listNoteActive, [tile](const auto& r) { return r.refersTo(tile); });
    listNoteActive.push_back(tile->ref<NoteSimple>());
    tile->listedActive = true;
}

NoteSimple* TolvekGameUIController::GetLastNoteGenerate() const {
    return listNoteActive.empty() ? nullptr : listNoteActive.back().get();
}

std::optional<TileField::PlacedTile> TolvekGameUIController::LastPlacedTile() const {
    const NoteSimple* last = GetLastNoteGenerate();
    if (!last) return std::nullopt;
    const engine::Transform& t = last->transform();
    return PlacedTile{last->data.get(), t.localPosition().y, t.rectSize().y};
}

void TolvekGameUIController::SetLastTileTransform() {
    // The rows just placed near the view take their colliders before the next fixed step.
    KeepCollidersNearView();
    if (!lineRoot || lineRoot->childCount() == 0) return;
    // The last child as it stands, even one an endless stage has just condemned: that marker then
    // reads as none until the stage's own tiles are placed.
    engine::GameObject& last = lineRoot->child(lineRoot->childCount() - 1);
    lstTile = last.ref();
    if (noteCamera)
        totalDist =
            engine::distance(noteCamera->transform().position(), last.transform().position());
    if (last.childCount() > 0 && last.child(0).childCount() > 0)
        if (auto* img = last.child(0).child(0).getComponent<engine::Image>())
            img->color = {1, 0, 0, 1};
    last.setTag("LastTile");
}

void TolvekGameUIController::pannelactivation() {
    if (maintilespannel) maintilespannel->setActive(true);
}

void TolvekGameUIController::panneldeactivation() {
    if (maintilespannel) maintilespannel->setActive(false);
}

void TolvekGameUIController::ResetForNewGame() {
    if (TolvekGamePlay* logic = gameplay.get()) logic->GenerateAllTiles();
}

void TolvekGameUIController::Retry() {
    if (RunEvents* e = events.get()) e->retrying.emit();
    engine().loadScene(scenes::kGameplayScene);
}

// Tiles reach the run through events. Until it is set, a press can play its notes but is not
// reported, and tiles are placed as the song's.
void TolvekGameUIController::listenTo(RunEvents& runEvents) {
    events = runEvents.ref<RunEvents>();
    runEvents.setTileField(*this, *this);
    runEvents.runStarted.subscribe(*this, [this] { gameStarted = true; });
    runEvents.noSongToPlay.subscribe(*this, [this] { HideBoard(); });
}

void TolvekGameUIController::PlayAutoGame() {
    if (startObj) startObj->setActive(false);
}

void TolvekGameUIController::HideBoard() {
    for (const auto& o : {boardBackground, maintilespannel, startdefender, startObj})
        if (o) o->setActive(false);
}

void TolvekGameUIController::CacheTouchForNote(const TouchCover& touch, NoteMulti& multi) {
    dicTouch[touch.fingerId] = multi.ref<NoteMulti>();
}

void TolvekGameUIController::ResetTouch(const TouchCover& touch) {
    if (auto it = dicTouch.find(touch.fingerId); it != dicTouch.end()) {
        if (NoteMulti* multi = it->second.get()) multi->OnKeepTouchEnd();
        dicTouch.erase(touch.fingerId);
    }
    dicTouchCover.erase(touch.fingerId);
}

// Drops the entry only if the finger still holds this very tile, so a late call for an earlier
// tile cannot cut off a newer one.
void TolvekGameUIController::ClearCacheTouchForNote(const TouchCover& touch,
                                                    const NoteMulti& multi) {
    if (auto it = dicTouch.find(touch.fingerId);
        it != dicTouch.end() && it->second.refersTo(&multi))
        dicTouch.erase(it);
}

void TolvekGameUIController::OnHoldTouch(const TouchCover& touch) {
    auto it = dicTouch.find(touch.fingerId);
    if (it == dicTouch.end()) return;
    // A copy, because ResetTouch erases the map entry that the iterator points to.
    engine::Ref<NoteMulti> held = it->second;
    NoteMulti* multi = held.get();
    if (!multi) return;
    if (multi->isMoveComplete) ResetTouch(touch);
    multi->OnKeepTouch();
}

namespace {

// A placed tile's bottom and top edges in its parent's (the line root's) units.
std::pair<float, float> edgesOf(const engine::Transform& t) {
    // The rectangle is measured from the tile's pivot. A centred tile 400 high at y 1350, scale 1,
    // spans 1150 to 1550.
    const engine::Rect r = engine::localRect(t);
    const float y = t.localPosition().y;
    const float s = t.localScale().y;
    return {y + std::min(r.yMin, r.yMax) * s, y + std::max(r.yMin, r.yMax) * s};
}

// Heights are compared through a chain of transforms: a little slack keeps a tile right at an
// edge among those found.
constexpr float kSlack = 16;

}  // namespace

// Placing from the bottom up keeps the list sorted without a sort: bottoms 100 then 500 stay in
// order, and a following 300 just clears the flag, leaving the work to SortPlaced. tallest_ grows
// and does not shrink, so it stays an upper bound for the search in TilesBetween.
void TolvekGameUIController::TilePlaced(NoteSimple& tile) {
    const auto [bottom, top] = edgesOf(tile.transform());
    if (!byHeight_.empty() && bottom < byHeight_.back().bottom) byHeightSorted_ = false;
    byHeight_.push_back({bottom, top, tile.ref<NoteSimple>()});
    tallest_ = std::max(tallest_, top - bottom);
}

// Exact float equality works because scrolling moves the line root, not the tile's local position,
// so the same sum gives the same value. A tile moved to another height, or sent back to the pool,
// fails.
bool TolvekGameUIController::StillPlaced(const Placed& p) const {
    const NoteSimple* tile = p.tile.get();
    const engine::GameObject* root = lineRoot.get();
    if (!tile || !root || tile->transform().parent() != &root->transform()) return false;
    return edgesOf(tile->transform()).first == p.bottom;
}

void TolvekGameUIController::SortPlaced() const {
    if (byHeightSorted_) return;
    // Tiles gone or placed again since are dropped; the cursors start over on what is left.
    std::erase_if(byHeight_, [this](const Placed& p) { return !StillPlaced(p); });
    std::stable_sort(byHeight_.begin(), byHeight_.end(),
                     [](const Placed& a, const Placed& b) { return a.bottom < b.bottom; });
    byHeightSorted_ = true;
    // Tiles visited before are visited again, but NearView clears each hold as it gives it back,
    // so the second call switches nothing on.
    armNext_ = 0;
    disarmNext_ = 0;
}

std::optional<std::pair<float, float>> TolvekGameUIController::ViewSpan() const {
    const engine::GameObject* bg = boardBackground.get();
    const engine::GameObject* root = lineRoot.get();
    if (!bg || !root) return std::nullopt;
    const engine::Rect r = engine::localRect(bg->transform());
    const engine::Transform& rt = root->transform();
    // Both ends go through world space into the line root's units, the units of the recorded
    // edges. As the line root moves down, this span moves up through the records.
    const float a = rt.inverseTransformPoint(bg->transform().transformPoint({0, r.yMin, 0})).y;
    const float b = rt.inverseTransformPoint(bg->transform().transformPoint({0, r.yMax, 0})).y;
    return std::pair{std::min(a, b), std::max(a, b)};
}

std::vector<NoteSimple*> TolvekGameUIController::TilesBetween(float lo, float hi) const {
    SortPlaced();
    std::vector<NoteSimple*> out;
    // The list is ordered by bottoms, so the search starts a tallest tile lower to catch one that
    // reaches up into the range. With lo 1000, tallest_ 700 and slack 16 it starts at 284; a tile
    // from 290 to 990 is kept, one ending at 900 is skipped.
    auto it = std::lower_bound(byHeight_.begin(), byHeight_.end(), lo - tallest_ - kSlack,
                               [](const Placed& p, float v) { return p.bottom < v; });
    for (; it != byHeight_.end() && it->bottom <= hi + kSlack; ++it) {
        if (it->top < lo - kSlack || !StillPlaced(*it)) continue;
        NoteSimple* tile = it->tile.get();
        // A tile placed again at the same height has two matching records.
        if (std::find(out.begin(), out.end(), tile) == out.end()) out.push_back(tile);
    }
    return out;
}

void TolvekGameUIController::KeepCollidersNearView() {
    SortPlaced();
    // Without a board to measure, every tile keeps its colliders, as a tile always did.
    float armBelow = std::numeric_limits<float>::infinity();
    float goneBelow = -std::numeric_limits<float>::infinity();
    if (const auto span = ViewSpan()) {
        // With a view from 0 to 1920, tiles come on once their bottom is under 5760. With tallest_
        // 700 they go off below -2620, which puts even the tallest one's top a screen under the
        // board.
        const float screen = span->second - span->first;
        armBelow = span->second + 2 * screen;
        goneBelow = span->first - screen - tallest_;
    }
    // The list is sorted, so the first bottom too high ends the walk. The second cursor stops at
    // this one, so a tile is switched off only after its turn to be switched on.
    for (; armNext_ < byHeight_.size() && byHeight_[armNext_].bottom < armBelow; ++armNext_)
        if (StillPlaced(byHeight_[armNext_])) byHeight_[armNext_].tile->NearView();
    // A tile a screen below the board can never come back to the end bar: the board only moves
    // down, and a new set clears it first.
    for (; disarmNext_ < armNext_ && byHeight_[disarmNext_].bottom < goneBelow; ++disarmNext_)
        if (StillPlaced(byHeight_[disarmNext_])) byHeight_[disarmNext_].tile->LeftView();
}

}  // namespace com::velut::tolvek
