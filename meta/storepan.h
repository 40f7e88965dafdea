#pragma once
// The shop panel: shows the banner advert when it first opens and hides it on the way back; its
// offer is gems for a rewarded advert.
#include "engine/engine.h"

namespace com::velut::tolvek {

class storepan : public engine::Component {
  public:
    void start() override;

    void shopback();
    void DiamondsReward(int rewarded_int);  // the argument is not used

    ENGINE_OPERATIONS(storepan, engine::Component, {"shopback", &storepan::shopback},
                      {"DiamondsReward", &storepan::DiamondsReward})
};

}  // namespace com::velut::tolvek
