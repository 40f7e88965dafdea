/*
 * Exercises the key-value store from outside: first the value rules that the memory and SQLite
 * backends share, then what the SQLite file holds after restarts, kills, damage, locks and lost
 * permissions, and last where that file is placed. The StoreFolder fixture supplies the folder,
 * the store's path and the captured log lines, which many tests hold to an exact count. Tests that
 * need a process to die, reach a file size limit or change its user fork a child and judge it by
 * its wait status or by what it pipes back. Scopes around a store matter, because opening its file
 * again while it is alive gives a memory-only session.
 */
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"
#include "store_folder.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::MemoryStore;
using engine::SqliteStore;
using engine::StoredValue;
using testing::HasSubstr;

namespace {

// A path that cannot be opened gives an empty string and no error, so a caller that depends on the
// file being there has to check the result.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The value-initialised second iterator marks the end of the stream, so the string takes all
    // the bytes up to there, zero bytes included.
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // next reader finds the bytes.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The files beside the store whose names begin with "progress.db.corrupt-".
std::vector<fs::path> setAside(const fs::path& dir) {
    std::vector<fs::path> found;
    // rfind() from position 0 can match only at the start, which makes it a prefix test. A journal
    // moved aside keeps the prefix and is counted too. Directory order is unspecified, so a caller
    // that needs an order sorts.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("progress.db.corrupt-", 0) == 0)
            found.push_back(e.path());
    return found;
}

// ---------------------------------------------------------------------------------------------
// What the game sees, on both backends.

using StoreFactory = std::function<std::unique_ptr<KeyValueStore>(const fs::path& file)>;

class BothStores : public StoreFolder, public testing::WithParamInterface<StoreFactory> {
  protected:
    // With the SQLite factory every call opens the same path, so a test should hold one store at a
    // time.
    std::unique_ptr<KeyValueStore> make() { return GetParam()(file); }
};

TEST_P(BothStores, AbsentKeysReadAsTheirDefaults) {
    auto store = make();
    EXPECT_FALSE(store->hasKey("Lifes"));
    EXPECT_EQ(store->getInt("Lifes"), 0);
    EXPECT_EQ(store->getInt("onbestperforment", 7), 7);
    EXPECT_EQ(store->getString("Levels"), "");
    // The reads above must not have created entries for the keys they asked about.
    EXPECT_TRUE(store->entries().empty());
}

TEST_P(BothStores, IntegersAndTextsAreDistinctKinds) {
    auto store = make();
    store->setInt("Gems", 50);
    store->setString("Levels", "christmas");
    EXPECT_TRUE(store->hasKey("Gems"));
    EXPECT_TRUE(store->hasKey("Levels"));
    EXPECT_EQ(store->getInt("Gems", -1), 50);
    // Reading a key as the wrong kind acts as if it were absent: the text comes back empty, and
    // the integer read below gives the caller's default of -1.
    EXPECT_EQ(store->getString("Gems"), "");
    EXPECT_EQ(store->getInt("Levels", -1), -1);
    EXPECT_EQ(store->getString("Levels"), "christmas");

    // A write changes the kind; a key that holds "0" as text is no integer.
    store->setString("Gems", "0");
    EXPECT_EQ(store->getInt("Gems", -1), -1);
    store->setInt("Levels", 3);
    EXPECT_EQ(store->getString("Levels"), "");
    EXPECT_EQ(store->getInt("Levels"), 3);

    // Both keys were written twice and changed kind, yet there is one entry for each. The checks
    // go by position, so both backends have to list Gems before Levels.
    auto all = store->entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, StoredValue>{"Gems", std::string("0")}));
    EXPECT_EQ(all[1], (std::pair<std::string, StoredValue>{"Levels", int32_t{3}}));
    EXPECT_TRUE(logs.empty());
}

