#pragma once
// Per-finger input. The platform (or a test script) queues timestamped events; at the start of each
// frame the engine hands them over in order, so a press and a release within one frame are both
// seen. Screen coordinates are pixels with the origin at the bottom left, y up.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

// The keys that move through a list: they reach the game without it knowing the platform's key
// codes.
enum class NavKey { Up, Down, PageUp, PageDown, Home, End };

// A key of NavKey going down (each repeat of a held key too), or a turn of the mouse wheel.
struct NavEvent {
    enum class Kind { Key, Wheel };
    Kind kind = Kind::Key;
    NavKey key = NavKey::Down;  // Kind::Key
    float wheel = 0;            // Kind::Wheel: notches, positive away from the player (up)
    Vec2 position;              // Kind::Wheel: the pointer, screen pixels as fingers have them
    double timestamp = 0;
};

struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    int fingerId = 0;
    Vec2 position;
    double timestamp = 0;  // real seconds since start-up
};

// The platform's named keys the game may answer, beside the fingers: "back" (Escape, a game
// controller's Back, a phone's back button) and "pause" (a game controller's Start while there is
// no start tile to press).
inline constexpr std::string_view kBackKey = "back";
inline constexpr std::string_view kPauseKey = "pause";
// Every key pressed is also queued by its name after this prefix ("key:D", "key:Escape"), for a
// screen that lets the player choose keys.
inline constexpr std::string_view kTypedKeyPrefix = "key:";

class Input {
  public:
    // Platform side: queue an event; it is seen at the start of the next frame.
    void queue(InputEvent e) { pending_.push_back(e); }
    void queue(NavEvent e) { pendingNav_.push_back(e); }

    // Platform side: a named key was pressed; seen, like a finger, at the start of the next frame.
    void queueKey(std::string_view name) { pendingKeys_.emplace_back(name); }

    // Engine side: makes the queued events this frame's.
    void beginFrame();

    // This frame's events in arrival order (the event system walks these).
    const std::vector<InputEvent>& frameEvents() const { return frame_; }
    // This frame's list keys and wheel turns in arrival order.
    const std::vector<NavEvent>& frameNavEvents() const { return frameNav_; }
    // One entry per finger touching or lifted this frame, in finger id order.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }

    // The primary pointer: the first finger to go down while none was down (the mouse is finger
    // 0); it stays primary until it lifts, whatever other fingers do.
    bool pointerDown() const { return pointerDown_; }  // went down this frame
    bool pointerUp() const { return pointerUp_; }      // went up this frame
    bool pointerHeld() const { return pointerHeld_; }
    Vec2 pointerPosition() const { return pointerPosition_; }

    // Whether the named key was pressed this frame (each press is seen in one frame only).
    bool keyPressed(std::string_view name) const;
    const std::vector<std::string>& frameKeys() const { return frameKeys_; }

  private:
    struct Finger {
        Vec2 position;
        bool down = false;
    };
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> frame_;
    std::vector<NavEvent> pendingNav_;
    std::vector<NavEvent> frameNav_;
    std::vector<std::string> pendingKeys_;
    std::vector<std::string> frameKeys_;
    std::vector<Touch> touches_;
    std::map<int, Finger> fingers_;
    int primary_ = -1;
    bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false;
    Vec2 pointerPosition_;
};

}  // namespace engine
