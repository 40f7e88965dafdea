#pragma once
// `tolvek --headless --monkey N`: N random steps of engine::Monkey from the start-up screen (or
// --scene), with the game's rules (scenes/GameInvariants.h) checked after every frame and every
// store write. The first rule broken stops the run: it prints the seed, the step and a script that
// replays the run up to there.
#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "engine/store.h"

namespace app {

// Whether a frame of simulation may take at most this long (ms) unless --frame-limit-ms says
// otherwise: 50 in an optimised build; sanitizers and debug builds time nothing.
double defaultFrameLimitMs();

// This thread's processor time in milliseconds: what a frame of simulation costs, whatever else
// the machine is busy with (a wall clock would count the other processes' turns too).
double threadCpuMs();

// `store`: the player's store for --data-dir, else none (a fresh store in memory). Exit 0 when
// every rule held, 1 when one broke.
int runMonkey(const CommandLine& options, const std::filesystem::path& assets,
              std::unique_ptr<engine::KeyValueStore> store);

}  // namespace app