// The names at the end depend on the order of the factories: index 0 has to stay the memory store.
INSTANTIATE_TEST_SUITE_P(
    Backends, BothStores,
    testing::Values(StoreFactory([](const fs::path&) -> std::unique_ptr<KeyValueStore> {
                        return std::make_unique<MemoryStore>();
                    }),
                    StoreFactory([](const fs::path& f) -> std::unique_ptr<KeyValueStore> {
                        return SqliteStore::open(f);
                    })),
    [](const auto& test) { return test.index == 0 ? "Memory" : "Sqlite"; });

// ---------------------------------------------------------------------------------------------
// The file.

using SqliteFile = StoreFolder;

// The explicit lengths keep the zero bytes, at which a string built from the bare literal would
// stop: 3 + 1 + 6 = 10 for the key, 5 + 1 + 8 = 14 for the value. Keys must be unique and differ
// from "Lifes", because the restart test counts one entry more than this list.
const std::vector<std::pair<std::string, StoredValue>> kOddEntries = {
    {"", int32_t{1}},
    {"Robert'); DROP TABLE entries;--", int32_t{2}},
    {"it's \"quoted\"", std::string("a'b\"c")},
    {"%_*?[]\\", std::numeric_limits<int32_t>::min()},
    {"Stars\xc3\xa9t\xc3\xa9 \xe2\x99\xaa", std::numeric_limits<int32_t>::max()},
    {std::string("nul\0inside", 10), std::string("value\0with nul", 14)},
    {"empty text", std::string()},
    {std::string(2000, 'k'), std::string(100000, 'v')},
};

// The else branch relies on a value being either an integer or a text; std::get would throw on any
// other kind.
void storeAll(KeyValueStore& store, const std::vector<std::pair<std::string, StoredValue>>& all) {
    for (const auto& [key, value] : all) {
        if (const auto* n = std::get_if<int32_t>(&value))
            store.setInt(key, *n);
        else
            store.setString(key, std::get<std::string>(value));
    }
}

// A failed ASSERT leaves just this function, and the calling test goes on. The default -7 is not
// among the integers of kOddEntries, so an integer that cannot be read does not pass for a stored
// one.
void expectAll(const KeyValueStore& store,
               const std::vector<std::pair<std::string, StoredValue>>& all) {
    for (const auto& [key, value] : all) {
        // Cut to 40 bytes, so that the key of 2000 letters does not flood a failure message.
        SCOPED_TRACE(key.substr(0, 40));
        ASSERT_TRUE(store.hasKey(key));
        if (const auto* n = std::get_if<int32_t>(&value))
            EXPECT_EQ(store.getInt(key, -7), *n);
        else
            EXPECT_EQ(store.getString(key), std::get<std::string>(value));
    }
}

