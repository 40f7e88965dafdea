/*
 * Keeps no state: the handlers call straight through AdsManager::Instance(), which must be
 * non-null by then.
 */
#include "meta/storepan.h"

#include "ads/AdsManager.h"

namespace com::velut::tolvek {

void storepan::start() {
    AdsManager::Instance()->ShowFirstBanner();
}

void storepan::shopback() {
    AdsManager::Instance()->HideFirstBanner();
}

void storepan::DiamondsReward(int) {
    AdsManager::Instance()->ShowRewardedVideoForDiamonds();
}

}  // namespace com::velut::tolvek
