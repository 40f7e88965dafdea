#pragma once
// The persistent key/value store of integers and texts. Integers and texts are distinct kinds:
// reading one kind from a key that holds the other yields the absent default, and writing changes
// the key's kind. Keys are never deleted.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using StoredValue = std::variant<int32_t, std::string>;
// Several writes that belong together (a payment and what it buys), in order.
using StoreWrites = std::vector<std::pair<std::string, StoredValue>>;

namespace detail {
struct SqliteConnection;  // the open file and its prepared statements
}

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual int32_t getInt(std::string_view key, int32_t absentDefault = 0) const = 0;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual std::string getString(std::string_view key) const = 0;  // absent: ""
    virtual void setString(std::string_view key, std::string_view value) = 0;
    // Makes every write so far durable, also against power loss.
    virtual void save() = 0;
    // Once a frame, by the engine: a store that keeps a journal moves a small share of it into its
    // file, so that neither the journal nor the next save() grows with the writes of a whole run.
    virtual void checkpointSome() {}

    // Every key with its value, sorted by key (for reports and debugging).
    virtual std::vector<std::pair<std::string, StoredValue>> entries() const = 0;

    // Writes an integer or a text, whichever the value holds.
    void set(std::string_view key, const StoredValue& value) {
        if (const auto* i = std::get_if<int32_t>(&value))
            setInt(key, *i);
        else
            setString(key, std::get<std::string>(value));
    }

    // Writes every value of the batch as one transaction: a store that keeps a file holds all of
    // them or none after a kill or a failed disk. The base writes them in order, which is enough
    // for a store that cannot stop halfway.
    virtual void setAll(const StoreWrites& writes) {
        for (const auto& [key, value] : writes) set(key, value);
    }
};

// Keeps everything in memory: tests, and the fallback when no file can be used.
class MemoryStore : public KeyValueStore {
  public:
    bool hasKey(std::string_view key) const override;
    int32_t getInt(std::string_view key, int32_t absentDefault = 0) const override;
    void setInt(std::string_view key, int32_t value) override;
    std::string getString(std::string_view key) const override;
    void setString(std::string_view key, std::string_view value) override;
    void save() override {}
    std::vector<std::pair<std::string, StoredValue>> entries() const override;

  private:
    std::map<std::string, StoredValue, std::less<>> values_;
};

// A SQLite file. Every write is its own committed transaction in a WAL journal with
// synchronous=NORMAL: a killed process loses nothing and a write costs no disk flush, except the
// first write after a checkpoint, which flushes the restarted journal's header (SQLite's guard
// against a reordered write). A write never checkpoints the journal (a checkpoint flushes the disk
// twice, and a flush costs more the more of the journal is unflushed): checkpointSome(), once a
// frame at the end of it, checkpoints what the last few seconds wrote, so the journal restarts
// from its beginning and stays a few hundred kilobytes long. save() checkpoints the rest, with
// flushes, which survives power loss; the engine calls it on scene loads and focus loss. All
// values are also kept in memory, so reads never touch the disk and a failing disk does not
// change what the game reads during the session. The file is held exclusively while open.
class SqliteStore final : public KeyValueStore {
  public:
    // The store file inside the game's data folder.
    static std::filesystem::path fileIn(const std::filesystem::path& dataFolder);

    // Never none. Only a file that is damaged or not a store of this game (or a folder in its
    // place) is moved aside to "<name>.corrupt-<unix time>" and a fresh file is started. A file
    // that can be read but not written gives this session its values, and nothing is saved; a
    // file in use by another process, or one that cannot be opened at all, is left as it is and
    // the session starts empty. Whenever nothing can be saved the store keeps this session's
    // values in memory only. Each case is logged once.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool hasKey(std::string_view key) const override;
    int32_t getInt(std::string_view key, int32_t absentDefault = 0) const override;
    void setInt(std::string_view key, int32_t value) override;
    std::string getString(std::string_view key) const override;
    void setString(std::string_view key, std::string_view value) override;
    void save() override;
    // A checkpoint once the journal holds kCheckpointPages pages (256 KiB) not yet in the file,
    // or kCheckpointFrames calls (ten seconds) after it began to hold any, in two calls: the
    // journal's flush, then the copy into the file and its flush. A flush now and then takes
    // milliseconds while other programs write: few checkpoints of a few hundred kilobytes, one
    // flush a frame, stall fewer frames and less than many small ones (bench_store).
    void checkpointSome() override;
    static constexpr int kCheckpointPages = 64;
    static constexpr int kCheckpointFrames = 600;
    // The journal file's size in bytes (0 when there is none), for tests and the benchmark.
    std::uintmax_t journalBytes() const;
    std::vector<std::pair<std::string, StoredValue>> entries() const override;
    // One transaction: a kill or a failed write leaves the file with none of the batch. The
    // session's values take every write, as single writes do when the disk fails.
    void setAll(const StoreWrites& writes) override;

    // False when nothing of this session is saved.
    bool persistent() const { return db_ != nullptr; }
    // Why nothing of this session is saved, as the log said it (empty while it is); whether the
    // reason is another process that holds the file, another copy of the game most likely.
    const std::string& notKeptBecause() const { return notKeptBecause_; }
    bool inUseElsewhere() const { return inUseElsewhere_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    explicit SqliteStore(std::filesystem::path file);
    // False when the write did not reach the file (already reported).
    bool write(std::string_view key, const StoredValue& value);
    void reportWriteFailure(std::string_view what);
    void notKept(std::string message);  // logged once, and kept for notKeptBecause()
    bool checkpoint(int mode, const char* what);

    std::filesystem::path file_;
    std::unique_ptr<detail::SqliteConnection> db_;
    MemoryStore values_;
    bool writeFailureLogged_ = false;
    bool folderFlushed_ = false;
    std::string notKeptBecause_;
    bool inUseElsewhere_ = false;
    int framesWaiting_ = 0;        // checkpointSome() calls since the journal got pages to copy
    bool journalFlushed_ = false;  // by checkpointSome(), whose next call checkpoints
};

// Where the game keeps its data: $XDG_DATA_HOME/tolvek when that is an absolute path, else
// $HOME/.local/share/tolvek (the home directory from the user database when HOME is unset).
// Empty when no home directory is known.
std::filesystem::path defaultDataDir();

}  // namespace engine