TEST_F(SqliteFile, ValuesAndOddKeysSurviveARestart) {
    {
        // The folder does not exist yet, so open() has to create it. The inner scope closes the
        // store, which makes the second open read from disk.
        auto store = SqliteStore::open(dir / "new folder" / "progress.db");
        ASSERT_TRUE(store->persistent());
        storeAll(*store, kOddEntries);
        store->setInt("Lifes", 5);
        store->setInt("Lifes", 4);  // the last write wins
    }
    auto store = SqliteStore::open(dir / "new folder" / "progress.db");
    ASSERT_TRUE(store->persistent());
    expectAll(*store, kOddEntries);
    EXPECT_EQ(store->getInt("Lifes"), 4);
    // The eight odd entries and "Lifes", whose two writes count once, make nine.
    EXPECT_EQ(store->entries().size(), kOddEntries.size() + 1);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SqliteFile, AKilledProcessLosesNoWrite) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqliteStore::open(file);
        store->setInt("Gems", 75);
        store->setString("timeSet2", "-8584975396854775808");
        store->setInt("Gems", 76);
        kill(getpid(), SIGKILL);  // no destructor, no close, no save
        // Reached only if the signal could not be sent; the exit code then fails the WIFSIGNALED
        // check in the parent.
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->persistent());
    // 76 is the write made right before the kill, so a store that held back its latest write would
    // show 75 here.
    EXPECT_EQ(store->getInt("Gems"), 76);
    EXPECT_EQ(store->getString("timeSet2"), "-8584975396854775808");
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SqliteFile, SaveLeavesEverythingInTheFileItself) {
    auto store = SqliteStore::open(file);
    store->setInt("onbestperforment", 1);
    store->setString("Levels", "twinkle");
    store->save();

    // The journal is not copied: only what save() moved into the file counts.
    fs::create_directory(dir / "copy");
    fs::copy_file(file, dir / "copy" / "progress.db");
    // The first store is still open, but this is another file, so the copy is not refused as being
    // in use.
    auto copy = SqliteStore::open(dir / "copy" / "progress.db");
    ASSERT_TRUE(copy->persistent());
    EXPECT_EQ(copy->getInt("onbestperforment"), 1);
    EXPECT_EQ(copy->getString("Levels"), "twinkle");
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SqliteFile, WritesNeverCheckpointOnlySaveDoes) {
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->persistent());
    store->setInt("Score", 0);
    store->save();
    const std::string saved = readFile(file);
    // Far past the 4096 journal pages at which SQLite would checkpoint by itself.
    for (int32_t score = 1; score <= 5000; ++score) store->setInt("Score", score);
    // Compared inside EXPECT_TRUE, so that a failure prints the message and not the bytes of two
    // whole files.
    EXPECT_TRUE(readFile(file) == saved) << "a write moved the journal into the file";
    store->save();
    // The counterpart to the check above: the file does change once save() moves the journal, so
    // the equality was not down to a comparison that cannot fail.
    EXPECT_FALSE(readFile(file) == saved);
}

// The file alone, without its journal, as a copy of it opens.
int32_t scoreInTheFileAlone(const fs::path& file, const fs::path& copyDir) {
    fs::create_directories(copyDir);
    // Overwriting lets one test call this several times with the same folder.
    fs::copy_file(file, copyDir / "progress.db", fs::copy_options::overwrite_existing);
    // A journal left from an earlier call could be replayed into the new copy. remove() reports no
    // error when there is none.
    fs::remove(copyDir / "progress.db-wal");
    // The temporary store is closed when the statement ends. A result of -1 means that the file
    // holds no Score, as the tests write none below 0.
    return SqliteStore::open(copyDir / "progress.db")->getInt("Score", -1);
}

TEST_F(SqliteFile, FramesCheckpointTheJournalInSmallStepsAndKeepItShort) {
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->persistent());
    store->setInt("Score", 0);
    store->save();
    std::uintmax_t longest = 0;
    // A frame that writes one Score: the file gets it within kCheckpointPages writes and a frame,
    // and the journal never holds much more than that.
    for (int32_t score = 1; score <= 5000; ++score) {
        store->setInt("Score", score);
        store->checkpointSome();
        // Measured after the frame's step, so this is the length that remains from one frame to
        // the next.
        longest = std::max(longest, store->journalBytes());
    }
    // The bound has meaning because the journal does outgrow it without the steps:
    // AJournalLeftLongIsCutShortAtTheFirstCheckpoint sees more than 1 MiB after 2000 writes.
    EXPECT_LT(longest, 300u * 1024) << "the journal grew with the writes";
    // One frame flushes the journal, the next checkpoints.
    EXPECT_GE(scoreInTheFileAlone(file, dir / "copy"), 5000 - SqliteStore::kCheckpointPages - 1);

    // A single write waits for kCheckpointFrames frames, then the journal is flushed, and in the
    // next frame the write is in the file.
    store->save();
    store->setInt("Score", 7);
    for (int frame = 1; frame <= SqliteStore::kCheckpointFrames; ++frame) store->checkpointSome();
    // 5000 is what the save put into the file, so the 7 is still in the journal alone after the
    // last frame of the loop.
    EXPECT_EQ(scoreInTheFileAlone(file, dir / "copy"), 5000);
    store->checkpointSome();
    EXPECT_EQ(scoreInTheFileAlone(file, dir / "copy"), 7);
    EXPECT_TRUE(logs.empty()) << logs.front();
}

