#pragma once
// What the system hands the game besides input: for now a file dropped on its window. The
// platform posts them as they arrive (the desktop from its event pump, a play script with `drop`),
// and the scene that handles them takes them; until one does they wait, in arrival order.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct PlatformEvent {
    enum class Kind { FileDropped };
    Kind kind = Kind::FileDropped;
    std::string path;  // FileDropped: the file, as the system names it
};

class PlatformEvents {
  public:
    // A drop carries at most this much path; anything longer is no file a system names.
    static constexpr std::size_t kMaxPathBytes = 4096;
    // Waiting events are capped, so a flood of drops nobody takes cannot grow without end.
    static constexpr std::size_t kMaxPending = 64;

    // False (nothing kept) for a path that is empty or too long, or when kMaxPending wait.
    bool post(PlatformEvent event) {
        if (event.path.empty() || event.path.size() > kMaxPathBytes) return false;
        if (pending_.size() >= kMaxPending) return false;
        pending_.push_back(std::move(event));
        return true;
    }
    // The waiting events of a kind, oldest first; they are no longer waiting.
    std::vector<PlatformEvent> take(PlatformEvent::Kind kind) {
        std::vector<PlatformEvent> taken, left;
        for (PlatformEvent& e : pending_) (e.kind == kind ? taken : left).push_back(std::move(e));
        pending_ = std::move(left);
        return taken;
    }
    const std::vector<PlatformEvent>& pending() const { return pending_; }

  private:
    std::vector<PlatformEvent> pending_;
};

}  // namespace engine
