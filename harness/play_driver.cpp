/*
 * Turns script lines, drags under way and the autoplayer's plan into events on the engine's input
 * queue, once before each frame. beforeFrame sets the order: due releases, drags, script actions
 * whose time has come, then the autoplayer. Everything a script line can do goes through run,
 * which perform also calls for an action from outside the script. Presses and releases keep
 * fingers_ in step with what was queued, so a finger can be lifted by number alone. Lines that
 * change the clock, networks or focus also raise counters that a recorder can compare.
 */
#include "harness/play_driver.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/platform_fake.h"
#include "engine/play_targets.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "fakes/ad_networks_inprocess.h"

namespace engine {

PlayDriver::PlayDriver(Engine& engine, PlayScript script, bool autoplay)
    : engine_(engine), script_(std::move(script)) {
    autoplayer_.setEnabled(autoplay);
}

namespace {
// The actions of second 0 that hold before the scene opens: what it reads as it starts.
bool opening(const ScriptAction& a) {
    using Kind = ScriptAction::Kind;
    // Only settings that can be read while the scene is built count as opening ones; a press at
    // second 0 waits for the first frame.
    return a.at <= 0 && (a.kind == Kind::Set || a.kind == Kind::Ads || a.kind == Kind::Net);
}
}  // namespace

void PlayDriver::applyOpeningSettings() {
    for (const ScriptAction& a : script_.actions)
        if (opening(a)) run(a);
    // Tells beforeFrame to pass over these actions. If this method is not called, they run with
    // the first frame instead.
    openingApplied_ = true;
}

void PlayDriver::beforeFrame(double now) {
    const std::int64_t frame = engine_.frameCount();
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Due releases go first, so a finger tapped in two frames running goes up before it comes
        // down again.
        if (frame < it->dueFrame) {
            ++it;
            continue;
        }
        // Copied because erase destroys the entry that the release still needs.
        const Pending p = *it;
        it = pending_.erase(it);
        release(p.finger, p.point);
    }
    // Set before any action runs, because a drag begun below takes it as its start time.
    now_ = now;
    for (auto it = drags_.begin(); it != drags_.end();) {
        // The share of the drag's time that has passed: a 2 s drag begun at 10 is at 0.25, a
        // quarter of its line, when now is 10.5. The cap at 1 makes a late frame end exactly on
        // the target.
        const double t = std::min(1.0, (now - it->start) / it->seconds);
        const Vec2 p = it->from + (it->to - it->from) * static_cast<float>(t);
        if (t < 1) {
            fingers_[it->finger] = p;
            engine_.input().queue(
                {InputEvent::Kind::Move, it->finger, p, engine_.realtimeSinceStartup()});
            ++it;
        } else {
            // The last move puts the finger on the target before it is lifted there.
            engine_.input().queue(
                {InputEvent::Kind::Move, it->finger, p, engine_.realtimeSinceStartup()});
            release(it->finger, p);
            it = drags_.erase(it);
        }
    }
    // Stops at the first action not yet due, so the actions must be in order of time. The small
    // margin lets an action run on its frame when rounding in summed frame times leaves now a hair
    // short.
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now + 1e-9) {
        const ScriptAction& a = script_.actions[next_++];
        if (opening(a) && openingApplied_) continue;
        run(a);
    }
    // The buffer is kept between frames to reuse its memory, and emptied so that no event of the
    // last frame is queued again.
    planned_.clear();
    autoplayer_.plan(engine_.playTargets(), engine_.time().timeScale > 0,
                     engine_.realtimeSinceStartup(), planned_);
    for (const InputEvent& e : planned_) engine_.input().queue(e);
}

Vec2 PlayDriver::fromScript(Vec2 topLeft) const {
    // Flips y for the engine's bottom-left origin: on a screen 720 high, script y 20 becomes 700.
    return {topLeft.x, static_cast<float>(engine_.screenHeight()) - topLeft.y};
}

void PlayDriver::problem(const ScriptAction& a, std::string_view what) const {
    logWarning("script line " + std::to_string(a.line) + ": " + std::string(what) +
               "; nothing pressed");
}

void PlayDriver::press(int finger, Vec2 point) {
    fingers_[finger] = point;
    engine_.input().queue({InputEvent::Kind::Down, finger, point, engine_.realtimeSinceStartup()});
}

void PlayDriver::release(int finger, Vec2 point) {
    fingers_.erase(finger);
    engine_.input().queue({InputEvent::Kind::Up, finger, point, engine_.realtimeSinceStartup()});
}

void PlayDriver::releaseNextFrame(int finger, Vec2 point) {
    // A press made while the frame count is 10 is due at 11, so the game runs one frame with the
    // finger down.
    pending_.push_back({finger, point, engine_.frameCount() + 1});
}

void PlayDriver::snapshot(const std::string& label) {
    nlohmann::json shot = snapshotSource_ ? snapshotSource_() : nlohmann::json::object();
    // A report may carry the snapshots taken so far; left in, each new snapshot would hold copies
    // of all the earlier ones.
    shot.erase("snapshots");
    shot["label"] = label;
    snapshots_.push_back(std::move(shot));
}

