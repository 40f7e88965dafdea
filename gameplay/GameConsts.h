#pragma once
// Switches of the whole game that the tiles read (autoplay).

namespace com::velut::tolvek {

class GameConsts {
  public:
    // Auto-play, read by the tiles like listen mode; nothing in the game sets it.
    static inline bool isPlayAuto = false;
};

}  // namespace com::velut::tolvek