// The engine hands the store its quiet moment at the end of every frame, after all of the frame's
// writes, and saves it whole when a scene loads.
TEST(EngineStore, EveryFrameEndsWithACheckpointStepAndASceneLoadSaves) {
    struct Counting : MemoryStore {
        // The counters live in the test, because the store is moved into the engine. They are
        // declared before the engine and so outlive it, even if it calls the store while being
        // destroyed.
        int* steps;
        int* saves;
        Counting(int* s, int* v) : steps(s), saves(v) {}
        void checkpointSome() override { ++*steps; }
        void save() override { ++*saves; }
    };
    int steps = 0, saves = 0;
    engine::EngineConfig config;
    config.store = std::make_unique<Counting>(&steps, &saves);
    engine::Engine e(std::move(config));
    // The loader is empty, so the counts below come from the engine's own calls and not from a
    // scene.
    e.registerScene(0, [](engine::Engine&) {});
    e.loadSceneNow(0);
    EXPECT_EQ(saves, 1);
    for (int frame = 0; frame < 3; ++frame) e.step(1.0 / 60);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(saves, 1);
}

TEST_F(SqliteFile, AJournalLeftLongIsCutShortAtTheFirstCheckpoint) {
    {
        auto store = SqliteStore::open(file);
        for (int32_t score = 1; score <= 2000; ++score) store->setInt("Score", score);
        // Makes sure that the journal starts out long; otherwise the 256 KiB bound at the end
        // would show nothing.
        ASSERT_GT(store->journalBytes(), 1024u * 1024);
        // Closing checkpoints and removes the journal: keep it as a killed older game left it.
        fs::copy_file(fs::path(file.string() + "-wal"), dir / "long-wal");
    }
    // The file already holds what this journal holds, since closing moved it there, so reading
    // both still gives 2000.
    fs::copy_file(dir / "long-wal", fs::path(file.string() + "-wal"),
                  fs::copy_options::overwrite_existing);
    auto store = SqliteStore::open(file);
    EXPECT_EQ(store->getInt("Score"), 2000);
    store->save();
    store->setInt("Score", 1);
    // Measured after one more write, so the bound covers the journal in continued use and not just
    // the moment after save().
    EXPECT_LE(store->journalBytes(), 256u * 1024);
    EXPECT_TRUE(logs.empty()) << logs.front();
}

// Overwrites bytes 4096 to 12287 and leaves the first 4096 alone. SQLite's file header stays
// intact there, so the file still begins like a database and the damage lies further in. The size
// does not change.
void damagePages(const fs::path& file) {
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = '\xab';
    writeFile(file, bytes);
}

// 300 values of 200 bytes are 60,000 bytes, well over the 12,288 that damagePages() asks for. The
// store closes on return, which moves them from the journal into the file.
void fillStore(const fs::path& file) {
    auto store = SqliteStore::open(file);
    for (int i = 0; i < 300; ++i)
        store->setString("key" + std::to_string(i), std::string(200, 'x'));
}

struct Damage {
    const char* name;
    // Has to leave something at the path, because the test expects one item to be set aside.
    std::function<void(const fs::path& file)> apply;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; otherwise
// it would print the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedFile : public StoreFolder, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsSetAsideAndAFreshStoreStarts) {
    GetParam().apply(file);
    const bool folder = fs::is_directory(file);
    // Read before open(), which puts a fresh store at this path. A folder has no bytes to compare,
    // so for it the check below looks only at the kind of what was moved.
    const std::string before = folder ? "" : readFile(file);

    {
        auto store = SqliteStore::open(file);
        ASSERT_TRUE(store->persistent());
        EXPECT_TRUE(store->entries().empty());
        store->setInt("Lifes", 5);
    }

