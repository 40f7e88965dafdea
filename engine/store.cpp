#include "engine/store.h"

#include <fcntl.h>
#include <pwd.h>
#if __has_include(<sqlite3.h>)
#include <sqlite3.h>
#define TOLVEK_SQLITE 1
#endif
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// MemoryStore

bool MemoryStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int32_t MemoryStore::getInt(std::string_view key, int32_t absentDefault) const {
    auto it = values_.find(key);
    if (it == values_.end()) return absentDefault;
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : absentDefault;
}

void MemoryStore::setInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
}

std::string MemoryStore::getString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::string(value));
    else
        it->second = std::string(value);
}

std::vector<std::pair<std::string, StoredValue>> MemoryStore::entries() const {
    return {values_.begin(), values_.end()};
}

// ---------------------------------------------------------------------------------------------
// SqliteStore (where SQLite is: the browser keeps its progress elsewhere)
#ifdef TOLVEK_SQLITE

namespace {

// Marks a file as one of our stores, so a foreign database is not mistaken for one.
constexpr int kApplicationId = 0x546F6C76;
constexpr int kSchemaVersion = 1;

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

}  // namespace

namespace detail {
struct SqliteConnection {
    Connection connection;
    Statement upsert;
    Statement begin, commit, rollback;
    // The journal's pages as the last commit left them, and how many of them are in the file.
    int journalPages = 0;
    int copiedPages = 0;
    bool restarts = false;  // all of it is in the file: the next commit starts it over
    int pending() const { return journalPages - copiedPages; }
};
}  // namespace detail

namespace {

// What went wrong opening a file decides whether the file is set aside.
enum class Trouble {
    None,
    Unusable,    // corrupt, not a database, not ours, a folder in its place: set aside, start fresh
    Unwritable,  // no permission to write it or its journal: read what it holds, leave it alone
    Busy,        // another process holds it: leave it alone
    Other,       // disk full, I/O error, out of memory: leave it alone, it may be fine next time
};

struct Problem {
    Trouble trouble = Trouble::None;
    std::string what;    // "is corrupt (database disk image is malformed)"
    std::string reason;  // SQLite's words, when it gave some: "database disk image is malformed"
};

Problem classify(int rc, sqlite3* db) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {Trouble::Busy, "is in use by another process (" + message + ")", message};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return {Trouble::Unusable, "is corrupt (" + message + ")", message};
        // Permissions say nothing about the file's contents: it is never set aside for them.
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return {Trouble::Unwritable, "cannot be written (" + message + ")", message};
        default:
            return {Trouble::Other, "could not be used (" + message + ")", message};
    }
}

Problem execute(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Problem{} : classify(rc, db);
}

Statement prepare(sqlite3* db, std::string_view sql, Problem& problem) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) problem = classify(rc, db);
    return statement;
}

// The first column of the first row of a pragma or query.
std::optional<std::string> queryText(sqlite3* db, const char* sql, Problem& problem) {
    Statement s = prepare(db, sql, problem);
    if (!s) return std::nullopt;
    int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        return std::string(text ? text : "");
    }
    if (rc != SQLITE_DONE) problem = classify(rc, db);
    return std::nullopt;
}

std::optional<int64_t> queryInt(sqlite3* db, const char* sql, Problem& problem) {
    Statement s = prepare(db, sql, problem);
    if (!s) return std::nullopt;
    int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int64(s.get(), 0);
    if (rc != SQLITE_DONE) problem = classify(rc, db);
    return std::nullopt;
}

std::string text(const std::filesystem::path& p) {
    return p.string();
}

