/*
 * Carries a tile from its placement on the line root through its press or its passing off the
 * board. Setup stacks the tile on the one before it, holds its colliders off and hands it to the
 * controller, which calls NearView and LeftView as the board scrolls. A press reports to the run,
 * plays the row's notes and shows an effect that a delayed tileeffect call hides. Reset parks the
 * tile under the pool root, ready for another Setup.
 */
#include "field/NoteSimple.h"

#include <utility>

#include "common/BoardGeometry.h"
#include "common/StoredKeys.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/GameConsts.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TolvekGamePlay.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

void NoteSimple::Setup(const std::shared_ptr<TileData>& _data, engine::Vec3 /*_spawnPos*/,
                       int _tileIndex, int _column, int _height, float _lastNotePos,
                       float _lastNoteHeight) {
    TolvekGameUIController* controller = TolvekGameUIController::Instance();
    // A bonus tile keeps the row and index it already holds, while its column, position and pass
    // are still set.
    if (!isBonus) {
        tileIndex = _tileIndex;
        data = _data;
    }
    indexColumn = _column;
    const RunEvents* run = controller->events.get();
    pass = passOf(run ? run->stage() : RunStage::Song);
    engine::Transform& tf = transform();
    // Before it lands on the shown line root, so that its colliders do not register there.
    HoldUntilNearView();
    // Last sibling, because SetLastTileTransform takes the line root's last child to be the set's
    // last tile.
    if (engine::GameObject* root = controller->lineRoot.get()) {
        tf.setParent(&root->transform());
        tf.setAsLastSibling();
    }
    tf.setLocalScale({1, 1, 1});
    if (indexColumn >= 0 && indexColumn < kColumnCount) {
        // Centre to centre: half the previous tile, half this one and the gap. With the previous
        // centre at 1000 and heights 300 and 400, y is 1000 + 150 + 200 plus kTileGap. The halving
        // of _height is in whole numbers, so 643 adds 321.
        float y = _lastNoteHeight * 0.5f;
        y += _lastNotePos;
        y += static_cast<float>(_height / 2);
        y += kTileGap;
        tf.setLocalPosition({kColumnCentres[static_cast<size_t>(indexColumn)], y, 0});
    }
    if (data && data->type == TileType::Normal) {
        height = _height;
        isClickable = true;
        isFinish = false;
    }
    // Comes last, since TilePlaced records the edges from the position and scale set above.
    controller->TilePlaced(*this);
}

void NoteSimple::SetupInPool(engine::GameObject& _rootPool) {
    poolRoot = _rootPool.ref();
    Reset();
}

void NoteSimple::Reset() {
    engine::Transform& tf = transform();
    if (engine::GameObject* root = poolRoot.get()) tf.setParent(&root->transform());
    tf.setLocalScale({1, 1, 1});
    tf.setLocalPosition({0, 0, 0});
    isFinish = false;
    isClickable = true;
    isSyncToServer = false;
}

void NoteSimple::DeActCollider() {
    heldTileBx_ = heldOwnBx_ = false;
    if (engine::BoxCollider2D* box = tileBx.get()) box->setEnabled(false);
    if (engine::BoxCollider2D* box = ownBx.get()) box->setEnabled(false);
}

// Marks a box only if it was on, so NearView leaves alone one that was off for another reason;
// calling twice keeps the first hold.
void NoteSimple::HoldUntilNearView() {
    if (engine::BoxCollider2D* box = tileBx.get(); box && box->enabled()) {
        box->setEnabled(false);
        heldTileBx_ = true;
    }
    if (engine::BoxCollider2D* box = ownBx.get(); box && box->enabled()) {
        box->setEnabled(false);
        heldOwnBx_ = true;
    }
}

void NoteSimple::NearView() {
    // The tile's own box first, then its body's: the order in which they registered when every
    // tile's colliders came on at its placement, which decides which one the end bar meets first.
    if (std::exchange(heldOwnBx_, false))
        if (engine::BoxCollider2D* box = ownBx.get()) box->setEnabled(true);
    if (std::exchange(heldTileBx_, false))
        if (engine::BoxCollider2D* box = tileBx.get()) box->setEnabled(true);
}

void NoteSimple::LeftView() {
    DeActCollider();
}

void NoteSimple::PressForPc() {
    TolvekGameUIController* controller = TolvekGameUIController::Instance();
    auto& store = engine().store();
    if (RunEvents* run = controller->events.get())
        run->tilePressed.emit({data.get(), tileIndex, 1, false});
    isClickable = false;
    isFinish = true;
    TolvekGamePlay* logic = controller->gameplay.get();
    if (readInt(store, StoredKeys::Sound) == 1 && data && logic)
        MidiPlayer::Instance()->PlayPianoNotes(data->notes, logic->speedRatio, true,
                                               data->soundDelay);
    if (logic) logic->TileFinished();
    if (engine::GameObject* body = Tilebg.get()) body->setActive(false);
    if (engine::GameObject* effect = effectimg.get()) effect->setActive(true);
    invoke("tileeffect", 0.3f);
    if (data && data->lastile) LastTilePlayed();
    Vibrate50();
}

// The stage sent is the run's at the moment of the press, not the tile's stored pass.
void NoteSimple::LastTilePlayed() {
    if (RunEvents* run = TolvekGameUIController::Instance()->events.get())
        run->lastTilePlayed.emit({run->stage(), isLongNote});
}

void NoteSimple::Vibrate50() {
    if (readInt(engine().store(), StoredKeys::Vibration) == 1)
        engine().platform().vibrator().vibrate(50);
}

void NoteSimple::tileeffect() {
    if (engine::GameObject* effect = effectimg.get()) {
        if (auto* img = effect->getComponent<engine::Image>()) img->color = {0, 0, 0, 1};
        effect->setActive(false);
    }
}

// The accept distance is virtual: at y 1000 a short tile gives 1322 and a long one 1700. In auto
// play or listening the result is 800, below the tile's position.
float NoteSimple::GetTopHeightForPass() {
    const TolvekGameUIController* c = TolvekGameUIController::Instance();
    const TolvekGamePlay* logic = c->gameplay.get();
    const float y = transform().localPosition().y;
    if (GameConsts::isPlayAuto || (logic && logic->isListenThisSong)) return y - 200;
    return y + GetDistanceAcceptPass();
}

// isSyncToServer lets a tile report leaving once until Reset clears it; a tile without a row
// reports a score of 0.
void NoteSimple::SetOnCompleteOutScene() {
    if (isSyncToServer) return;
    if (RunEvents* run = TolvekGameUIController::Instance()->events.get())
        run->tileLeftBoard.emit({data.get(), tileIndex, data ? data->score : 0, isLongNote});
    isSyncToServer = true;
}

}  // namespace com::velut::tolvek
