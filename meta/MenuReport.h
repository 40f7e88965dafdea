#pragma once
// The menu's fields of the headless report, from the components that are loaded:
//   "menu": the texts the menu shows - "lives" (the lives box, which shows the lives timer's
//           countdown at 0 lives; "livesTimer" is the same text), "gems", "stars", "crowns" -
//           and "soundOn", "vibrationOn": whether the On button of each setting is shown;
//           "menuShown", "quitShown", "noMoreLivesShown", "noInternetShown", "shopShown": which
//           of the menu's panels are shown;
//   "musicPlaying": whether the music owner's BG source is playing.
#include "engine/report.h"

namespace com::velut::tolvek {

void addMenuReport(engine::Report& report);
void addMusicReport(engine::Report& report);

}  // namespace com::velut::tolvek
