#pragma once
// Where a run stands: the song, then its three endless stages, then every stage played (the final
// stage's last tile has come down to the camera).
#include <cstdint>

namespace com::velut::tolvek {

enum class RunStage : std::uint8_t { Song, Endless1, Endless2, Endless3, Ended };

// The endless stage whose tiles are placed now (0: the song); the ended run is still the third.
constexpr int passOf(RunStage s) {
    switch (s) {
        case RunStage::Song:
            return 0;
        case RunStage::Endless1:
            return 1;
        case RunStage::Endless2:
            return 2;
        case RunStage::Endless3:
        case RunStage::Ended:
            return 3;
    }
    return 0;
}

constexpr bool isEndless(RunStage s) {
    return s != RunStage::Song;
}

// The last stage: its last tile ends the run with the final celebration instead of announcing
// another stage.
constexpr bool isFinal(RunStage s) {
    return s == RunStage::Endless3 || s == RunStage::Ended;
}

}  // namespace com::velut::tolvek
