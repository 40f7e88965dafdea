#pragma once
// The headless report's "gift" fragment (ready, panelShown, amount, coinsFlying) and its
// "notifications" fragment (each pending scheduled notification: delay, title, message).
#include "engine/report.h"

namespace com::velut::tolvek {

void addGiftReport(engine::Report& report);
void addNotificationsReport(engine::Report& report);

}  // namespace com::velut::tolvek
