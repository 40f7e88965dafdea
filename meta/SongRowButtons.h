#pragma once
// Lays out a song row's play button beside the unlock buttons that are still shown, so that no
// control of the row lies over another: after a purchase with gems the advert button stays until
// the list is built again, and the play button then takes the gems button's place.
#include "engine/engine.h"

namespace com::velut::tolvek {

class SongRowButtons : public engine::Component {
  public:
    engine::Ref<engine::GameObject> play;  // its child 0 is its caption
    engine::Ref<engine::GameObject> gems;  // the slot the play button takes beside the advert
    engine::Ref<engine::GameObject> advert;

    void lateUpdate() override;

  private:
    // The play button's own place and caption size, as the row was built.
    bool measured_ = false;
    engine::Vec3 wideAt_;
    engine::Vec2 wideSize_;
    float wideFont_ = 0;
};

}  // namespace com::velut::tolvek
