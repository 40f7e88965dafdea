#pragma once
// SDL pointer events -> engine finger events. The mouse is finger 0 and counts only while its left
// button is held; each touch finger takes the lowest free id from kFirstTouchFinger up, for as long
// as it touches, so ids stay small and never clash with the mouse. Positions become pixels of the
// game's picture (the viewport inside the drawable) with the origin at its bottom left, y up. A
// press that starts outside the picture (on a letterbox bar) is no finger; a finger that went down
// inside is followed wherever it moves.
//
// Keys play too, through the board's play targets (engine/play_targets.h): D, F, J and K (or the
// column keys the player chose, setColumnKeys) press in columns 0 to 3 while they are held (on the
// lowest pressable tile of the column, else on the empty board there, a wrong tap), Space presses
// the start tile. Each key is a finger of its own from kFirstKeyFinger up, down where the key went
// down and lifted there when the key comes up. A game controller's buttons do the same with
// fingers of their own from kFirstPadFinger up (mapButton).
//
// The arrow, Page, Home and End keys (each repeat too) and the mouse wheel reach the game as list
// events (engine::NavEvent), the wheel at the pointer's place in the picture.
//
// Header only, and it calls no SDL function, so it is tested without SDL running.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/letterbox.h"
#include "engine/input.h"
#include "engine/play_targets.h"

namespace desktop {

// Engine real time of an SDL event stamped eventTicks (ms), seen at nowTicks when the engine clock
// read engineNow. Works on the ages of events, so it holds whatever clock the engine runs on; the
// unsigned difference survives SDL's 32-bit tick wrap.
inline double eventTime(std::uint32_t eventTicks, std::uint32_t nowTicks, double engineNow) {
    const std::uint32_t age = nowTicks - eventTicks;
    // A stamp from "the future" (clock read before the event arrived) is a fresh event.
    if (age > 0x80000000u) return engineNow;
    return engineNow - age / 1000.0;
}

// What a key means to the window.
struct KeyMeaning {
    enum class Kind { None, Leave, Screenshot, Column, Start };
    Kind kind = Kind::None;
    int column = 0;  // Kind::Column: 0 to 3
    bool operator==(const KeyMeaning&) const = default;
};

inline KeyMeaning keyMeaning(SDL_Keycode key) {
    using Kind = KeyMeaning::Kind;
    switch (key) {
        case SDLK_ESCAPE:
            return {Kind::Leave};
        case SDLK_F12:
            return {Kind::Screenshot};
        case SDLK_SPACE:
            return {Kind::Start};
        case SDLK_d:
            return {Kind::Column, 0};
        case SDLK_f:
            return {Kind::Column, 1};
        case SDLK_j:
            return {Kind::Column, 2};
        case SDLK_k:
            return {Kind::Column, 3};
        default:
            return {};
    }
}

// The keys whose meaning is the window's own: a column key the player chose cannot take them.
inline bool reservedKey(SDL_Keycode key) {
    return keyMeaning(key).kind != KeyMeaning::Kind::None &&
           keyMeaning(key).kind != KeyMeaning::Kind::Column;
}

class InputMapper {
  public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kFirstTouchFinger = 1;
    // Columns 0 to 3, then Space; far above any touch id a hand can reach.
    static constexpr int kFirstKeyFinger = 1000;
    static constexpr int kStartKeyFinger = kFirstKeyFinger + 4;
    // A game controller's column buttons, then its Start.
    static constexpr int kFirstPadFinger = 1010;
    static constexpr int kStartPadFinger = kFirstPadFinger + 4;
    static constexpr std::array<SDL_Keycode, 4> kDefaultColumnKeys = {SDLK_d, SDLK_f, SDLK_j,
                                                                      SDLK_k};

