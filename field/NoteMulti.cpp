#include "field/NoteMulti.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/BoardGeometry.h"
#include "common/StoredKeys.h"
#include "field/TileButton.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/GameConsts.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TolvekGamePlay.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

namespace {

void setHeight(const engine::Ref<engine::GameObject>& rect, float width, float h) {
    if (engine::GameObject* o = rect.get()) o->transform().sizeDelta = {width, h};
}

// The tile's colliders cover its top quarter, however long it is: the tile fails once less than a
// quarter of it is left on the board.
void coverTopQuarter(const engine::Ref<engine::BoxCollider2D>& box, float h) {
    // With the object's origin at the tile's middle, a height of 400 gives a box 100 high centred
    // at 150, covering 100 to 200 of a tile that runs from -200 to 200.
    if (engine::BoxCollider2D* b = box.get()) {
        b->size.y = h * 0.25f;
        b->offset.y = h * 0.375f;
    }
}

}  // namespace

void NoteMulti::Setup(const std::shared_ptr<TileData>& _data, engine::Vec3 _spawnPos,
                      int _tileIndex, int _column, int _height, float lnPos, float lnHeight) {
    height = _height;
    // In single precision, as the tile's fields hold it, so that its height and its rectangle
    // agree (in double, 0.54084015 s is 643.99999 units: a 644-unit rectangle 643 high).
    float l = (_data ? _data->duration : 0.0f) * static_cast<float>(kLongTileUnitsPerSecond);
    if (l > static_cast<float>(kMaxLength)) l = static_cast<float>(kMaxLength);
    const float width =
        longTileRect ? longTileRect->transform().sizeDelta->x : static_cast<float>(kColumnWidth);
    setHeight(longTileRect, width, l);
    setHeight(sliderRect, width, l);
    setHeight(blocker, width, l * 0.5f);
    // Finite and at most 700 here, so the conversion is defined; a negative duration gives none.
    height = std::isfinite(l) && l > 0 ? static_cast<int>(l) : 0;
    coverTopQuarter(tileBx, static_cast<float>(height));
    coverTopQuarter(ownBx, static_cast<float>(height));
    NoteSimple::Setup(_data, _spawnPos, _tileIndex, _column, height, lnPos, lnHeight);
    isClickable = true;
    isFinish = false;
    isMoveComplete = false;
    isActiveAuto = false;
}

void NoteMulti::PressForPc() {
    if (isFinish) return;
    TolvekGameUIController* controller = TolvekGameUIController::Instance();
    auto& store = engine().store();
    if (RunEvents* run = controller->events.get())
        run->tilePressed.emit({data.get(), tileIndex, 3, true});
    isClickable = false;
    isMoveComplete = false;
    isFinish = true;
    TolvekGamePlay* logic = controller->gameplay.get();
    if (readInt(store, StoredKeys::Sound) == 1 && data && logic)
        MidiPlayer::Instance()->PlayPianoNotes(data->notes, logic->speedRatio, true,
                                               data->soundDelay);
    if (logic) logic->TileFinished();
    if (GameConsts::isPlayAuto || (logic && logic->isListenThisSong)) isActiveAuto = true;
    if (data && data->lastile) LastTilePlayed();
    Vibrate50();
}

void NoteMulti::HoldUntilNearView() {
    NoteSimple::HoldUntilNearView();
    if (auto* bar = gameObject().getComponent<TileButton>(); bar && bar->enabled()) {
        bar->setEnabled(false);
        heldBar_ = true;
    }
    if (engine::Slider* slider = sid.get(); slider && slider->enabled()) {
        slider->setEnabled(false);
        heldSlider_ = true;
    }
}

void NoteMulti::NearView() {
    NoteSimple::NearView();
    if (std::exchange(heldBar_, false))
        if (auto* bar = gameObject().getComponent<TileButton>()) bar->setEnabled(true);
    if (std::exchange(heldSlider_, false))
        if (engine::Slider* slider = sid.get()) slider->setEnabled(true);
}

void NoteMulti::LeftView() {
    NoteSimple::LeftView();
    // A bar still filling goes on until it is full or let go; any other does nothing more.
    auto* bar = gameObject().getComponent<TileButton>();
    if (bar && bar->clicked && !bar->finishClick) return;
    if (bar) bar->setEnabled(false);
    if (engine::Slider* slider = sid.get()) slider->setEnabled(false);
}

void NoteMulti::OnReleaseTouch() {
    // A second release changes nothing, and the flag also stops the height growth in update().
    if (isMoveComplete) return;
    isMoveComplete = true;
    StopBlink();
}

void NoteMulti::OnKeepTouchEnd() {
    // No touch-effect coordinator is made for the board, so there is none to tell.
    StopBlink();
}

void NoteMulti::StopBlink() {
    if (engine::Animator* blink = blinkEffect.get()) {
        blink->stop();
        blink->gameObject().setActive(false);
    }
}

}  // namespace com::velut::tolvek
