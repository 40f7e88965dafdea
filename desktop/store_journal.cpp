/*
 * Appends a line per store write, opened scene and begun phase to a file descriptor. The wrapper
 * made by watch calls back around writes, while observe is called from outside and compares the
 * engine and the report with what it remembered from its previous call. Both end in line, which
 * gives up for good after the first failed write. The store's callbacks hold a plain pointer to
 * the journal, so the journal has to outlive the store it returns.
 */
#include "desktop/store_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/watched_store.h"

namespace desktop {

namespace {

std::string json(const nlohmann::json& j) {
    // A text that is not UTF-8 is written with replacement characters rather than not at all.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool flag(const nlohmann::json& r, std::initializer_list<const char*> path) {
    const nlohmann::json* at = &r;
    for (const char* name : path) {
        // A missing name or a non-object on the way makes the flag false, so a report without a
        // section reads as a phase that is not on.
        if (!at->is_object() || !at->contains(name)) return false;
        at = &(*at)[name];
    }
    return at->is_boolean() && at->get<bool>();
}

// Whether the close control of an advert is up and the last full-screen advert the game asked for
// was a rewarded one: the press pays.
bool rewardedAdvertPays(const nlohmann::json& r) {
    if (!flag(r, {"ads", "advertCloseShown"}) || !r.contains("advertCalls")) return false;
    const nlohmann::json& calls = r["advertCalls"];
    // Newest call first, so the latest advert decides: a rewarded call followed by one naming
    // Interstitial gives false, the reverse order gives true. Other calls are skipped.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        const std::string call = it->is_string() ? it->get<std::string>() : std::string();
        // The entry points of the rewards, and the service's own rewarded and interstitial calls.
        if (call.rfind("ShowRewardedVideoFor", 0) == 0 || call == "GetLifesOnGameOver" ||
            call.find("Rewarded") != std::string::npos)
            return true;
        if (call.find("Interstitial") != std::string::npos) return false;
    }
    return false;
}

}  // namespace

std::unique_ptr<StoreJournal> StoreJournal::open(const std::filesystem::path& file,
                                                 std::string* error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot open " + file.string() + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    return std::unique_ptr<StoreJournal>(new StoreJournal(fd));
}

StoreJournal::~StoreJournal() {
    if (fd_ >= 0) ::close(fd_);
}

std::string StoreJournal::writeLine(std::string_view key, const engine::StoredValue& value) {
    // JSON escapes quotes and newlines, which keeps an entry on one line. The number 5 under coins
    // gives W "coins" 5, the text 5 gives W "coins" "5".
    std::string out = "W " + json(std::string(key)) + " ";
    if (const auto* number = std::get_if<int32_t>(&value))
        out += std::to_string(*number);
    else
        out += json(std::get<std::string>(value));
    return out;
}

void StoreJournal::line(const std::string& text) {
    if (failed_) return;
    const std::string whole = text + "\n";
    std::size_t done = 0;
    while (done < whole.size()) {
        // A write may take only part of the line, so the loop goes on from what is done; a signal
        // that interrupts it before any byte only repeats the call.
        const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Stops all later lines, since part of this one may already be in the file and the
            // next would run on from it.
            failed_ = true;
            engine::logError(std::string("--store-journal: a line could not be written (") +
                             std::strerror(errno) + "); the journal stops here");
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::unique_ptr<engine::KeyValueStore> StoreJournal::watch(
    std::unique_ptr<engine::KeyValueStore> inner) {
    if (!inner) inner = std::make_unique<engine::MemoryStore>();
    auto watched = std::make_unique<engine::WatchedStore>(std::move(inner));
    watched->setBeforeBatch(
        [this](const engine::StoreWrites& writes) { line("B " + std::to_string(writes.size())); });
    watched->setBeforeWrite([this](std::string_view key, const engine::StoredValue& value) {
        line(writeLine(key, value));
    });
    watched->setWatcher([this](std::string_view, const std::optional<engine::StoredValue>&,
                               const engine::StoredValue&) { line("D"); });
    return watched;
}

// A scene load destroys every root that is not kept across loads, so a scene opened again under
// the same index is told by its roots being gone.
bool StoreJournal::sceneOpened(engine::Engine& e) {
    bool opened = e.activeSceneIndex() != scene_;
    if (!opened && !sceneRoots_.empty()) {
        opened = true;
        for (const auto& root : sceneRoots_)
            if (root) opened = false;
    }
    if (!opened) return false;
    scene_ = e.activeSceneIndex();
    sceneRoots_.clear();
    // Roots that outlive a load would still be there after it, so keeping them in the list would
    // hide a reopened scene.
    for (engine::GameObject* root : e.roots())
        if (!root->keptAcrossLoads() && !root->destroyed()) sceneRoots_.push_back(root->ref());
    return true;
}

void StoreJournal::observe(engine::Engine& e, const std::function<nlohmann::json()>& report) {
    if (sceneOpened(e)) {
        line("S " + std::to_string(scene_));
        // Cleared so that a phase already on in the new scene's first report gets its own P line
        // after the S line.
        playing_ = reviveOffer_ = results_ = coinsFlying_ = advertPays_ = false;
    }
    const nlohmann::json r = report();
    const auto phase = [&](bool now, bool& before, const char* name) {
        if (now && !before) line(std::string("P ") + name);
        before = now;
    };
    phase(flag(r, {"gameStarted"}), playing_, "play");
    phase(flag(r, {"panels", "reviveOffer"}), reviveOffer_, "revive");
    phase(flag(r, {"panels", "results"}), results_, "results");
    phase(flag(r, {"gift", "coinsFlying"}), coinsFlying_, "gift");
    phase(rewardedAdvertPays(r), advertPays_, "advert");
}

}  // namespace desktop
