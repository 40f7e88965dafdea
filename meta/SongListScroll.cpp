#include "meta/SongListScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/ui.h"
#include "meta/SongRowStack.h"

namespace com::velut::tolvek {

SongRowStack* SongListScroll::stack() const {
    return gameObject().getComponent<SongRowStack>();
}

float SongListScroll::viewHeight() const {
    return transform().rect().height();
}

float SongListScroll::maxOffset() const {
    const SongRowStack* s = stack();
    return s ? std::max(0.0f, s->contentHeight() - viewHeight()) : 0.0f;
}

// Finger movements come in screen pixels; the list moves in canvas units.
float SongListScroll::unitsPerPixel() const {
    const engine::Graphic* g = gameObject().getComponent<engine::Graphic>();
    if (!g) return 1;
    const auto c = g->screenCorners();
    float bottom = c[0].y, top = c[0].y;
    for (const engine::Vec2 p : c) bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    return top > bottom ? viewHeight() / (top - bottom) : 1.0f;
}

bool SongListScroll::reachable(engine::Vec2 screen) const {
    for (const engine::GameObject* o = engine().events().raycast(screen); o; o = o->parent())
        if (o == &gameObject()) return true;
    return false;
}

void SongListScroll::apply() {
    if (SongRowStack* s = stack()) s->scroll = offset_;
}

void SongListScroll::scrollTo(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxOffset());
    velocity_ = 0;
    apply();
}

void SongListScroll::reveal(int shownIndex, bool centred) {
    const SongRowStack* s = stack();
    if (!s || shownIndex < 0) return;
    const float top = s->spacing * static_cast<float>(shownIndex);
    const float bottom = top + s->spacing;
    if (centred)
        scrollTo((top + bottom - viewHeight()) * 0.5f);
    else if (top < offset_)
        scrollTo(top);
    else if (bottom > offset_ + viewHeight())
        scrollTo(bottom - viewHeight());
}

void SongListScroll::onDrag(const engine::PointerEvent& e) {
    if (finger_ != e.fingerId) {
        // A new finger takes the list over and stops its glide.
        finger_ = e.fingerId;
        scrolling_ = false;
        velocity_ = 0;
        moved_ = 0;
    }
    const float scale = unitsPerPixel();
    if (!scrolling_) {
        if (std::abs(e.position.y - e.pressPosition.y) * scale < kDragSlop) return;
        scrolling_ = true;
        engine().events().dropClick(e.fingerId);
    }
    // The list follows the finger: a finger moving up (screen y grows) shows later rows.
    const float before = offset_;
    offset_ = std::clamp(offset_ + e.delta.y * scale, 0.0f, maxOffset());
    moved_ += offset_ - before;
    apply();
}

void SongListScroll::navigate(const engine::NavEvent& e) {
    const SongRowStack* s = stack();
    const float row = s ? s->spacing : 132.0f;
    const float page = std::max(row, viewHeight() - row);
    if (e.kind == engine::NavEvent::Kind::Wheel) {
        // A turn away from the player shows earlier rows, a notch a row.
        if (reachable(e.position)) scrollBy(-e.wheel * row);
        return;
    }
    // Keys move the list only while nothing (a panel) lies over it.
    const engine::Graphic* g = gameObject().getComponent<engine::Graphic>();
    if (!g) return;
    const auto c = g->screenCorners();
    if (!reachable((c[0] + c[1] + c[2] + c[3]) * 0.25f)) return;
    switch (e.key) {
        case engine::NavKey::Up:
            scrollBy(-row);
            break;
        case engine::NavKey::Down:
            scrollBy(row);
            break;
        case engine::NavKey::PageUp:
            scrollBy(-page);
            break;
        case engine::NavKey::PageDown:
            scrollBy(page);
            break;
        case engine::NavKey::Home:
            scrollTo(0);
            break;
        case engine::NavKey::End:
            scrollTo(maxOffset());
            break;
    }
}

void SongListScroll::update() {
    const engine::Input& input = engine().input();
    for (const engine::NavEvent& e : input.frameNavEvents()) navigate(e);

    const float dt = static_cast<float>(engine().time().unscaledDeltaTime);
    if (finger_ >= 0) {
        bool held = false;
        for (const engine::Touch& t : input.touches())
            if (t.fingerId == finger_ && t.phase != engine::TouchPhase::Ended &&
                t.phase != engine::TouchPhase::Canceled)
                held = true;
        if (scrolling_ && dt > 0) {
            // The speed of the last frames, the latest weighing most, so that a finger that
            // stops before it lifts leaves no glide.
            const float now = std::clamp(moved_ / dt, -kFastestGlide, kFastestGlide);
            velocity_ = (velocity_ + now) * 0.5f;
        }
        moved_ = 0;
        if (!held) {
            finger_ = -1;
            if (!scrolling_) velocity_ = 0;
            scrolling_ = false;
        }
    } else if (velocity_ != 0) {
        // A finger on a gliding list stops it, and that press presses nothing, as on a phone.
        bool stopped = false;
        for (const engine::Touch& t : input.touches())
            if (t.phase == engine::TouchPhase::Began && reachable(t.position)) {
                engine().events().dropClick(t.fingerId);
                stopped = true;
            }
        if (stopped) {
            velocity_ = 0;
        } else {
            const float before = offset_;
            offset_ = std::clamp(offset_ + velocity_ * dt, 0.0f, maxOffset());
            velocity_ *= std::pow(kGlideKeptPerSecond, dt);
            if (std::abs(velocity_) < kGlideStop || offset_ == before) velocity_ = 0;
        }
    }
    // A tab that shows fewer rows leaves no empty space at the top.
    offset_ = std::clamp(offset_, 0.0f, maxOffset());
    apply();
}

}  // namespace com::velut::tolvek
