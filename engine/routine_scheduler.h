#pragma once
// Runs timed routines: each belongs to a component and is resumed once per frame when its wait is
// over. A stopped routine is never resumed again and its handle reads as none at once; its
// coroutine frames are freed at the end of the next resume pass (a routine may stop itself).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class RoutineScheduler {
  public:
    // Runs the routine up to its first wait; keeps it only if it did not finish.
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& owner);
    bool running(RoutineHandle handle) const;
    // Resumes every routine whose wait is over.
    void resume(double scaledNow, double realNow, std::int64_t frame);
    std::size_t size() const { return tasks_.size(); }
    void clear() { tasks_.clear(); }

  private:
    struct Task {
        std::uint64_t id = 0;
        Ref<Component> owner;
        Routine routine;
        std::shared_ptr<const bool> running;  // handles read as none once it is let go
        bool stopped = false;
        void end() {
            stopped = true;
            running.reset();
        }
    };
    std::vector<Task> tasks_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
