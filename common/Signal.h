#pragma once
// A signal of the game: whoever causes something emits it, whoever cares subscribes, and the one
// who emits knows none of them. Listeners are called synchronously, in the order they subscribed,
// and only while the component that subscribed lives: a listener whose component is gone is
// skipped and dropped.
//
//     events.tilePressed.subscribe(*this, [this](const TilePress& p) { Scorepuncher(); });
//     events.tilePressed.emit(press);
#include <functional>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace com::velut::tolvek {

template <class... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;

    void subscribe(engine::Component& owner, Listener listener) {
        slots_.push_back({owner.ref<engine::Component>(), std::move(listener)});
    }

    void emit(Args... args) {
        // A listener may subscribe another: it is called from the next emit on.
        const std::size_t count = slots_.size();
        bool dropped = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!slots_[i].owner) {
                dropped = true;
                continue;
            }
            // Copied: the listener may subscribe, and so move the list, while it runs.
            Listener call = slots_[i].listener;
            call(args...);
        }
        if (dropped) std::erase_if(slots_, [](const Slot& s) { return !s.owner; });
    }

    std::size_t listeners() const { return slots_.size(); }

  private:
    struct Slot {
        engine::Ref<engine::Component> owner;
        Listener listener;
    };
    std::vector<Slot> slots_;
};

}  // namespace com::velut::tolvek
