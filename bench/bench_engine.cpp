// Cost of one engine frame with many idle components: the floor every scene pays.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

struct Idle : engine::Component {
    int ticks = 0;
    void update() override { ++ticks; }
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
    engine::Engine e;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; i += 10) {
        engine::GameObject& parent = e.createObject("parent");
        for (int j = 0; j < 10 && i + j < count; ++j)
            e.createObject("idle", &parent).addComponent<Idle>();
    }
    e.step(1.0 / 60);  // start() for everyone
    for (auto _ : state) e.step(1.0 / 60);
    state.counters["components"] = count;
    state.SetLabel("one frame, each component's update() counting");
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
