/*
 * Turns mouse, touch and key changes into engine finger events, appended to the caller's list. A
 * press is recorded as held, and moves and releases count only for something held, so a press that
 * was turned down stays silent to its end. cancelAll() ends whatever is held and forgets it, after
 * which late releases from the page are ignored.
 */
#include "web/web_input.h"

#include <algorithm>

namespace web {

using Kind = engine::InputEvent::Kind;

// Ends because the touches held are finite. With fingers 1 and 2 down, lifting 1 makes the next
// touch 1 again while 2 keeps its number.
int WebInput::freeTouchId() const {
    for (int id = kFirstTouchFinger;; ++id) {
        const bool taken = std::any_of(touches_.begin(), touches_.end(),
                                       [&](const auto& t) { return t.second.id == id; });
        if (!taken) return id;
    }
}

void WebInput::pointer(Pointer kind, int touchId, float x, float y, double t,
                       std::vector<engine::InputEvent>& out) {
    const engine::Vec2 p = toPicture(x, y);
    if (touchId < 0) {
        switch (kind) {
            case Pointer::Down:
                // Only the press must lie inside the picture; a drag or release outside it is
                // still reported, or the finger would stay down. The far edges are outside: in a
                // 400 wide picture x 399.5 counts and 400 does not.
                if (mouseHeld_ || !inside(p)) return;
                mouseHeld_ = true;
                lastMouse_ = p;
                out.push_back({Kind::Down, kMouseFinger, p, t});
                return;
            case Pointer::Move:
                if (!mouseHeld_) return;
                lastMouse_ = p;
                out.push_back({Kind::Move, kMouseFinger, p, t});
                return;
            case Pointer::Up:
            case Pointer::Cancel:
                if (!mouseHeld_) return;
                mouseHeld_ = false;
                out.push_back({kind == Pointer::Up ? Kind::Up : Kind::Cancel, kMouseFinger, p, t});
                return;
        }
        return;
    }
    auto it = touches_.find(touchId);
    switch (kind) {
        case Pointer::Down: {
            // A second Down for a held touch is dropped, since giving it a new id would leave the
            // old finger without an end.
            if (it != touches_.end() || !inside(p)) return;
            const int id = freeTouchId();
            touches_[touchId] = {id, p};
            out.push_back({Kind::Down, id, p, t});
            return;
        }
        case Pointer::Move:
            if (it == touches_.end()) return;
            it->second.position = p;
            out.push_back({Kind::Move, it->second.id, p, t});
            return;
        case Pointer::Up:
        case Pointer::Cancel:
            if (it == touches_.end()) return;
            out.push_back({kind == Pointer::Up ? Kind::Up : Kind::Cancel, it->second.id, p, t});
            touches_.erase(it);
            return;
    }
}

void WebInput::key(int which, bool down, const engine::PlayTargets* targets, double t,
                   std::vector<engine::InputEvent>& out) {
    if (which < 0 || which > 4) return;
    const int finger = kFirstKeyFinger + which;
    auto held = keys_.find(finger);
    if (!down) {
        if (held == keys_.end()) return;
        // Released where it was pressed, as the targets may have moved or be null by now.
        out.push_back({Kind::Up, finger, held->second, t});
        keys_.erase(held);
        return;
    }
    // Repeated Downs of a key kept held stop here, so one hold gives one press.
    if (held != keys_.end() || !targets) return;
    const std::optional<engine::Vec2> point =
        which == 4 ? targets->startPoint() : targets->columnPoint(which);
    if (!point) return;
    keys_[finger] = *point;
    out.push_back({Kind::Down, finger, *point, t});
}

void WebInput::cancelAll(double t, std::vector<engine::InputEvent>& out) {
    if (mouseHeld_) out.push_back({Kind::Cancel, kMouseFinger, lastMouse_, t});
    mouseHeld_ = false;
    // The map is ordered by the browser's identifiers, so the fingers are copied out and sorted to
    // be cancelled by engine id.
    std::vector<Finger> fingers;
    for (const auto& [key, f] : touches_) fingers.push_back(f);
    std::sort(fingers.begin(), fingers.end(),
              [](const Finger& a, const Finger& b) { return a.id < b.id; });
    for (const Finger& f : fingers) out.push_back({Kind::Cancel, f.id, f.position, t});
    touches_.clear();
    for (const auto& [finger, point] : keys_) out.push_back({Kind::Cancel, finger, point, t});
    keys_.clear();
}

}  // namespace web
