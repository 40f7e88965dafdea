#pragma once
// Placed in a scene that starts the advert networks: hands the scene's advert ids to the service
// once, and starts the networks and their loads each time its scene starts.
#include <string>

#include "engine/engine.h"

namespace com::velut::tolvek {

class AdsInitializer : public engine::Component {
  public:
    // The ids are opaque texts in the forms the networks issue; the game only passes them on.
    std::string BannerId;
    std::string InterstitialId;
    std::string firstRewardedVideo;
    std::string second_id;
    bool secondTestMode = true;
    // True until the ids have been copied once in this run of the game.
    static inline bool initializeOnce = true;

    void awake() override;
    void start() override;
};

}  // namespace com::velut::tolvek
