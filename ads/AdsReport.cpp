#include "ads/AdsReport.h"

#include "ads/AdsManager.h"
#include "engine/engine.h"

namespace com::velut::tolvek {

void addAdsReport(engine::Report& report) {
    report.add("ads", [](engine::Engine& engine, nlohmann::json& r) {
        // Found, not made: a report must not create the service it describes.
        const auto* ads = engine.findObjectOfType<AdsManager>(true);
        r["advertCalls"] = ads ? ads->calls : std::vector<std::string>{};
    });
}

}  // namespace com::velut::tolvek
