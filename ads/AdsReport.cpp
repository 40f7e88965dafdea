#include "ads/AdsReport.h"

#include "ads/AdsManager.h"
#include "ads/HouseAdvert.h"
#include "engine/ad_networks.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

namespace {

bool shown(const engine::Ref<engine::GameObject>& o) {
    const engine::GameObject* g = o.get();
    return g && g->activeInHierarchy();
}

}  // namespace

void addAdsReport(engine::Report& report) {
    report.add("ads", [](engine::Engine& engine, nlohmann::json& r) {
        // Found, not made: a report must not create the service it describes.
        const auto* ads = engine.findObjectOfType<AdsManager>(true);
        r["advertCalls"] = ads ? ads->calls : std::vector<std::string>{};
        nlohmann::json& a = r["ads"];
        a = nlohmann::json::object();
        if (const auto* networks = engine.platform().inProcessAdNetworks()) {
            const auto state = networks->state();
            a["firstLoaded"] = state.firstLoaded;
            a["secondLoaded"] = state.secondLoaded;
            a["bannerShown"] = state.bannerShown;
            a["advertShowing"] = state.advertShowing;
        }
        // What the player sees: the house advert is up from the frame the network hands it over.
        if (const auto* advert = engine.findObjectOfType<HouseAdvert>(true)) {
            a["advertShowing"] = advert->showing();
            // Up once the advert has run out; on a rewarded advert its press pays.
            a["advertCloseShown"] = advert->showing() && shown(advert->close);
        }
        if (!ads) return;
        a["isRewardedReady"] = ads->isRewardedReady;
        a["isInterstitialReady"] = ads->isInterstitialReady;
        a["rewardNo"] = ads->rewardNo;
        a["reward_ready"] = ads->reward_ready;
        nlohmann::json& messages = a["messages"];
        messages = nlohmann::json::array();
        const std::pair<const char*, const engine::Ref<engine::GameObject>*> all[] = {
            {"noNet", &ads->noNet},
            {"noAd", &ads->noAd},
            {"nec", &ads->nec},
            {"loadingAd", &ads->loadingAd}};
        for (const auto& [name, object] : all)
            if (shown(*object)) messages.push_back(name);
        a["log"] = ads->log;
    });
}

}  // namespace com::velut::tolvek
