/*
 * Steps coroutines by polling: start runs a routine up to its first wait and files it in tasks_,
 * and resume compares each stored wait with the clocks and frame number it is handed. Stopping
 * only flags a task, so indexes stay valid while a pass is walking the vector. The erase that ends
 * resume then drops the flagged tasks.
 */
#include "engine/routine_scheduler.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

namespace detail {
double scaledNow() {
    return Engine::current().time().time;
}
double realNow() {
    return Engine::current().realtimeSinceStartup();
}
std::int64_t frameNow() {
    return Engine::current().time().frameCount;
}
}  // namespace detail

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    auto h = routine.handle();
    // resume() continues state->current rather than the task's own handle, so it must be set
    // before the first step runs.
    h.promise().state->current = h;
    h.resume();
    if (routine.done()) return {};
    Task t;
    t.id = nextId_++;
    t.owner = owner.ref<Component>();
    t.routine = std::move(routine);
    t.running = std::make_shared<const bool>(true);
    RoutineHandle handle{t.id, t.running};
    tasks_.push_back(std::move(t));
    return handle;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& t : tasks_)
        if (t.id == handle.id) t.end();
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& t : tasks_)
        if (t.owner.refersTo(&owner)) t.end();
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [&](const Task& t) { return t.id == handle.id && !t.stopped; });
}

void RoutineScheduler::resume(double scaledNow, double realNow, std::int64_t frame) {
    constexpr double kEpsilon = 1e-9;
    // Routines started while we walk are appended; they already ran their first step.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tasks_[i].stopped) continue;
        Component* owner = tasks_[i].owner.get();
        if (!owner || owner->destroyed()) {
            tasks_[i].end();
            continue;
        }
        auto& state = *tasks_[i].routine.handle().promise().state;
        const RoutineWait& w = state.wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
                ready = true;
                break;
            case RoutineWait::Kind::Frame:
                ready = frame > w.frame;
                break;
            case RoutineWait::Kind::Scaled:
                // The epsilon forgives rounding in the clock. The frame test holds back a wait
                // that is already due: with until 2.0 and w.frame 10, time 2.0 in frame 10 is not
                // ready, but frame 11 is.
                ready = scaledNow + kEpsilon >= w.until && frame > w.frame;
                break;
            case RoutineWait::Kind::Realtime:
                ready = realNow + kEpsilon >= w.until && frame > w.frame;
                break;
        }
        if (!ready) continue;
        // Cleared before the step, because the step may store its next wait here and clearing
        // afterwards would lose it.
        state.wait = {};
        auto current = state.current;
        current.resume();  // may start or stop routines; tasks_ may grow, so index again below
        if (tasks_[i].routine.done()) tasks_[i].end();
    }
    std::erase_if(tasks_, [](const Task& t) { return t.stopped; });
}

}  // namespace engine