    auto aside = setAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(folder ? fs::is_directory(aside[0]) : readFile(aside[0]) == before)
        << "the file set aside is not the damaged one, unchanged";
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], HasSubstr(file.string()));
    EXPECT_THAT(logs[0], HasSubstr("moved it to " + aside[0].string()));
    EXPECT_THAT(logs[0], HasSubstr("started a fresh store"));

    // The fresh store is a working file.
    logs.clear();
    auto again = SqliteStore::open(file);
    EXPECT_EQ(again->getInt("Lifes"), 5);
    EXPECT_TRUE(logs.empty()) << logs.front();
    // Still one: opening the fresh store moved nothing more aside.
    EXPECT_EQ(setAside(dir).size(), 1u);
}

// Goes to SQLite directly, past the store, and so can make tables and values that the store's own
// methods would not write. It serves for a new file as well as for one that a store has made.
void makeSqlite(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Store, DamagedFile,
    testing::Values(
        Damage{"NotADatabase",
               [](const fs::path& f) { writeFile(f, "this is not a database, it is a note"); }},
        Damage{"ForeignDatabase",
               [](const fs::path& f) {
                   // A sound database without the store's own table counts as damaged too: it is
                   // moved aside and not extended.
                   makeSqlite(f, "CREATE TABLE other(x); INSERT INTO other VALUES(1);");
               }},
        Damage{"DamagedPages",
               [](const fs::path& f) {
                   fillStore(f);
                   damagePages(f);
               }},
        Damage{"AFolderInItsPlace", [](const fs::path& f) { fs::create_directory(f); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SqliteFile, AJournalGoesAsideWithItsFile) {
    fillStore(file);
    // A journal of writes not yet saved into the file, and then the file is damaged.
    std::string journal;
    {
        auto store = SqliteStore::open(file);
        store->setInt("Gems", 50);
        // Read while the store is open, because closing it moves the journal into the file and
        // removes it.
        journal = readFile(file.string() + "-wal");
    }
    // readFile() gives an empty string for an absent file, so this also catches a journal that was
    // not there.
    ASSERT_FALSE(journal.empty());
    damagePages(file);
    writeFile(file.string() + "-wal", journal);

    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->persistent());
    EXPECT_FALSE(store->hasKey("Gems"));  // the old journal was not replayed into the fresh file
    auto aside = setAside(dir);
    ASSERT_EQ(aside.size(), 2u);
    // The file's name is a prefix of its journal's name, so sorting puts the file first and the
    // journal second.
    std::sort(aside.begin(), aside.end());
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
    EXPECT_TRUE(readFile(aside[1]) == journal);
}

TEST_F(SqliteFile, AFileInUseIsLeftAloneAndTheSessionRunsInMemory) {
    auto first = SqliteStore::open(file);
    first->setInt("Gems", 50);

    auto second = SqliteStore::open(file);
    EXPECT_FALSE(second->persistent());
    second->setInt("Gems", 10);
    EXPECT_EQ(second->getInt("Gems"), 10);
    // Saving a memory-only session must neither touch the file nor add a second message to the
    // log.
    second->save();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], HasSubstr("in use by another process"));
    EXPECT_THAT(logs[0], HasSubstr("memory only"));
    EXPECT_TRUE(setAside(dir).empty());

    // Both stores have to be gone before the next open, or that one would be refused the file as
    // well. Reading 50 then shows that the 10 stayed in memory.
    second.reset();
    first.reset();
    EXPECT_EQ(SqliteStore::open(file)->getInt("Gems"), 50);
}

TEST_F(SqliteFile, NoUsableFolderStillGivesAWorkingStore) {
    writeFile(dir / "plain file", "");
    // The parent of this path is a plain file, so creating the folder fails for every user, root
    // included.
    auto store = SqliteStore::open(dir / "plain file" / "progress.db");
    EXPECT_FALSE(store->persistent());
    store->setInt("Lifes", 5);
    EXPECT_EQ(store->getInt("Lifes"), 5);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], HasSubstr("could not create its folder"));
}