void PlayDriver::run(const ScriptAction& a) {
    using Kind = ScriptAction::Kind;
    // Null when there is no board to play, which the tile cases report as nothing to press.
    const PlayTargets* targets = engine_.playTargets();
    switch (a.kind) {
        case Kind::Press:
            press(a.finger, fromScript(a.point));
            break;
        case Kind::Move: {
            const Vec2 p = fromScript(a.point);
            // Only a finger that is down has its place updated. The move is queued either way, but
            // it does not make the finger count as down.
            if (auto it = fingers_.find(a.finger); it != fingers_.end()) it->second = p;
            engine_.input().queue(
                {InputEvent::Kind::Move, a.finger, p, engine_.realtimeSinceStartup()});
            break;
        }
        case Kind::Release:
            release(a.finger, fromScript(a.point));
            break;
        case Kind::ReleaseFinger:
            // The line names no point, so the finger goes up where it was last put; one that is
            // not down queues nothing.
            if (auto it = fingers_.find(a.finger); it != fingers_.end())
                release(a.finger, it->second);
            else
                logWarning("script line " + std::to_string(a.line) + ": finger " +
                           std::to_string(a.finger) + " is not down");
            break;
        case Kind::TapStart: {
            const std::optional<Vec2> p = targets ? targets->startPoint() : std::nullopt;
            if (!p) {
                problem(a, "no start tile is shown");
                break;
            }
            press(a.finger, *p);
            releaseNextFrame(a.finger, *p);
            break;
        }
        case Kind::TapTile:
        case Kind::HoldTile: {
            const std::optional<Vec2> p =
                targets ? targets->tilePoint(a.pass, a.index) : std::nullopt;
            if (!p) {
                problem(a, "tile " + std::to_string(a.index) + " of pass " +
                               std::to_string(a.pass) + " is not on the board to be pressed");
                break;
            }
            press(a.finger, *p);
            // A held tile gets no release here: the finger stays down until a later action lifts
            // it.
            if (a.kind == Kind::TapTile) releaseNextFrame(a.finger, *p);
            break;
        }
        case Kind::Click: {
            const std::optional<Vec2> p = controlPoint(engine_, a.name, a.argument);
            if (!p) {
                problem(a, "no shown control calls \"" + escapeControls(a.name) +
                               "\" and no shown object has that name");
                break;
            }
            // Clicks take turns through a range of fingers above the script's own and below the
            // autoplayer's. Each click is lifted only a frame later, so several in one frame need
            // different fingers.
            const int finger = kFirstClickFinger + nextClick_++ % kClickFingers;
            press(finger, *p);
            releaseNextFrame(finger, *p);
            break;
        }
        case Kind::Miss:
            autoplayer_.miss(a.pass, a.index);
            break;
        case Kind::Autoplay:
            autoplayer_.setEnabled(a.on);
            break;
        case Kind::Set:
            engine_.store().set(a.name, a.value);
            break;
        case Kind::Snapshot:
            snapshot(a.name);
            break;
        case Kind::Clock: {
            // Only the fake clock can be moved; a run on another clock logs the line and goes on.
            auto* clock = dynamic_cast<FakeWallClock*>(&engine_.platform().clock());
            if (!clock) {
                problem(a, "this run's wall clock is the system's; it cannot be moved");
                break;
            }
            clock->advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(a.seconds)));
            ++clockJumps_;
            break;
        }
        case Kind::Ads: {
            ads::FakeAdNetworks* networks = ads::fakeAdNetworks(engine_.platform());
            if (!networks) {
                problem(a, "this run's advert networks are real ones; they cannot be set");
                break;
            }
            // "on" and "off" edit a copy of the settings and write it back, leaving the other
            // network as it was. Any other name is taken as an outcome to force.
            if (a.name == "off" || a.name == "on") {
                ads::AdsSettings s = networks->settings();
                (a.network == 1 ? s.first : s.second).on = a.name == "on";
                networks->setSettings(s);
            } else {
                networks->force(a.network, *ads::parseForcedOutcome(a.name));
            }
            // Counted only when a change was made: a line refused above leaves through its break.
            ++networkChanges_;
            break;
        }
        case Kind::Net: {
            auto* platform = dynamic_cast<RecordingPlatform*>(&engine_.platform());
            if (!platform) {
                problem(a, "this run's internet is the device's; it cannot be switched");
                break;
            }
            platform->setInternetReachable(a.on);
            ++networkChanges_;
            break;
        }
        case Kind::Focus:
            engine_.setFocus(a.on);
            focused_ = a.on;
            ++focusChanges_;
            break;
        case Kind::FrameTime:
            // Only stored here; whoever runs the frames reads it through frameTime().
            frameTime_ = a.seconds;
            break;
        case Kind::Wheel: {
            NavEvent e{NavEvent::Kind::Wheel};
            e.wheel = a.notches;
            e.position = fromScript(a.point);
            e.timestamp = engine_.realtimeSinceStartup();
            engine_.input().queue(e);
            break;
        }
        case Kind::Drag: {
            const Vec2 from = fromScript(a.point);
            press(a.finger, from);
            // A finger follows one drag at a time: without this the older drag would go on pulling
            // it and would lift it at its own end.
            std::erase_if(drags_, [&](const Drag& d) { return d.finger == a.finger; });
            // Starts at this frame's time, and the first move comes in the next frame, as the
            // drags were advanced before the script actions.
            drags_.push_back({a.finger, from, fromScript(a.to), now_, a.seconds});
            break;
        }
        case Kind::Key: {
            // A key given by name goes to the key queue; one without a name is sent as a
            // navigation event with its code.
            if (!a.name.empty()) {
                engine_.input().queueKey(a.name);
                break;
            }
            NavEvent e{NavEvent::Kind::Key, a.key};
            e.timestamp = engine_.realtimeSinceStartup();
            engine_.input().queue(e);
            break;
        }
        case Kind::Drop:
            if (!engine_.platform().events().post({PlatformEvent::Kind::FileDropped, a.name}))
                problem(a, "the drop is not kept (too many drops wait for the game)");
            break;
    }
}

}  // namespace engine
