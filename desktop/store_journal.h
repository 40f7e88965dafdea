#pragma once
// The store journal of a headless run (--store-journal FILE), which the kill driver reads after it
// has killed the game. One line for each of:
//
//   W <key> <value>   before a write reaches the store (key and value as JSON)
//   D                 after it has
//   B <count>         before a batch: its count W lines follow, then its count D lines once the
//                     store has the batch; the store holds all of a batch or none of it
//   S <scene>         a scene opened (also a scene opened again)
//   P <phase>         a moment the driver waits for, seen from outside the game's components:
//                       play     the board's run started (the board began to move)
//                       revive   the revive offer came up
//                       results  the results came up
//                       gift     a claimed gift's coins fly; its gems are counted up next
//                       advert   a rewarded advert has run out: its close control pays
//
// Each line is one write(2) to a descriptor opened with O_APPEND and nothing buffered in between,
// so a process killed with SIGKILL leaves every line it wrote.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/store.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace desktop {

class StoreJournal {
  public:
    // Opens the file to append to, creating it; none, with *error set, when it cannot be.
    static std::unique_ptr<StoreJournal> open(const std::filesystem::path& file,
                                              std::string* error);
    ~StoreJournal();
    StoreJournal(const StoreJournal&) = delete;
    StoreJournal& operator=(const StoreJournal&) = delete;

    // The store the run uses: `inner` (an in-memory store when none), every write journaled.
    std::unique_ptr<engine::KeyValueStore> watch(std::unique_ptr<engine::KeyValueStore> inner);

    // Once the first scene has opened and after every frame: journals a scene that opened and the
    // phases that began. `report` builds the headless report of this moment.
    void observe(engine::Engine& e, const std::function<nlohmann::json()>& report);

    // One line as it is written (without its newline); exposed for the tests.
    static std::string writeLine(std::string_view key, const engine::StoredValue& value);

  private:
    explicit StoreJournal(int fd) : fd_(fd) {}
    void line(const std::string& text);
    bool sceneOpened(engine::Engine& e);

    int fd_ = -1;
    bool failed_ = false;
    int scene_ = -1;
    std::vector<engine::Ref<engine::GameObject>> sceneRoots_;  // the open scene's own roots
    // The phases seen in the last frame, so that each is journaled as it begins.
    bool playing_ = false, reviveOffer_ = false, results_ = false, coinsFlying_ = false,
         advertPays_ = false;
};

}  // namespace desktop
