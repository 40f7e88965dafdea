/*
 * Judges what a killed run left behind by setting three things side by side: the run's journal,
 * the values read from a copy of the store, and what earlier checks remembered. readJournal
 * replays the journal into finished writes and the one cut off; afterRun folds the finished ones
 * into expected_ and compares that with the store, then measures rules and wallet against seen_.
 * Both maps carry over between calls, so start comes before the first kill and afterRun follows
 * the runs in order. Problems come back as lines of text.
 */
#include "tools/kill_driver/store_check.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <system_error>

#include "common/SongMarks.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/log.h"

namespace kill_driver {

namespace fs = std::filesystem;

namespace {

// Takes the two types a store value can have here, text and 32-bit integers. A fraction, true,
// null or 2147483648 gives none, which makes parseWrite refuse the line.
std::optional<engine::StoredValue> storedValue(const nlohmann::json& j) {
    if (j.is_string()) return engine::StoredValue{j.get<std::string>()};
    if (j.is_number_integer()) {
        const auto n = j.get<std::int64_t>();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            return engine::StoredValue{static_cast<int32_t>(n)};
    }
    return std::nullopt;
}

// `W <key> <value>`: the key and the value, or none when the line is not one.
std::optional<Journal::Write> parseWrite(std::string_view rest) {
    // The stream lets two JSON values be read one after the other, so spaces inside a quoted key
    // or text do not split it.
    std::istringstream in{std::string(rest)};
    nlohmann::json key, value;
    try {
        in >> key >> value;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    in >> std::ws;
    // Anything left after the value refuses the line: "Gems" 50 7 is not a write.
    if (!in.eof() || !key.is_string()) return std::nullopt;
    auto v = storedValue(value);
    if (!v) return std::nullopt;
    return Journal::Write{key.get<std::string>(), std::move(*v)};
}

std::optional<int> parseCount(std::string_view rest) {
    // At most six digits, so std::stoi below can neither overflow nor meet a sign or a letter.
    if (rest.empty() || rest.size() > 6 || rest.find_first_not_of("0123456789") != rest.npos)
        return std::nullopt;
    const int n = std::stoi(std::string(rest));
    // A batch of 0 is refused: it would have no D line to end it.
    return n > 0 ? std::optional<int>(n) : std::nullopt;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of reading past it.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Null both for a missing key and for one that holds text. The pointer is into the map and lasts
// only as long as its entry.
const int32_t* asInt(const Values& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<int32_t>(&it->second);
}

// The values that never go down: the best score, the totals, each song's marks.
bool onlyGrows(std::string_view key) {
    return key == "HighScore" || key == "mananscorecounter" || key == "hatCounter" ||
           startsWith(key, "Stars") || startsWith(key, "Hats");
}

// Checks one reading of the store against fixed ranges and against an earlier reading. An empty
// `before` sets no floor, so only the ranges apply then.
std::vector<std::string> ruleBreaks(const Values& now, const Values& before) {
    std::vector<std::string> out;
    const auto range = [&](std::string_view key, const int32_t* v, int32_t low, int32_t high) {
        // A null is passed over, so a store without "Lifes" breaks no range; one that holds 11
        // gives a line, since 10 is the most.
        if (!v || (*v >= low && *v <= high)) return;
        std::ostringstream line;
        line << '"' << key << "\" is " << *v << ", outside " << low << " to " << high;
        out.push_back(line.str());
    };
    range("Lifes", asInt(now, "Lifes"), 0, 10);
    range("Gems", asInt(now, "Gems"), 0, std::numeric_limits<int32_t>::max());
    for (const auto& [key, value] : now) {
        const auto* v = std::get_if<int32_t>(&value);
        if (startsWith(key, "Stars") || startsWith(key, "Hats")) range(key, v, 0, 3);
        if (!v || !onlyGrows(key)) continue;
        // Staying equal is allowed: HighScore 900 then 900 passes, 900 then 800 is reported.
        if (const int32_t* was = asInt(before, key); was && *v < *was)
            out.push_back("\"" + key + "\" went down from " + std::to_string(*was) + " to " +
                          std::to_string(*v));
    }
    // The loop above sees only keys that still exist, so a growing value that vanished has to be
    // looked for from the earlier side.
    for (const auto& [key, value] : before)
        if (onlyGrows(key) && !now.count(key)) out.push_back("\"" + key + "\" is gone");
    return out;
}

bool movedAside(const fs::path& folder, std::string* name) {
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty walk, and the
    // answer is false.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            *name = entry.path().string();
            return true;
        }
    return false;
}

}  // namespace

std::string describe(const engine::StoredValue& value) {
    if (const auto* n = std::get_if<int32_t>(&value)) return std::to_string(*n);
    // Text read from a store may not be valid UTF-8, on which a strict dump throws; the replace
    // handler puts in a substitute character so the report still gets written.
    return nlohmann::json(std::get<std::string>(value))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Replays the lines as a small state machine and stops at the first one out of place, keeping what
// was read up to there. A single write runs W, D; a batch of two runs B 2, W, W, D, D. Whatever is
// still in inFlight at the end of the text is what the kill interrupted.
Journal readJournal(const fs::path& file) {
    Journal j;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        j.error = "no journal at " + file.string();
        return j;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    int number = 0;
    int batchLeft = 0, batchSize = 0, ended = 0;  // W lines to come, and D lines seen, of a batch
    while (at < text.size() && j.error.empty()) {
        const std::size_t end = text.find('\n', at);
        ++number;
        const std::string where = "journal line " + std::to_string(number) + ": ";
        if (end == std::string::npos) {
            // Every line is one write(2): a kill cannot leave half of one.
            j.error = where + "cut short";
            break;
        }
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (startsWith(line, "B ")) {
            const auto count = parseCount(line.substr(2));
            if (!j.inFlight.empty() || batchLeft > 0) {
                j.error = where + "a batch began before the last write ended";
            } else if (!count) {
                j.error = where + "not a batch: " + engine::escapeControls(line);
            } else {
                batchLeft = *count;
                batchSize = *count;
                ended = 0;
                j.inFlightBatch = true;
            }
        } else if (startsWith(line, "W ")) {
            // Inside a batch several writes may be open together; outside one, or once the batch
            // has all its W lines, the D lines must come first.
            if (batchLeft == 0 && !j.inFlight.empty()) {
                j.error = where + "a write began before the last one ended";
            } else if (auto w = parseWrite(line.substr(2))) {
                j.inFlight.push_back(std::move(*w));
                if (batchLeft > 0) --batchLeft;
            } else {
                j.error = where + "not a write: " + engine::escapeControls(line);
            }
        } else if (line == "D") {
            if (j.inFlight.empty() || batchLeft > 0) {
                // The count goes up only for a batch. With B 2 the first D makes it 1 and waits;
                // the second makes it 2 and falls through to the branch that completes the writes.
                j.error = where + "a write ended that had not begun";
            } else if (j.inFlightBatch && ++ended < batchSize) {
                // The batch ends with its last D line.
            } else {
                // Going in journal order lets a later write of the same key replace the earlier
                // one.
                for (auto& w : j.inFlight) j.completed[w.key] = std::move(w.value);
                j.writes += static_cast<int>(j.inFlight.size());
                // Adds 1 for a batch and 0 for a single write, so it must come before the flag is
                // cleared.
                j.batches += j.inFlightBatch;
                j.inFlight.clear();
                j.inFlightBatch = false;
            }
        } else if (startsWith(line, "S ") || startsWith(line, "P ")) {
            j.markers.emplace_back(line);
        } else {
            j.error = where + "not a journal line: " + engine::escapeControls(line);
        }
    }
    return j;
}

// Whatever is in `scratch` is deleted first, so it must not be the data folder or hold anything to
// keep. *problem must be empty on entry, because the result is decided by whether it is empty at
// the end.
std::optional<Values> StoreCheck::open(const fs::path& dataFolder, const fs::path& scratch,
                                       std::string* problem) {
    std::error_code ec;
    // A -wal or -journal file left from an earlier check could otherwise be applied to this copy
    // of the database.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    const fs::path file = engine::SqliteStore::fileIn(dataFolder);
    // SQLite may hold committed changes in the -wal file, or need the -journal file to roll back a
    // cut-off transaction, so the side files must travel with the database under matching names.
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
        const fs::path from = file.string() + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::copy_file(from, scratch / (file.filename().string() + suffix), ec);
        if (ec) {
            *problem = "could not copy " + from.string() + " (" + ec.message() + ")";
            return std::nullopt;
        }
    }
    std::string said;
    // The sink writes to a local string, so it has to be taken out again before this method
    // returns.
    engine::setLogSink([&](engine::LogLevel, std::string_view message) {
        said += (said.empty() ? "" : "; ") + std::string(message);
    });
    Values values;
    bool persistent = false;
    {
        // The inner block closes the store while the sink is still in place, so messages from
        // closing it are caught too.
        auto store = engine::SqliteStore::open(engine::SqliteStore::fileIn(scratch));
        persistent = store->persistent();
        for (auto& [key, value] : store->entries()) values.emplace(key, value);
    }
    engine::setLogSink({});
    std::string aside;
    // The gravest finding wins, and the log text is added to it. Scratch was emptied above, so a
    // moved file there comes from this opening, while one in the data folder was there before it.
    if (!persistent) {
        *problem = "the store did not open to be written: " + said;
    } else if (movedAside(dataFolder, &aside) || movedAside(scratch, &aside)) {
        *problem = "the store was moved aside to " + aside + (said.empty() ? "" : ": " + said);
    } else if (!said.empty()) {
        *problem = "opening the store said: " + said;
    }
    if (!problem->empty()) return std::nullopt;
    return values;
}

void StoreCheck::start(const fs::path& dataFolder, const fs::path& scratch) {
    std::error_code ec;
    // Before the game's first start there is no store: seen_ stays empty, nothing has a floor yet,
    // and afterRun counts the gems from kFirstGems.
    if (!fs::exists(engine::SqliteStore::fileIn(dataFolder), ec)) return;
    std::string problem;
    if (auto values = open(dataFolder, scratch, &problem)) seen_ = std::move(*values);
}

std::vector<std::string> StoreCheck::afterRun(
    const fs::path& dataFolder, const fs::path& scratch, const Journal& journal,
    const std::function<std::string(const WalletChange&)>& ledger) {
    std::vector<std::string> out;
    if (!journal.error.empty()) out.push_back(journal.error);
    std::string problem;
    const std::optional<Values> values = open(dataFolder, scratch, &problem);
    if (!values) {
        out.push_back(problem);
        return out;
    }
    const Values& now = *values;
    const auto held = [&](const std::string& key) {
        auto it = now.find(key);
        return it == now.end() ? std::string("nothing") : describe(it->second);
    };
    // expected_ gathers the finished writes of the earlier runs too, so a value written several
    // kills ago is still looked for.
    for (const auto& [key, value] : journal.completed) expected_[key] = value;
    // What each key of the write or batch in flight held before it and is written to last.
    Values before, written;
    for (const auto& w : journal.inFlight) {
        // A key written twice in a batch keeps the value from before the first write. With Gems
        // expected at 50 and writes of 60 and then 70, before holds 50 and written holds 70.
        if (!written.count(w.key))
            if (auto it = expected_.find(w.key); it != expected_.end()) before[w.key] = it->second;
        written[w.key] = w.value;
        // Either outcome is allowed for these keys, so they leave the exact comparison below and
        // are judged on their own after it.
        expected_.erase(w.key);
    }
    for (const auto& [key, value] : expected_) {
        auto it = now.find(key);
        if (it == now.end() || it->second != value)
            out.push_back("lost: \"" + key + "\" holds " + held(key) + ", but " + describe(value) +
                          " was written before the kill");
    }
    if (!written.empty()) {
        // Cut off in the middle, the write or batch may have landed or not, but nothing between.
        bool allLanded = true, noneLanded = true;
        // If Gems goes 50 to 60 and Lifes 3 to 2 in one batch, a store with 60 and 3 clears both
        // flags, though each value alone is acceptable. A write that changes nothing counts as
        // landed and as not yet landed, so it tips neither.
        for (const auto& [key, value] : written) {
            auto it = now.find(key);
            auto was = before.find(key);
            const bool landed = it != now.end() && it->second == value;
            const bool notYet = was != before.end() ? (it != now.end() && it->second == was->second)
                                                    : it == now.end();
            allLanded = allLanded && landed;
            noneLanded = noneLanded && notYet;
            if (!landed && !notYet)
                out.push_back(
                    "\"" + key + "\" holds " + held(key) + ", neither " + describe(value) +
                    " (written as the kill came) nor " +
                    (was != before.end() ? describe(was->second) : std::string("nothing")) +
                    " (what it held before)");
        }
        if (!allLanded && !noneLanded && journal.inFlight.size() > 1)
            out.push_back("a batch of " + std::to_string(journal.inFlight.size()) +
                          " writes landed in part: the store holds a mix of before and after");
        // What the store turned out to hold settles the open question, and later runs are held to
        // it.
        for (const auto& [key, value] : written)
            if (auto it = now.find(key); it != now.end()) expected_[key] = it->second;
    }
    for (std::string& broken : ruleBreaks(now, seen_)) out.push_back(std::move(broken));
    if (ledger) {
        // A first start stores the first gems; before it the balance counts as those.
        const auto gemsIn = [](const Values& v) -> long long {
            // Returned as long long, so the difference of two 32-bit balances cannot overflow.
            const int32_t* g = asInt(v, "Gems");
            return g ? *g : com::velut::tolvek::Wallet::kFirstGems;
        };
        WalletChange change;
        change.gems = gemsIn(now) - gemsIn(seen_);
        // Songs are unlocked by key; the first song is free, and an older store's unlocks, read
        // once by key (with the marker), were bought before.
        using com::velut::tolvek::StoredKeys::SongMarksByKey;
        using com::velut::tolvek::StoredKeys::Unlocked;
        const bool migrated = now.count(std::string(SongMarksByKey.text)) &&
                              !seen_.count(std::string(SongMarksByKey.text));
        const std::string freeSong = Unlocked(com::velut::tolvek::kRowKeyedSongs[0]);
        // An unlock is counted by its key being new since the last check; the value is not looked
        // at.
        for (const auto& [key, value] : now)
            if (!migrated && startsWith(key, Unlocked.prefix) && key != freeSong &&
                !seen_.count(key))
                ++change.unlocks;
        if (std::string wrong = ledger(change); !wrong.empty())
            out.push_back("the ledger: " + wrong);
    }
    // Moves on even when something broke, so a drop from 900 to 800 is reported once and 800 is
    // the next floor.
    seen_ = now;
    return out;
}

}  // namespace kill_driver
