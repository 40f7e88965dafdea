// A batch of writes (KeyValueStore::setAll) is one unit: against a real SQLite file a kill or a
// full disk in the middle of it leaves all of the batch or none; the watched store shows each key
// of it and hands the batch on whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/watched_store.h"
#include "store_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;
using engine::StoredValue;
using engine::StoreWrites;

class StoreBatch : public StoreFolder {};

// Each value fills about a page, so the batch's commit writes one journal frame after another and
// a file-size limit lands inside it.
constexpr int kBatchKeys = 12;
StoreWrites bigBatch() {
    StoreWrites writes;
    writes.emplace_back("Gems", int32_t{40});
    for (int i = 0; i < kBatchKeys; ++i)
        writes.emplace_back("page" + std::to_string(i), std::string(3000, 'a' + i));
    writes.emplace_back("Gpb3", int32_t{1});
    return writes;
}

// How much of the batch the file holds: 0 none, kBatchKeys + 2 all, else a mix.
int keysOfTheBatchIn(const SqliteStore& store) {
    int held = 0;
    for (const auto& [key, value] : bigBatch()) {
        if (const auto* number = std::get_if<int32_t>(&value))
            held += store.getInt(key, -1) == *number;
        else
            held += store.getString(key) == std::get<std::string>(value);
    }
    return held;
}

enum class Cut { Kill, FullDisk };
struct CutCase {
    const char* name;
    Cut cut;
};

class BatchCut : public StoreBatch, public testing::WithParamInterface<CutCase> {};

// The limit sweeps through the journal's frames: the process is killed by the kernel (SIGXFSZ's
// default) or its write fails (the signal ignored) at each of them in turn.
TEST_P(BatchCut, LeavesAllOfTheBatchOrNone) {
    {
        auto store = SqliteStore::open(file);
        ASSERT_TRUE(store->persistent());
        store->setInt("Gems", 50);
    }
    const long page = 4096;
    int sawNone = 0, sawAll = 0;
    for (long limit = page; limit <= page * (kBatchKeys * 3); limit += page / 2) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int errors = 0;
            engine::setLogSink([&](engine::LogLevel level, std::string_view) {
                errors += level == engine::LogLevel::Error;
            });
            auto store = SqliteStore::open(file);
            if (!store->persistent()) _exit(2);
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            signal(SIGXFSZ, GetParam().cut == Cut::Kill ? SIG_DFL : SIG_IGN);
            rlimit limited{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (setrlimit(RLIMIT_FSIZE, &limited) != 0) _exit(3);
            store->setAll(bigBatch());
            // The session reads what it wrote, whatever the disk did.
            if (keysOfTheBatchIn(*store) != kBatchKeys + 2) _exit(4);
            if (errors > 1) _exit(5);
            kill(getpid(), SIGKILL);  // no close: the file is as a kill leaves it
            _exit(99);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);

        auto store = SqliteStore::open(file);
        ASSERT_TRUE(store->persistent());
        const int held = keysOfTheBatchIn(*store);
        if (held == 0) {
            ++sawNone;
            EXPECT_EQ(store->getInt("Gems"), 50);
        } else {
            ++sawAll;
            EXPECT_EQ(held, kBatchKeys + 2) << "a mix of the batch survived";
            // Back to the state before, for the next cut.
            StoreWrites before;
            for (auto& [key, value] : bigBatch())
                before.emplace_back(key, std::holds_alternative<int32_t>(value)
                                             ? StoredValue{int32_t{0}}
                                             : StoredValue{std::string()});
            before.front().second = int32_t{50};
            store->setAll(before);
        }
    }
    // The sweep reached both sides of the commit.
    EXPECT_GT(sawNone, 0);
    EXPECT_GT(sawAll, 0);
}

INSTANTIATE_TEST_SUITE_P(Cuts, BatchCut,
                         testing::Values(CutCase{"Kill", Cut::Kill},
                                         CutCase{"FullDisk", Cut::FullDisk}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StoreBatch, AFailedBatchIsLoggedOnceAndTheSessionKeepsItsValues) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::string> said;
        engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) said.emplace_back(line);
        });
        auto store = SqliteStore::open(file);
        if (!store->persistent()) _exit(2);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limited{16 * 1024, 16 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0) _exit(3);
        store->setAll(bigBatch());
        store->setAll(bigBatch());
        if (keysOfTheBatchIn(*store) != kBatchKeys + 2) _exit(4);
        if (said.size() != 1 || said[0].find("batch of 14 writes") == std::string::npos) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto store = SqliteStore::open(file);
    EXPECT_EQ(keysOfTheBatchIn(*store), 0);
}

TEST_F(StoreBatch, AWatchedBatchShowsEachKeyAndReachesTheInnerStoreWhole) {
    // The inner store counts the batches it is handed.
    struct Counting : engine::MemoryStore {
        int batches = 0, singles = 0;
        void setInt(std::string_view key, int32_t value) override {
            ++singles;
            MemoryStore::setInt(key, value);
        }
        void setAll(const StoreWrites& writes) override {
            ++batches;
            for (const auto& [key, value] : writes)
                MemoryStore::setInt(key, std::get<int32_t>(value));
        }
    };
    auto inner = std::make_unique<Counting>();
    Counting* counting = inner.get();
    engine::WatchedStore store(std::move(inner));
    store.setInt("Gems", 50);
    std::vector<std::string> seen;
    store.setBeforeBatch(
        [&](const StoreWrites& writes) { seen.push_back("B " + std::to_string(writes.size())); });
    store.setBeforeWrite([&](std::string_view key, const StoredValue& value) {
        seen.push_back("W " + std::string(key) + " " + std::to_string(std::get<int32_t>(value)));
    });
    store.setWatcher([&](std::string_view key, const std::optional<StoredValue>& before,
                         const StoredValue& after) {
        seen.push_back("D " + std::string(key) + " " +
                       (before ? std::to_string(std::get<int32_t>(*before)) : "-") + ">" +
                       std::to_string(std::get<int32_t>(after)));
    });
    store.setAll({{"Gems", int32_t{40}}, {"Gpb3", int32_t{1}}, {"Gems", int32_t{30}}});
    EXPECT_EQ(seen, (std::vector<std::string>{"B 3", "W Gems 40", "W Gpb3 1", "W Gems 30",
                                              "D Gems 50>40", "D Gpb3 ->1", "D Gems 40>30"}));
    EXPECT_EQ(counting->batches, 1);
    EXPECT_EQ(counting->singles, 1);
    EXPECT_EQ(store.getInt("Gems"), 30);
}

}  // namespace
