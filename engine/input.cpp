/*
 * Turns the events queued since the last call into this frame's touches, pointer state and keys.
 * beginFrame swaps the queues in, replays finger events in arrival order, then builds one touch
 * per finger. fingers_ and primary_ carry over between frames.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {

void Input::beginFrame() {
    // Swapping before clearing hands over the new events and keeps both buffers' memory for reuse.
    frame_.swap(pending_);
    pending_.clear();
    frameNav_.swap(pendingNav_);
    pendingNav_.clear();
    frameKeys_.swap(pendingKeys_);
    pendingKeys_.clear();
    touches_.clear();
    pointerDown_ = pointerUp_ = false;

    std::map<int, TouchPhase> phase;
    for (auto& [id, f] : fingers_)
        if (f.down) phase[id] = TouchPhase::Stationary;

    for (const InputEvent& e : frame_) {
        Finger& f = fingers_[e.fingerId];
        switch (e.kind) {
            case InputEvent::Kind::Down:
                f.down = true;
                f.position = e.position;
                phase[e.fingerId] = TouchPhase::Began;
                if (primary_ < 0) {
                    primary_ = e.fingerId;
                    pointerDown_ = true;
                }
                break;
            case InputEvent::Kind::Move:
                f.position = e.position;
                // A move in the same frame as the press leaves Began in place, so the press still
                // shows.
                if (f.down && phase[e.fingerId] != TouchPhase::Began)
                    phase[e.fingerId] = TouchPhase::Moved;
                break;
            case InputEvent::Kind::Up:
            case InputEvent::Kind::Cancel:
                f.position = e.position;
                f.down = false;
                phase[e.fingerId] =
                    e.kind == InputEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                if (primary_ == e.fingerId) {
                    primary_ = -1;
                    pointerUp_ = true;
                }
                break;
        }
        // With no primary finger, any event moves the pointer: a hovering mouse, or the primary's
        // own release just above.
        if (e.fingerId == primary_ || primary_ < 0) pointerPosition_ = f.position;
    }

    for (auto& [id, ph] : phase) touches_.push_back({id, ph, fingers_[id].position});
    // Erased only after the loop above, where fingers_[id] would otherwise recreate a lifted
    // finger at a default position.
    std::erase_if(fingers_, [](const auto& kv) { return !kv.second.down; });
    pointerHeld_ = primary_ >= 0;
    if (primary_ >= 0) pointerPosition_ = fingers_[primary_].position;
}

bool Input::keyPressed(std::string_view name) const {
    return std::find(frameKeys_.begin(), frameKeys_.end(), name) != frameKeys_.end();
}

}  // namespace engine