    // The player's column keys; SDLK_UNKNOWN, a key the window keeps for itself, or a key already
    // taken by a column before it leaves that column its default.
    void setColumnKeys(const std::array<SDL_Keycode, 4>& keys) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SDL_Keycode k = keys[i];
            const bool taken =
                std::find(columnKeys_.begin(), columnKeys_.begin() + static_cast<long>(i), k) !=
                columnKeys_.begin() + static_cast<long>(i);
            if (k == SDLK_UNKNOWN || reservedKey(k) || taken) k = kDefaultColumnKeys[i];
            columnKeys_[i] = k;
        }
    }
    const std::array<SDL_Keycode, 4>& columnKeys() const { return columnKeys_; }

    // What a key means with the chosen column keys: the window's own keys first, then the columns;
    // a default column key no column uses any more means nothing.
    KeyMeaning meaningOf(SDL_Keycode key) const {
        const KeyMeaning fixed = keyMeaning(key);
        if (fixed.kind != KeyMeaning::Kind::None && fixed.kind != KeyMeaning::Kind::Column)
            return fixed;
        for (int c = 0; c < 4; ++c)
            if (columnKeys_[static_cast<std::size_t>(c)] == key)
                return {KeyMeaning::Kind::Column, c};
        return {};
    }

    // windowW/H: SDL window coordinates (mouse events); pixelW/H: the drawable (may differ on
    // high-density screens). The picture fills the drawable until setViewport says otherwise.
    void setWindowSize(int windowW, int windowH, int pixelW, int pixelH) {
        windowW_ = std::max(1, windowW);
        windowH_ = std::max(1, windowH);
        pixelW_ = std::max(1, pixelW);
        pixelH_ = std::max(1, pixelH);
        viewport_ = {0, 0, pixelW_, pixelH_};
    }
    // The game's picture in drawable pixels (top-left origin).
    void setViewport(const PixelRect& viewport) { viewport_ = viewport; }

    // Appends what one SDL event means to the engine (usually nothing).
    void map(const SDL_Event& e, double timestamp, std::vector<engine::InputEvent>& out) {
        using Kind = engine::InputEvent::Kind;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                // Touches also arrive as synthetic mouse events; the touch events carry them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    return;
                if (mouseHeld_) return;
                if (const engine::Vec2 pos = fromWindow(e.button.x, e.button.y); inside(pos)) {
                    mouseHeld_ = true;
                    out.push_back({Kind::Down, kMouseFinger, pos, timestamp});
                }
                return;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) return;
                out.push_back(
                    {Kind::Move, kMouseFinger, fromWindow(e.motion.x, e.motion.y), timestamp});
                return;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    return;
                if (!mouseHeld_) return;  // pressed outside the window, released inside
                mouseHeld_ = false;
                out.push_back(
                    {Kind::Up, kMouseFinger, fromWindow(e.button.x, e.button.y), timestamp});
                return;
            case SDL_FINGERDOWN: {
                // Synthetic touches made from the mouse: the mouse events already carry them.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
                const Key key{e.tfinger.touchId, e.tfinger.fingerId};
                auto it = touches_.find(key);
                const engine::Vec2 pos = fromNormalized(e.tfinger.x, e.tfinger.y);
                if (it == touches_.end() && !inside(pos)) return;
                const int id = it != touches_.end() ? it->second.id : freeTouchId();
                touches_[key] = {id, pos};
                out.push_back({Kind::Down, id, pos, timestamp});
                return;
            }
            case SDL_FINGERMOTION: {
                auto it = touches_.find({e.tfinger.touchId, e.tfinger.fingerId});
                if (it == touches_.end()) return;
                it->second.position = fromNormalized(e.tfinger.x, e.tfinger.y);
                out.push_back({Kind::Move, it->second.id, it->second.position, timestamp});
                return;
            }
            case SDL_FINGERUP: {
                auto it = touches_.find({e.tfinger.touchId, e.tfinger.fingerId});
                if (it == touches_.end()) return;
                out.push_back(
                    {Kind::Up, it->second.id, fromNormalized(e.tfinger.x, e.tfinger.y), timestamp});
                touches_.erase(it);
                return;
            }
            default:
                return;
        }
    }

    // A key down or up of a playing key (D F J K, Space), as its finger's press or release at the
    // point the targets give. Key repeats, keys already down and keys with nowhere to press (no
    // targets, no start tile) are no finger.
    void mapKey(const SDL_Event& e, const engine::PlayTargets* targets, double timestamp,
                std::vector<engine::InputEvent>& out) {
        if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
        const KeyMeaning meaning = meaningOf(e.key.keysym.sym);
        int finger = 0;
        if (meaning.kind == KeyMeaning::Kind::Column)
            finger = kFirstKeyFinger + meaning.column;
        else if (meaning.kind == KeyMeaning::Kind::Start)
            finger = kStartKeyFinger;
        else
            return;
        pressOrLift(finger, meaning, e.type == SDL_KEYDOWN, e.key.repeat != 0, targets, timestamp,
                    out);
    }

    // A game controller's column button (column 0 to 3) or its Start (column -1), down or up, as
    // its finger's press or release; a Start with no start tile to press is no finger, and
    // returns false so the window may give it another meaning.
    bool mapButton(int column, bool down, const engine::PlayTargets* targets, double timestamp,
                   std::vector<engine::InputEvent>& out) {
        const bool start = column < 0;
        const KeyMeaning meaning = start ? KeyMeaning{KeyMeaning::Kind::Start}
                                         : KeyMeaning{KeyMeaning::Kind::Column, column};
        const int finger = start ? kStartPadFinger : kFirstPadFinger + column;
        return pressOrLift(finger, meaning, down, false, targets, timestamp, out);
    }

    // A list key going down or a wheel turn, as the game's list event; none for anything else.
    std::optional<engine::NavEvent> navEvent(const SDL_Event& e, double timestamp) const {
        using engine::NavKey;
        engine::NavEvent out;
        out.timestamp = timestamp;
        if (e.type == SDL_MOUSEWHEEL) {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) return std::nullopt;
            out.kind = engine::NavEvent::Kind::Wheel;
            out.wheel = notches;
            out.position = fromDrawable(static_cast<float>(e.wheel.mouseX) * pixelW_ / windowW_,
                                        static_cast<float>(e.wheel.mouseY) * pixelH_ / windowH_);
            return out;
        }
        if (e.type != SDL_KEYDOWN) return std::nullopt;
        switch (e.key.keysym.sym) {
            case SDLK_UP:
                out.key = NavKey::Up;
                break;
            case SDLK_DOWN:
                out.key = NavKey::Down;
                break;
            case SDLK_PAGEUP:
                out.key = NavKey::PageUp;
                break;
            case SDLK_PAGEDOWN:
                out.key = NavKey::PageDown;
                break;
            case SDLK_HOME:
                out.key = NavKey::Home;
                break;
            case SDLK_END:
                out.key = NavKey::End;
                break;
            default:
                return std::nullopt;
        }
        return out;
    }

    // Cancels every finger still down, at its last position: once the window loses focus their
    // releases may never arrive, and a finger must not stay pressed for ever.
    void cancelAll(double timestamp, std::vector<engine::InputEvent>& out) {
        using Kind = engine::InputEvent::Kind;
        if (mouseHeld_) out.push_back({Kind::Cancel, kMouseFinger, lastMouse_, timestamp});
        mouseHeld_ = false;
        std::vector<Finger> fingers;
        for (const auto& [key, f] : touches_) fingers.push_back(f);
        std::sort(fingers.begin(), fingers.end(),
                  [](const Finger& a, const Finger& b) { return a.id < b.id; });
        for (const Finger& f : fingers) out.push_back({Kind::Cancel, f.id, f.position, timestamp});
        touches_.clear();
        for (const auto& [finger, point] : keys_)
            out.push_back({Kind::Cancel, finger, point, timestamp});
        keys_.clear();
    }

    bool mouseHeld() const { return mouseHeld_; }
    int touchesDown() const { return static_cast<int>(touches_.size()); }
    int keysDown() const { return static_cast<int>(keys_.size()); }

  private:
    using Key = std::pair<SDL_TouchID, SDL_FingerID>;

    // True when the press or release became a finger event.
    bool pressOrLift(int finger, const KeyMeaning& meaning, bool down, bool repeat,
                     const engine::PlayTargets* targets, double timestamp,
                     std::vector<engine::InputEvent>& out) {
        using Kind = engine::InputEvent::Kind;
        auto held = keys_.find(finger);
        if (!down) {
            if (held == keys_.end()) return false;
            out.push_back({Kind::Up, finger, held->second, timestamp});
            keys_.erase(held);
            return true;
        }
        if (repeat || held != keys_.end() || !targets) return false;
        const std::optional<engine::Vec2> point = meaning.kind == KeyMeaning::Kind::Start
                                                      ? targets->startPoint()
                                                      : targets->columnPoint(meaning.column);
        if (!point) return false;
        keys_[finger] = *point;
        out.push_back({Kind::Down, finger, *point, timestamp});
        return true;
    }
    struct Finger {
        int id = 0;
        engine::Vec2 position;
    };

    // Drawable pixels (top-left origin) to picture pixels (bottom-left origin).
    engine::Vec2 fromDrawable(float px, float py) const {
        return {px - static_cast<float>(viewport_.x),
                static_cast<float>(viewport_.y + viewport_.h) - py};
    }
    engine::Vec2 fromWindow(int x, int y) {
        const float px = static_cast<float>(x) * pixelW_ / windowW_;
        const float py = static_cast<float>(y) * pixelH_ / windowH_;
        return lastMouse_ = fromDrawable(px, py);
    }
    engine::Vec2 fromNormalized(float x, float y) const {
        return fromDrawable(x * pixelW_, y * pixelH_);
    }
    bool inside(engine::Vec2 p) const {
        return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(viewport_.w) &&
               p.y <= static_cast<float>(viewport_.h);
    }

    int freeTouchId() const {
        int id = kFirstTouchFinger;
        std::vector<int> used;
        for (const auto& [key, f] : touches_) used.push_back(f.id);
        std::sort(used.begin(), used.end());
        for (int u : used)
            if (u == id) ++id;
        return id;
    }

    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
    PixelRect viewport_;
    bool mouseHeld_ = false;
    engine::Vec2 lastMouse_;
    std::map<Key, Finger> touches_;
    std::map<int, engine::Vec2> keys_;  // key and button fingers down, where they went down
    std::array<SDL_Keycode, 4> columnKeys_ = kDefaultColumnKeys;
};

}  // namespace desktop