bool present(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Moves the file (and its journals) to "<name>.corrupt-<unix time>"; the new name, or none with
// *error set.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               std::string* error) {
    namespace fs = std::filesystem;
    std::string base = text(file) + ".corrupt-" + std::to_string(std::time(nullptr));
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; present(target); ++n) target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) {
        *error = ec.message();
        return std::nullopt;
    }
    // A journal left beside a fresh file would be replayed into it: it goes with the old file.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path journal = text(file) + suffix;
        if (!present(journal)) continue;
        // Opening the file makes an empty journal: nothing to keep.
        if (fs::is_regular_file(journal, ec) && fs::file_size(journal, ec) == 0) {
            fs::remove(journal, ec);
            continue;
        }
        fs::rename(journal, text(target) + suffix, ec);
        if (ec && !fs::remove(journal, ec)) {
            *error = "could not move or remove " + text(journal);
            return std::nullopt;
        }
    }
    fs::remove(text(file) + "-shm", ec);
    return target;
}

void flushFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

using Entries = std::vector<std::pair<std::string, StoredValue>>;

struct Opened {
    std::unique_ptr<detail::SqliteConnection> db;
    Entries values;
    Problem problem;
};

// Only reads, so a foreign file stays unchanged: whether the file is a sound store of this game;
// *empty when it holds nothing at all yet.
Problem inspect(sqlite3* db, bool* empty) {
    Problem problem;
    auto check = queryText(db, "PRAGMA quick_check", problem);
    if (problem.trouble != Trouble::None) return problem;
    if (check != "ok")
        return {Trouble::Unusable, "is corrupt (integrity check: " + check.value_or("") + ")"};
    auto applicationId = queryInt(db, "PRAGMA application_id", problem);
    auto version = queryInt(db, "PRAGMA user_version", problem);
    auto objects = queryInt(db, "SELECT count(*) FROM sqlite_schema", problem);
    if (problem.trouble != Trouble::None) return problem;
    *empty = objects == 0 && applicationId == 0 && version == 0;
    if (!*empty && (applicationId != kApplicationId || version != kSchemaVersion))
        return {Trouble::Unusable, "is not a store of this game"};
    return {};
}

Problem readEntries(sqlite3* db, const std::filesystem::path& file, Entries* values) {
    Problem problem;
    Statement select = prepare(db, "SELECT key, value FROM entries", problem);
    if (!select) {
        // A plain SQL error here means the table is missing or has other columns.
        if ((sqlite3_errcode(db) & 0xff) == SQLITE_ERROR)
            problem = {Trouble::Unusable,
                       "has no valid entries table (" + std::string(sqlite3_errmsg(db)) + ")"};
        return problem;
    }
    int ignored = 0;
    std::string firstIgnored;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        int type = sqlite3_column_type(s, 1);
        int64_t number = type == SQLITE_INTEGER ? sqlite3_column_int64(s, 1) : 0;
        if (type == SQLITE_INTEGER && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max()) {
            values->emplace_back(std::move(key), static_cast<int32_t>(number));
        } else if (type == SQLITE_TEXT) {
            const auto* valueText = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            values->emplace_back(std::move(key),
                                 std::string(valueText ? valueText : "",
                                             static_cast<size_t>(sqlite3_column_bytes(s, 1))));
        } else if (ignored++ == 0) {
            firstIgnored = std::move(key);
        }
    }
    if (rc != SQLITE_DONE) return classify(rc, db);
    if (ignored > 0)
        logWarning("store " + text(file) + ": ignored " + std::to_string(ignored) +
                   " entries that hold neither a 32-bit integer nor a text (first: \"" +
                   firstIgnored + "\"); they read as absent");
    return {};
}

