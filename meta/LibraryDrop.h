#pragma once
// A MIDI file dropped on the window joins the player's library as `tolvek-import --add` adds one;
// a message says what was added or why not. Added songs show at once: the menu is built again
// with the "Mine" tab open and the message over it. Drops wait for the menu while another scene
// is open (the board is never interrupted).
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class LibraryDrop : public engine::Component {
  public:
    static constexpr double kShownSeconds = 6;
    static constexpr int kMineTab = 5;

    engine::Ref<engine::GameObject> message;  // the card; child 0 its text
    engine::Ref<engine::Text> text;

    void update() override;
    void Close();

    ENGINE_OPERATIONS(LibraryDrop, engine::Component, {"Close", &LibraryDrop::Close})

    // What the last drops came to, as the message shows it (empty before any).
    const std::string& shownText() const { return shown_; }

  private:
    // Imports each dropped file; the message for them all.
    std::string importDrops(bool& added);
    void show(const std::string& text);

    // Carried across the menu's rebuild after a song was added.
    static inline std::string carried_;
    bool first_ = true;
    std::string shown_;
    double hideAt_ = 0;
};

}  // namespace com::velut::tolvek
