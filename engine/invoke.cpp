/*
 * Keeps delayed calls in a flat list and runs those that have come due. Cancelling only marks an
 * entry; run does the erasing at its end, after the called operations have had their chance to add
 * or cancel entries.
 */
#include "engine/invoke.h"

#include <algorithm>

#include "engine/object.h"

namespace engine {

void InvokeScheduler::add(Component& target, std::string_view operation, double due,
                          double repeatRate, std::int64_t frame) {
    entries_.push_back({target.ref<Component>(), std::string(operation), due, repeatRate, frame,
                        nextOrder_++, false});
}

void InvokeScheduler::cancel(const Component& target, std::string_view operation) {
    for (auto& e : entries_)
        if (e.target.refersTo(&target) && e.operation == operation) e.cancelled = true;
}

void InvokeScheduler::cancelAll(const Component& target) {
    for (auto& e : entries_)
        if (e.target.refersTo(&target)) e.cancelled = true;
}

bool InvokeScheduler::isInvoking(const Component& target, std::string_view operation) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.cancelled && e.target.refersTo(&target) && e.operation == operation;
    });
}

void InvokeScheduler::run(double now, std::int64_t frame) {
    constexpr double kEpsilon = 1e-9;  // summed frame times must not miss a due time by rounding
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // An entry added during this frame has e.frame equal to frame and is left for a later run.
        if (!e.cancelled && e.frame < frame && e.due <= now + kEpsilon) due.push_back(i);
    }
    // Equal due times fall back to the order of adding.
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return entries_[a].due != entries_[b].due ? entries_[a].due < entries_[b].due
                                                  : entries_[a].order < entries_[b].order;
    });
    // Walk by order number: an operation may add or cancel calls while we walk, and a call
    // cancelled by an earlier one in this pass does not run.
    std::vector<std::uint64_t> orders;
    for (std::size_t i : due) orders.push_back(entries_[i].order);
    for (std::uint64_t order : orders) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.order == order; });
        if (it == entries_.end() || it->cancelled) continue;
        // Copied out because the operation may add entries and so reallocate the vector, leaving
        // the iterator dangling.
        Ref<Component> target = it->target;
        std::string operation = it->operation;
        // Repeats count from the due time, not from now, so they do not drift. Each runs at most
        // once per pass: due 1.0 at rate 0.5 with now 2.2 runs once, moves to 1.5 and runs again
        // in the next pass.
        if (it->repeatRate > 0)
            it->due += it->repeatRate;
        else
            it->cancelled = true;
        if (Component* t = target.get(); t && !t->destroyed()) t->callOperation(operation);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled || !e.target; });
}

}  // namespace engine