TEST_F(SqliteFile, ValuesOfOtherKindsReadAsAbsent) {
    { SqliteStore::open(file)->setInt("Gems", 50); }
    // Relies on the store opened above having created the entries table, and on that table having
    // two columns, as the insert names none.
    makeSqlite(file,
               "INSERT INTO entries VALUES('real', 2.5), ('big', 4294967296),"
               " ('blob', x'00ff');");
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(store->getInt("Gems"), 50);
    for (const char* key : {"real", "big", "blob"}) {
        // 4294967296 is 2^32, and its low 32 bits are 0. A value cut short would look like the
        // default 0, so hasKey() is what tells the two apart.
        EXPECT_FALSE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getInt(key), 0) << key;
    }
    ASSERT_EQ(logs.size(), 1u);
    // All three are reported in one message, not in one each.
    EXPECT_THAT(logs[0], HasSubstr("ignored 3 entries"));
    store->setInt("big", 1);  // and a write replaces them
    store.reset();
    EXPECT_EQ(SqliteStore::open(file)->getInt("big"), 1);
}

TEST_F(SqliteFile, FailingWritesAreLoggedOnceAndTheGameReadsOn) {
    // The size limit applies to a whole process, and a plain user cannot raise a lowered hard
    // limit again, so it is set in a child. Its exit code tells which step failed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int errors = 0;
        engine::setLogSink([&](engine::LogLevel level, std::string_view) {
            errors += level == engine::LogLevel::Error;
        });
        auto store = SqliteStore::open(file);
        if (!store->persistent()) _exit(2);
        // The disk is "full" once the files reach 64 KiB.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        // 100 values of 3000 bytes come to about 300,000 bytes against a limit of 65,536 for a
        // file, so the writes begin to fail part of the way through.
        for (int i = 0; i < 100; ++i)
            store->setString("k" + std::to_string(i), std::string(3000, 'x'));
        store->save();
        // k99 is written long after the limit is reached, so its value has to come from memory.
        if (store->getString("k99") != std::string(3000, 'x')) _exit(4);
        // One error is expected for all the failed writes and the save together. Another count
        // shows in the exit code: 10 for no error, 13 for three.
        _exit(errors == 1 ? 0 : 10 + errors);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------------------------
// Files this user may not write. Root passes every permission check, so as root the session runs
// in a child process that has become "nobody"; any other user runs it as itself.

// What a session saw.
struct Seen {
    // Has to stay the first member, because the early returns below fill it with a braced text
    // alone.
    std::string skipped;  // why the session could not run as a plain user
    // Starts as the value that the test rejects, so the empty result returned after a failed child
    // cannot pass.
    bool persistent = true;
    int32_t gems = -1;
    std::string levels;
    int32_t gemsAfterAWrite = -1;
    std::vector<std::string> logs;
};

// The child sends what it saw through a pipe, one item a line: persistent, Gems, Levels, Gems
// after a write, then the log. Levels must therefore hold no line break. Exit code 2 means that
// the session could not run and the output is the reason. After the fork the child fills its own
// copy of logs, so its messages reach the parent through the pipe alone.
Seen sessionAsPlainUser(const fs::path& testFolder, const fs::path& file,
                        const std::vector<std::string>& logs) {
    int fds[2];
    if (pipe(fds) != 0) return {"no pipe"};
    pid_t child = fork();
    if (child < 0) return {"no fork"};
    if (child == 0) {
        close(fds[0]);
        std::string out;
        // write() may take just a part of the bytes, hence the loop. _exit() skips the destructors
        // and exit handlers that the child inherited from the test process.
        auto finish = [&](int code) {
            for (size_t done = 0; done < out.size();) {
                ssize_t n = write(fds[1], out.data() + done, out.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            _exit(code);
        };
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            // The order matters: once setuid() has given up root, the process may no longer change
            // its groups. Clearing the extra groups keeps root's memberships from granting access.
            if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                setuid(nobody->pw_uid) != 0) {
                out = "running as root, and could not become the user nobody";
                finish(2);
            }
        }
        // access() checks the real user, which setuid() called by root changes along with the
        // effective one. A folder closed to this user leads to a skipped test, not a failed one.
        if (access(testFolder.c_str(), R_OK | W_OK | X_OK) != 0) {
            out = "the user " + std::to_string(geteuid()) + " cannot use " + testFolder.string() +
                  " (is TMPDIR open to other users?)";
            finish(2);
        }
        auto store = SqliteStore::open(file);
        out = std::to_string(store->persistent()) + "\n" +
              std::to_string(store->getInt("Gems", -1)) + "\n" + store->getString("Levels") + "\n";
        // getInt() falls back to 0 here, so an unreadable file leads to 1, while a stored 50
        // becomes 51.
        store->setInt("Gems", store->getInt("Gems") + 1);
        out += std::to_string(store->getInt("Gems", -1)) + "\n";
        // Closed before the log is copied, so that messages from closing are included.
        store.reset();
        for (const auto& line : logs) out += line + "\n";
        finish(0);
    }
    // Must come before the reads: as long as a write end is open, read() waits for more and does
    // not report the end.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    // Drains the pipe before waiting for the child. The other order could block both, with the
    // child stuck on a full pipe.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return {out};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the session's process failed (status " << status << ")";
        return {};
    }
    Seen seen;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    seen.persistent = line == "1";
    std::getline(lines, line);
    seen.gems = std::stoi(line);
    std::getline(lines, seen.levels);
    std::getline(lines, line);
    seen.gemsAfterAWrite = std::stoi(line);
    while (std::getline(lines, line)) seen.logs.push_back(line);
    return seen;
}

