#pragma once
// The play record of one long tile; every setup of the tile makes a fresh one.
#include <cstdint>

namespace com::velut::tolvek {

struct LongNotePlayedData {
    float timeStampBeginTouch = 0;
    float timeStartPlayFirstNote = 0;
    float timeStampOfFirstNote = 0;
    int32_t noteDataPlayedIndex = -1;  // -1: no note played yet
    bool touchRelease = false;
    bool isScored = false;
};

}  // namespace com::velut::tolvek
