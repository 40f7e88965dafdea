#pragma once
// The advert service's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "ads": what each in-process network holds ("firstLoaded", "secondLoaded"), the service's
// readiness flags and reward routing ("isRewardedReady", "isInterstitialReady", "rewardNo",
// "reward_ready"), "bannerShown", "advertShowing", the messages shown ("messages": noNet,
// noAd, nec, loadingAd), "log" (the service's log lines in order) and "advertCalls" (every
// entry point the game called, in order).
void addAdsReport(engine::Report& report);

}  // namespace com::velut::tolvek
