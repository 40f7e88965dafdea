#pragma once
// The page's pointer events as the engine's fingers: the mouse is finger 0 while a button is held;
// each touch takes the lowest free id from 1 up for as long as it touches (the desktop's numbering,
// so the game sees the same fingers); the column keys and Space press through the board's play
// targets, from finger 1000 up. Positions arrive in canvas pixels (top-left origin) and leave as
// pixels of the picture (bottom-left origin); a press outside the picture is not the game's.
#include <map>
#include <optional>
#include <vector>

#include "engine/input.h"
#include "engine/play_targets.h"
#include "web/web_canvas.h"

namespace web {

class WebInput {
  public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kFirstTouchFinger = 1;
    static constexpr int kFirstKeyFinger = 1000;
    static constexpr int kStartKeyFinger = kFirstKeyFinger + 4;

    enum class Pointer { Down = 0, Move = 1, Up = 2, Cancel = 3 };

    void setPicture(const PictureRect& picture) { picture_ = picture; }
    // touchId < 0: the mouse.
    void pointer(Pointer kind, int touchId, float x, float y, double t,
                 std::vector<engine::InputEvent>& out);
    // Columns 0 to 3, or 4 for Space (the start tile).
    void key(int which, bool down, const engine::PlayTargets* targets, double t,
             std::vector<engine::InputEvent>& out);
    // Every finger still down is cancelled at its last place (the page was hidden).
    void cancelAll(double t, std::vector<engine::InputEvent>& out);

  private:
    engine::Vec2 toPicture(float x, float y) const {
        return {x - static_cast<float>(picture_.x),
                static_cast<float>(picture_.y + picture_.h) - y};
    }
    bool inside(engine::Vec2 p) const {
        return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(picture_.w) &&
               p.y < static_cast<float>(picture_.h);
    }
    int freeTouchId() const;

    PictureRect picture_;
    bool mouseHeld_ = false;
    engine::Vec2 lastMouse_;
    struct Finger {
        int id = 0;
        engine::Vec2 position;
    };
    std::map<int, Finger> touches_;     // by the browser's touch identifier
    std::map<int, engine::Vec2> keys_;  // by finger
};

}  // namespace web
