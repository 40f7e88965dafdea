#pragma once
// What the kill driver checks after each kill, on the game's data folder: the store opens as a
// store of the game and keeps its progress, nothing was moved aside, everything the journals say
// the game wrote is there, and the values keep the game's rules.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/store.h"
#include "tools/kill_driver/moments.h"

namespace kill_driver {

using Values = std::map<std::string, engine::StoredValue, std::less<>>;

// A journal (desktop/store_journal.h) as far as the killed run wrote it.
struct Journal {
    Values completed;  // each key's last write that was followed by its D line, in order
    // A write begun (its W line) whose D line never came, or a batch (its B line) whose D lines
    // did not all come: the kill came in the middle of it. A batch lands whole or not at all.
    struct Write {
        std::string key;
        engine::StoredValue value;
    };
    std::vector<Write> inFlight;
    bool inFlightBatch = false;
    int batches = 0;                   // batches completed
    std::vector<std::string> markers;  // the S and P lines, in order
    int writes = 0;
    std::string error;  // a line that is none of the journal's: the journal cannot be trusted
};
Journal readJournal(const std::filesystem::path& file);

// A value as the journal writes it: "Gems" 50, or a text in JSON.
std::string describe(const engine::StoredValue& value);

class StoreCheck {
  public:
    // Reads the store's values as the folder holds them, before the first kill, as the floor of
    // the values that only grow.
    void start(const std::filesystem::path& dataFolder, const std::filesystem::path& scratch);

    // After a kill: what broke, empty when nothing did. `journal` is the killed run's.
    // `ledger` (when set) judges what the run changed in the wallet against what its moment may.
    std::vector<std::string> afterRun(
        const std::filesystem::path& dataFolder, const std::filesystem::path& scratch,
        const Journal& journal, const std::function<std::string(const WalletChange&)>& ledger = {});

  private:
    // The store of the folder, opened from a copy in `scratch` so that the next run of the game
    // finds the folder exactly as the kill left it; none with *problem set.
    std::optional<Values> open(const std::filesystem::path& dataFolder,
                               const std::filesystem::path& scratch, std::string* problem);

    Values expected_;  // what the journals say the store holds
    Values seen_;      // the store's values at the last check
};

}  // namespace kill_driver
