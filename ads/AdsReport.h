#pragma once
// The advert service's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "advertCalls": every entry point of the advert service called so far, in order.
void addAdsReport(engine::Report& report);

}  // namespace com::velut::tolvek
