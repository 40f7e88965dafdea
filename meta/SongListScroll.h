#pragma once
// Scrolls the song list in its viewport, the object it sits on (with a SongRowStack and a
// RectMask): a finger dragging anywhere on the list moves it, and it goes on gliding after the
// finger lifts, slowing as a phone's list does; the mouse wheel over the list and the arrow, Page,
// Home and End keys move it too. A drag that has moved the list takes the press from the control
// it began on, so that scrolling never buys or starts a song.
#include "engine/engine.h"
#include "engine/ui_events.h"

namespace com::velut::tolvek {

class SongRowStack;

class SongListScroll : public engine::Component, public engine::PointerHandler {
  public:
    // A drag becomes a scroll once the finger has moved this far from where it went down, in
    // canvas units (about 2 mm on a phone); a shorter wobble is still a tap.
    static constexpr float kDragSlop = 24;
    // Of the glide's speed, this share is left after a second.
    static constexpr float kGlideKeptPerSecond = 0.135f;
    // Below this speed (units a second) the glide stops.
    static constexpr float kGlideStop = 20;
    static constexpr float kFastestGlide = 12000;

    // How far the list has moved up from its top, 0 to maxOffset(), in canvas units.
    float offset() const { return offset_; }
    float maxOffset() const;
    float velocity() const { return velocity_; }
    // Moves the list there (clamped) and stops any glide.
    void scrollTo(float offset);
    void scrollBy(float units) { scrollTo(offset_ + units); }
    // Scrolls the least that shows the whole of the row at this place among the shown rows (0
    // the top one); with `centred`, the row comes to the middle as far as the list allows.
    void reveal(int shownIndex, bool centred = false);

    unsigned pointerKinds() const override { return engine::kPointerDrag; }
    void onDrag(const engine::PointerEvent& e) override;
    void update() override;

  private:
    SongRowStack* stack() const;
    float viewHeight() const;
    float unitsPerPixel() const;
    // The list can be pressed at this screen point: it is the topmost thing there.
    bool reachable(engine::Vec2 screen) const;
    void navigate(const engine::NavEvent& e);
    void apply();

    float offset_ = 0;
    float velocity_ = 0;  // units a second, positive moves the list up
    int finger_ = -1;     // the finger dragging the list, or -1
    bool scrolling_ = false;
    float moved_ = 0;  // units the finger moved the list this frame
};

}  // namespace com::velut::tolvek
