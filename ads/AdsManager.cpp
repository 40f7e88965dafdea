#include "ads/AdsManager.h"

namespace com::velut::tolvek {

void AdsManager::HideFirstBanner() {}
void AdsManager::ShowFirstBanner() {}
void AdsManager::ShowPriorityInterstitial() {}
void AdsManager::ShowRewardedVideoForRevive() {}
void AdsManager::ShowRewardedVideoForDoubleDiamonds() {}

}  // namespace com::velut::tolvek