// Opens the file for reading and writing, or says why it cannot be.
Opened openFile(const std::filesystem::path& file) {
    Opened out;
    Problem& problem = out.problem;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        problem = {Trouble::Unusable, "is a folder, not a store file"};
        return out;
    }
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(raw);
    if (rc != SQLITE_OK) {
        problem = classify(rc, raw);
        return out;
    }
    sqlite3* db = connection.get();
    sqlite3_extended_result_codes(db, 1);
    // A copy of the game that is just closing gets a moment to let go of the file.
    sqlite3_busy_timeout(db, 250);
    // A file we turn down is closed without merging its journal into it: it is set aside as found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) {
        problem = {Trouble::Unwritable, "cannot be written (the file is read-only)",
                   "the file is read-only"};
        return out;
    }
    // Exclusive before the first access: no shared-memory index, and a second copy of the game
    // cannot write behind our in-memory values. Taking the lock writes nothing.
    if (problem = execute(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
        problem.trouble != Trouble::None)
        return out;
    bool empty = false;
    if (problem = inspect(db, &empty); problem.trouble != Trouble::None) return out;

    auto mode = queryText(db, "PRAGMA journal_mode=WAL", problem);
    if (problem.trouble != Trouble::None) return out;
    if (mode != "wal") {
        problem = {Trouble::Other, "could not switch to a write-ahead journal"};
        return out;
    }
    // A checkpoint flushes the disk: writes never start one (checkpointSome() and save() do,
    // between frames). The first write after a checkpoint still flushes once, the journal's new
    // header, which must be on the disk before the frames behind it. A journal that restarts is
    // cut back to 64 KiB, so one that an older game let grow shrinks at the first checkpoint.
    if (problem = execute(db,
                          "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
                          " PRAGMA journal_size_limit=65536;");
        problem.trouble != Trouble::None)
        return out;
    if (empty) {
        // The value column has no type, so integers and texts keep their own kinds.
        const std::string create =
            "BEGIN;"
            "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) +
            ";"
            "COMMIT;";
        problem = execute(db, create.c_str());
        if (problem.trouble != Trouble::None) return out;
    }
    if (problem = readEntries(db, file, &out.values); problem.trouble != Trouble::None) return out;

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    auto result = std::make_unique<detail::SqliteConnection>();
    result->upsert = prepare(db,
                             "INSERT INTO entries(key, value) VALUES(?1, ?2)"
                             " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             problem);
    if (!result->upsert) return out;
    result->begin = prepare(db, "BEGIN IMMEDIATE", problem);
    result->commit = prepare(db, "COMMIT", problem);
    result->rollback = prepare(db, "ROLLBACK", problem);
    if (!result->begin || !result->commit || !result->rollback) return out;
    // Told after every commit how long the journal is; it replaces the automatic checkpoint.
    sqlite3_wal_hook(
        db,
        [](void* data, sqlite3*, const char*, int pages) {
            auto* c = static_cast<detail::SqliteConnection*>(data);
            if (c->restarts || pages < c->journalPages) c->copiedPages = 0;
            c->restarts = false;
            c->journalPages = pages;
            return SQLITE_OK;
        },
        result.get());
    result->connection = std::move(connection);
    out.db = std::move(result);
    return out;
}

// A URI that names the file and nothing else: every byte that could end or change the path is
// escaped.
std::string fileUri(const std::filesystem::path& file, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string path = file.string();
    std::string uri = path.rfind('/', 0) == 0 ? "file://" : "file:";
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri + "?" + query;
}

// Reads a file that cannot be written, leaving it as it is: the values, or why they cannot be
// had. Never gives a connection. It takes a shared lock (an exclusive one needs a writable file),
// so a copy of the game that writes the file is waited for, never read halfway.
Opened readFile(const std::filesystem::path& file) {
    const std::string wal = text(file) + "-wal";
    const std::string shm = text(file) + "-shm";
    const bool hadWal = present(wal);
    const bool hadShm = present(shm);
    Opened out;
    auto attempt = [&](const std::string& name, int flags) {
        out.values.clear();
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        Connection connection(raw);
        if (rc != SQLITE_OK) return classify(rc, raw);
        sqlite3* db = connection.get();
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 250);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool empty = false;
        if (Problem p = inspect(db, &empty); p.trouble != Trouble::None) return p;
        return empty ? Problem{} : readEntries(db, file, &out.values);
    };
    out.problem = attempt(file.string(), SQLITE_OPEN_READONLY);
    // In a folder we cannot write, the journal's index cannot be made. Without a journal the file
    // alone holds everything, and it can be read as a file that nothing changes.
    std::error_code ec;
    if (out.problem.trouble == Trouble::Unwritable &&
        (!present(wal) || std::filesystem::file_size(wal, ec) == 0))
        out.problem = attempt(fileUri(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // Reading made an empty journal and its index beside the file: they go again.
    if (!hadShm && present(shm)) std::filesystem::remove(shm, ec);
    if (!hadWal && present(wal) && std::filesystem::file_size(wal, ec) == 0)
        std::filesystem::remove(wal, ec);
    if (out.problem.trouble == Trouble::Unwritable)
        out.problem.what = "could not be opened (" + out.problem.reason + ")";
    return out;
}

void fill(MemoryStore& store, const Entries& values) {
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<int32_t>(&value))
            store.setInt(key, *number);
        else
            store.setString(key, std::get<std::string>(value));
    }
}

}  // namespace

