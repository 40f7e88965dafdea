/*
 * Copies the scene's ids into the advert service on waking, only while the shared flag is set;
 * start has the service initialize and load every time.
 */
#include "ads/AdsInitializer.h"

#include "ads/AdsManager.h"
#include "engine/time.h"

namespace com::velut::tolvek {

void AdsInitializer::awake() {
    engine::Time::setTimeScale(1);
    if (!initializeOnce) return;
    initializeOnce = false;
    AdsManager::Instance()->SetIds(BannerId, InterstitialId, firstRewardedVideo, second_id,
                                   secondTestMode);
}

void AdsInitializer::start() {
    AdsManager::Instance()->InitializeSDKandLoadAds();
}

}  // namespace com::velut::tolvek
