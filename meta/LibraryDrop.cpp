/*
 * Turns MIDI files dropped on the window into library songs and tells the player how each one
 * fared. update() waits for platform events, importDrops() takes the drops and gathers one line of
 * text for each, and the result is shown at once if no song was added. If one was, the menu scene
 * is loaded again so that its list includes it. The text crosses that load in the static carried_,
 * which the new instance shows and clears in its first update.
 */
#include "meta/LibraryDrop.h"

#include <vector>

#include "common/SceneIndex.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "meta/Mosueover.h"
#include "song/FileUtilities.h"
#include "song/PlayerLibrary.h"

namespace com::velut::tolvek {

namespace {

// Compares the ending without regard to ASCII case: "Tune.MID" gives ".mid" and passes. A name
// without a dot is refused.
bool isMidiName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".mid" || ext == ".midi";
}

std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void LibraryDrop::update() {
    if (first_) {
        first_ = false;
        if (!carried_.empty()) {
            // The menu was built again for the songs just added: show them, and what was added.
            if (Mosueover* list = Mosueover::instance.get()) list->Buttonclick(kMineTab);
            show(carried_);
            carried_.clear();
        }
    }
    // A hideAt_ of 0 means that no hiding is due, so Close() runs once for each message and not on
    // every later frame.
    if (!shown_.empty() && hideAt_ > 0 && engine().realtimeSinceStartup() >= hideAt_) Close();
    if (engine().platform().events().pending().empty()) return;
    bool added = false;
    const std::string said = importDrops(added);
    // Events of other kinds may be pending too; with no dropped file among them there is nothing
    // to say.
    if (said.empty()) return;
    // One added song is enough for the reload, and the text carried over still includes the lines
    // of files refused in the same batch.
    if (added) {
        carried_ = said;
        engine().loadScene(scenes::kMenuScene);
    } else {
        show(said);
    }
}

std::string LibraryDrop::importDrops(bool& added) {
    // Taking the events removes them from the queue, so a refused file is reported once and not
    // tried again next frame.
    const std::vector<engine::PlatformEvent> drops =
        engine().platform().events().take(engine::PlatformEvent::Kind::FileDropped);
    std::string said;
    auto say = [&](const std::string& line) {
        engine::logInfo("dropped file: " + line);
        if (!said.empty()) said += '\n';
        said += line;
    };
    const std::string& data = FileUtilities::GetWritableDataFolder();
    for (const engine::PlatformEvent& drop : drops) {
        const std::string name = fileName(drop.path);
        if (!isMidiName(drop.path)) {
            say(name + " was not added: only MIDI files (.mid, .midi) become songs");
            continue;
        }
        if (data.empty()) {
            say(name +
                " was not added: this game keeps no data folder (start it with "
                "--data-dir, or with a home folder)");
            continue;
        }
        std::string problem;
        const auto result =
            addToLibrary(data, drop.path, {}, shippedSongKeys(engine().resources()), &problem);
        if (!result) {
            // The reason names the file by its whole path; the message names it once, shortly.
            if (problem.starts_with(drop.path)) {
                // "/tmp/a.mid: no notes" becomes "no notes", and "/tmp/a.mid is empty" becomes "it
                // is empty".
                problem = problem.substr(drop.path.size());
                problem = problem.starts_with(": ") ? problem.substr(2) : "it" + problem;
            }
            say(name + " was not added: " + problem);
            continue;
        }
        added = true;
        say("Added \"" + result->song.title + "\" to your songs, under Mine");
    }
    return said;
}

void LibraryDrop::show(const std::string& said) {
    shown_ = said;
    hideAt_ = engine().realtimeSinceStartup() + kShownSeconds;
    if (engine::Text* t = text.get()) t->text = said;
    if (engine::GameObject* m = message.get()) m->setActive(true);
}

// Leaves shown_ as it is, so shownText() still answers after the card is gone.
void LibraryDrop::Close() {
    hideAt_ = 0;
    if (engine::GameObject* m = message.get()) m->setActive(false);
}

}  // namespace com::velut::tolvek