std::filesystem::path SqliteStore::fileIn(const std::filesystem::path& dataFolder) {
    return dataFolder / "progress.db";
}

SqliteStore::SqliteStore(std::filesystem::path file) : file_(std::move(file)) {}

// Closing the last connection checkpoints the journal into the file.
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(file));
    const std::string name = "store " + text(file);
    const std::string memoryOnly = "; progress of this session is kept in memory only";
    if (file.empty()) {
        store->notKept("store: no data folder is known" + memoryOnly);
        return store;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        store->notKept(name + ": could not create its folder (" + ec.message() + ")" + memoryOnly);
        return store;
    }

    const bool existed = present(file);
    Opened opened = openFile(file);
    if (opened.problem.trouble == Trouble::Unwritable) {
        if (!existed) {
            store->notKept(name + " does not exist and could not be created (" +
                           opened.problem.reason + ")" + memoryOnly);
            return store;
        }
        Opened read = readFile(file);
        if (read.problem.trouble == Trouble::None) {
            store->notKept(name + " " + opened.problem.what +
                           ": its progress is read, but nothing of this session will be saved; the "
                           "file is left as it is");
            fill(store->values_, read.values);
            return store;
        }
        // Reading tells what the file holds: damaged, in use, or nothing we can open.
        opened.problem = std::move(read.problem);
    }
    if (opened.problem.trouble == Trouble::Unusable) {
        std::string moveError;
        auto target = moveAside(file, &moveError);
        if (!target) {
            store->notKept(name + " " + opened.problem.what + " and could not be moved aside (" +
                           moveError + ")" + memoryOnly);
            return store;
        }
        Opened fresh = openFile(file);
        if (!fresh.db) {
            store->notKept(name + " " + opened.problem.what + "; moved it to " + text(*target) +
                           ", but a fresh store could not be started: it " + fresh.problem.what +
                           memoryOnly);
            return store;
        }
        logError(name + " " + opened.problem.what + "; moved it to " + text(*target) +
                 " and started a fresh store");
        opened = std::move(fresh);
    } else if (!opened.db) {
        store->inUseElsewhere_ = opened.problem.trouble == Trouble::Busy;
        store->notKept(name + " " + opened.problem.what + "; the file is left as it is" +
                       memoryOnly);
        return store;
    }

    store->db_ = std::move(opened.db);
    fill(store->values_, opened.values);
    return store;
}

bool SqliteStore::hasKey(std::string_view key) const {
    return values_.hasKey(key);
}

int32_t SqliteStore::getInt(std::string_view key, int32_t absentDefault) const {
    return values_.getInt(key, absentDefault);
}

std::string SqliteStore::getString(std::string_view key) const {
    return values_.getString(key);
}

std::vector<std::pair<std::string, StoredValue>> SqliteStore::entries() const {
    return values_.entries();
}

void SqliteStore::setInt(std::string_view key, int32_t value) {
    values_.setInt(key, value);
    write(key, value);
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
    values_.setString(key, value);
    write(key, std::string(value));
}

bool SqliteStore::write(std::string_view key, const StoredValue& value) {
    if (!db_) return false;
    sqlite3_stmt* s = db_->upsert.get();
    // Keys and values are bound, never spliced into the statement.
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int64(s, 2, *number);
    } else {
        const auto& t = std::get<std::string>(value);
        sqlite3_bind_text(s, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc == SQLITE_DONE) return true;
    reportWriteFailure("could not write \"" + std::string(key) + "\" (" +
                       sqlite3_errmsg(db_->connection.get()) + ")");
    return false;
}