// Every file in the folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> all;
    // Keyed by file name, so a file that was added, removed or rewritten makes two snapshots
    // differ.
    for (const auto& e : fs::directory_iterator(folder))
        all[e.path().filename().string()] = readFile(e.path());
    return all;
}

// A session that is killed leaves its last write in the journal only.
void killedAfterWriting(const fs::path& file, int32_t gems) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqliteStore::open(file);
        store->setInt("Gems", gems);
        kill(getpid(), SIGKILL);
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the kill left a journal with content; file_size() throws if there is no such
    // file.
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kOpenFolder = fs::perms::all;
// Files in such a folder can be listed and opened, but none can be created, renamed or removed, so
// no journal can be started beside the store.
constexpr auto kClosedFolder =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

struct Locked {
    const char* name;
    std::function<void(const fs::path& file)> lock;  // takes away the right to write
    int32_t gems;                                    // what the session reads; -1: nothing
};

void PrintTo(const Locked& locked, std::ostream* out) {
    *out << locked.name;
}

class LockedFile : public StoreFolder, public testing::WithParamInterface<Locked> {};

TEST_P(LockedFile, KeepsItsProgressAndIsLeftAsItIs) {
    // A folder of its own, so that a case can close it while dir stays open to the plain user.
    const fs::path folder = dir / "data";
    const fs::path file = folder / "progress.db";
    fs::create_directory(folder);
    {
        auto store = SqliteStore::open(file);
        store->setInt("Gems", 50);
        store->setString("Levels", "twinkle");
    }
    // Opens the whole path to other users first; the case's lock then takes away just the right it
    // is about.
    fs::permissions(dir, kOpenFolder);
    fs::permissions(folder, kOpenFolder);
    // Permissions back at the end, so that any user can remove the folder.
    struct Unlock {
        fs::path folder;
        // Also runs when the test is skipped or a failed ASSERT returns early. The error_code
        // overloads keep the destructor from throwing.
        ~Unlock() {
            std::error_code ec;
            fs::permissions(folder, kOpenFolder, ec);
            for (const auto& e : fs::directory_iterator(folder, ec))
                fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write, ec);
        }
    } unlock{folder};
    GetParam().lock(file);
    // Taken after the lock, so that a journal made by the case belongs to the state that the
    // session must leave alone.
    const auto before = contents(folder);

    Seen seen = sessionAsPlainUser(dir, file, logs);
    if (!seen.skipped.empty()) GTEST_SKIP() << seen.skipped;

    const bool readable = GetParam().gems >= 0;
    EXPECT_FALSE(seen.persistent);
    EXPECT_EQ(seen.gems, GetParam().gems);
    EXPECT_EQ(seen.levels, readable ? "twinkle" : "");
    // A readable file gives 50 + 1 = 51, or 60 + 1 = 61 with the journal; an unreadable one counts
    // from 0 and gives 1.
    EXPECT_EQ(seen.gemsAfterAWrite, readable ? GetParam().gems + 1 : 1);  // kept in memory
    EXPECT_TRUE(contents(folder) == before) << "the folder or a file in it was changed";
    ASSERT_EQ(seen.logs.size(), 1u);
    EXPECT_THAT(seen.logs[0], HasSubstr(file.string()));
    EXPECT_THAT(seen.logs[0], HasSubstr("the file is left as it is"));
    if (readable) {
        EXPECT_THAT(seen.logs[0], HasSubstr("cannot be written"));
        EXPECT_THAT(seen.logs[0], HasSubstr("nothing of this session will be saved"));
    } else {
        EXPECT_THAT(seen.logs[0], HasSubstr("could not be opened"));
        EXPECT_THAT(seen.logs[0], HasSubstr("memory only"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Store, LockedFile,
    testing::Values(Locked{"ReadOnlyFile", [](const fs::path& f) { fs::permissions(f, kReadOnly); },
                           50},
                    Locked{"ReadOnlyFileWithAJournal",
                           [](const fs::path& f) {
                               // The file holds 50 and the journal 60, so reading 60 shows that
                               // the journal is used even when neither can be written.
                               killedAfterWriting(f, 60);
                               fs::permissions(f, kReadOnly);
                               fs::permissions(f.string() + "-wal", kReadOnly);
                           },
                           60},
                    Locked{"ReadOnlyFolder",
                           [](const fs::path& f) {
                               // The file keeps its write permission, so the closed folder is the
                               // one thing in the way.
                               fs::permissions(f, fs::perms::all & ~fs::perms::owner_exec &
                                                      ~fs::perms::group_exec &
                                                      ~fs::perms::others_exec);
                               fs::permissions(f.parent_path(), kClosedFolder);
                           },
                           50},
                    Locked{"UnreadableFile",
                           [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, -1}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Where the file lives.

class Environment {
  public:
    // Holds the variable at the given value for the object's lifetime. nullopt removes it, which
    // is a different case from setting it to an empty text.
    Environment(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied at once, because a later setenv() may invalidate the pointer that getenv()
        // returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Not copied, so the name has to outlive the object; the callers pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct DataDirCase {
    std::optional<std::string> xdgDataHome;
    std::string expected;
};

TEST(DefaultDataDir, FollowsXdgDataHomeElseHome) {
    const DataDirCase cases[] = {
        {"/x/data", "/x/data/tolvek"},
        {std::nullopt, "/home/p/.local/share/tolvek"},
        {"", "/home/p/.local/share/tolvek"},
        {"relative/data", "/home/p/.local/share/tolvek"},  // invalid: relative
    };
    // Fixed for the whole test, so the fallback cases do not depend on who runs it.
    Environment home("HOME", "/home/p");
    for (const auto& c : cases) {
        // Put back at the end of each pass, before the next case sets its own value.
        Environment xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(engine::defaultDataDir(), fs::path(c.expected))
            << c.xdgDataHome.value_or("unset");
    }
    // The file name has to match the prefix that setAside() searches for.
    EXPECT_EQ(SqliteStore::fileIn("/x/data/tolvek"), fs::path("/x/data/tolvek/progress.db"));
}

}  // namespace
