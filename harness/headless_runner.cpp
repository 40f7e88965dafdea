/*
 * Feeds the run's seed, or a default one, to the fake advert networks it installs on the headless
 * backend's platform.
 */
#include "harness/headless_runner.h"

#include "fakes/ad_networks_inprocess.h"

namespace engine {

HeadlessRunner::HeadlessRunner(HeadlessOptions options)
    : HeadlessRunner(options.seed.value_or(ads::kDefaultAdsSeed), std::move(options)) {}

HeadlessRunner::HeadlessRunner(std::uint64_t adsSeed, HeadlessOptions&& options)
    : HeadlessBackend(std::move(options)) {
    // Runs in the constructor body because platform() belongs to the base, which must be built
    // first.
    ads::installFakeAdNetworks(platform(), {}, adsSeed);
}

}  // namespace engine
