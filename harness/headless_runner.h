#pragma once
// The runner of tests, tools and `tolvek --headless`: the headless backend (engine/headless.h)
// whose platform has advert networks of our own (fakes/ad_networks_inprocess.h), seeded by the
// run's seed, so that the game's adverts load, show and pay as on the desktop.
#include <cstdint>

#include "engine/headless.h"

namespace engine {

class HeadlessRunner : public HeadlessBackend {
  public:
    explicit HeadlessRunner(HeadlessOptions options = {});

  private:
    HeadlessRunner(std::uint64_t adsSeed, HeadlessOptions&& options);
};

}  // namespace engine
