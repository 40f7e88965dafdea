#pragma once
// The advert service as part of a scene. Every scene that starts the networks calls buildAdverts:
// the first builds the service (kept across loads from then on) on an overlay drawn over every
// scene, with its message panel and the house advert the in-process networks show; each places
// an AdsInitializer with the scene's advert ids.
#include "ads/AdsManager.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

// The scene's advert ids, in the forms the networks issue. They are opaque texts: the game only
// hands them to the networks.
inline constexpr const char* kBannerUnitId = "ca-app-pub-4829105736214850/3071946825";
inline constexpr const char* kInterstitialUnitId = "ca-app-pub-4829105736214850/8153620947";
inline constexpr const char* kRewardedUnitId = "ca-app-pub-4829105736214850/5904217368";
inline constexpr const char* kSecondGameId = "5173906";
inline constexpr bool kSecondTestMode = true;

// Where the service's messages stand, as the height of their centre on the 1080 x 1920 screen:
// every buildAdverts puts them in the middle; a scene whose panels fill the middle (the run's
// results and revive offer) puts them low, over the banner's strip.
inline constexpr float kAdvertMessagesMiddle = 420;
inline constexpr float kAdvertMessagesLow = -870;
void placeAdvertMessages(float y);

// The service, built only when none lives yet (the handle then reads as the living one), and an
// AdsInitializer of this scene.
engine::Ref<AdsManager> buildAdverts(engine::Engine& engine);

}  // namespace com::velut::tolvek