namespace {

// Runs a prepared statement without rows; SQLite's result code.
int run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}

}  // namespace

void SqliteStore::setAll(const StoreWrites& writes) {
    if (writes.empty()) return;
    for (const auto& [key, value] : writes) values_.set(key, value);
    if (!db_) return;
    sqlite3* db = db_->connection.get();
    if (run(db_->begin.get()) != SQLITE_DONE) {
        reportWriteFailure(std::string("could not start a batch of ") +
                           std::to_string(writes.size()) + " writes (" + sqlite3_errmsg(db) + ")");
        return;
    }
    bool written = true;
    for (const auto& [key, value] : writes) {
        if (!write(key, value)) {
            written = false;
            break;
        }
    }
    if (written && run(db_->commit.get()) == SQLITE_DONE) return;
    if (written)
        reportWriteFailure("could not commit a batch of " + std::to_string(writes.size()) +
                           " writes starting with \"" + writes.front().first + "\" (" +
                           sqlite3_errmsg(db) + ")");
    // A failed statement may already have ended the transaction; otherwise none of it stays.
    if (!sqlite3_get_autocommit(db)) run(db_->rollback.get());
}

bool SqliteStore::checkpoint(int mode, const char* what) {
    int logPages = 0;
    int copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_->connection.get(), nullptr, mode, &logPages, &copied);
    framesWaiting_ = 0;
    journalFlushed_ = false;
    if (rc != SQLITE_OK) {
        reportWriteFailure(std::string("could not ") + what + " (" +
                           sqlite3_errmsg(db_->connection.get()) + ")");
        // Tried again once the journal grows, not every frame.
        db_->copiedPages = db_->journalPages;
        return false;
    }
    db_->journalPages = std::max(logPages, 0);
    db_->copiedPages = std::max(copied, 0);
    db_->restarts = db_->copiedPages == db_->journalPages;
    // A new file's name is durable only once its folder is flushed.
    if (!folderFlushed_) {
        flushFolder(file_.parent_path());
        folderFlushed_ = true;
    }
    return true;
}

void SqliteStore::save() {
    if (!db_) return;
    checkpoint(SQLITE_CHECKPOINT_FULL, "save");
}

void SqliteStore::checkpointSome() {
    if (!db_ || db_->pending() <= 0) return;
    if (!journalFlushed_) {
        if (db_->pending() < kCheckpointPages && ++framesWaiting_ < kCheckpointFrames) return;
        // A checkpoint flushes the journal, then the file: the journal's flush, the larger, gets a
        // frame of its own, and the checkpoint's own flush of it finds little left to write.
        sqlite3_file* journal = nullptr;
        if (sqlite3_file_control(db_->connection.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER,
                                 &journal) == SQLITE_OK &&
            journal && journal->pMethods)
            journal->pMethods->xSync(journal, SQLITE_SYNC_NORMAL);
        journalFlushed_ = true;
        return;
    }
    // Only this connection uses the file, so a passive checkpoint copies every page and waits for
    // nobody; the next write then starts the journal over from its beginning.
    checkpoint(SQLITE_CHECKPOINT_PASSIVE, "move the journal into the file");
}

std::uintmax_t SqliteStore::journalBytes() const {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(text(file_) + "-wal", ec);
    return ec ? 0 : bytes;
}

void SqliteStore::notKept(std::string message) {
    logError(message);
    notKeptBecause_ = std::move(message);
}

void SqliteStore::reportWriteFailure(std::string_view what) {
    if (writeFailureLogged_) return;
    writeFailureLogged_ = true;
    logError("store " + text(file_) + ": " + std::string(what) +
             "; the game goes on and keeps its values in memory (further failures are not logged)");
}

#endif  // TOLVEK_SQLITE

// ---------------------------------------------------------------------------------------------

std::filesystem::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for this variable and are ignored.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "tolvek";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && *found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return {};
    return home / ".local" / "share" / "tolvek";
}

}  // namespace engine
