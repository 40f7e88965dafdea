#pragma once
// Delayed calls of named operations, counted in scaled time: at time scale 0 nothing comes due.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Component;

class InvokeScheduler {
  public:
    void add(Component& target, std::string_view operation, double due, double repeatRate,
             std::int64_t frame);
    void cancel(const Component& target, std::string_view operation);
    void cancelAll(const Component& target);
    bool isInvoking(const Component& target, std::string_view operation) const;
    // Runs every call that is due at scaled time `now`, in due order. Calls made during this
    // frame wait for the next frame even when their delay is zero.
    void run(double now, std::int64_t frame);
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Ref<Component> target;
        std::string operation;
        double due = 0;
        double repeatRate = 0;  // 0: once
        std::int64_t frame = 0;
        std::uint64_t order = 0;
        bool cancelled = false;
    };
    std::vector<Entry> entries_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
