// tolvek_kill_driver: kills the game with SIGKILL in the middle of what it does, again and again
// on one data folder, and checks after each kill that its store kept everything the game wrote
// and still keeps the game's rules. Each run is the restart after the kill before it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/kill_driver/moments.h"
#include "tools/kill_driver/store_check.h"

namespace {

namespace fs = std::filesystem;
using namespace kill_driver;
using Clock = std::chrono::steady_clock;

// Printed to stdout for --help and to stderr after a bad option. The defaults it names live in
// Options and main, so a change there has to be made here too.
constexpr const char* kUsage = R"(usage: tolvek_kill_driver [options]

Starts the game headless and in real time on one data folder, kills it with SIGKILL in the middle
of a run on the board, on the results, in a gift claim, as a rewarded advert pays, in a purchase
with gems or a revive with gems (the six in turn), and checks after each kill that the store
opens, lost nothing the game wrote, keeps the game's rules and changed the gems and unlocks only
as the moment may (the driver's own ledger). Exits 1 on the first broken rule, keeping the folder.

  --kills N       how many kills (default 100)
  --seed S        seeds the kills' moments and delays and the game's runs (default: the clock)
  --tolvek PATH   the game (default: the tolvek beside this program)
  --data-dir DIR  the data folder (default: a fresh temporary folder, removed after a clean run)
  --keep          keep the folder and every kill's script, journal and log
)";

// A wait for the marker longer than this is a run that never reached its moment (the sanitizer
// build brings a long script to its moment slowly).
constexpr double kMarkerTimeout = 180;
// Applies to the journal only; the game's own output is cut to its last 10 lines in main's fail.
constexpr int kJournalTailLines = 20;

// A signal handler may write only a flag of this kind without risk. The loop in main polls it
// while waiting for a marker and again after each checked kill, so a stop takes effect at those
// points and not inside the handler.
volatile std::sig_atomic_t g_stop = 0;
void onStop(int) {
    g_stop = 1;
}

// An empty optional means the option was not given, and main then picks the default. For dataDir
// the difference also decides the clean-up: only a folder the driver made itself is removed at the
// end.
struct Options {
    int kills = 100;
    std::optional<std::uint64_t> seed;
    std::optional<fs::path> tolvek;
    std::optional<fs::path> dataDir;
    bool keep = false;
};

// Takes digits alone, so a sign, a space or a decimal point gives nullopt. The 19-digit limit
// keeps std::stoull from throwing: the largest text let through, 9999999999999999999, is still
// below 2^64.
std::optional<std::uint64_t> wholeNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 19)
        return std::nullopt;
    return std::stoull(text);
}

// Gives nullopt after printing what was wrong, which main turns into exit code 2; --help exits
// with 0 from here. When an option is repeated, the later value wins.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last fails every branch that tests this and falls
        // to the final else, so "--kills" alone is answered with "what is --kills?".
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--keep") {
            o.keep = true;
        } else if (a == "--kills" && hasValue) {
            const auto n = wholeNumber(argv[++i]);
            if (!n || *n < 1 || *n > 100000) {
                std::cerr << "tolvek_kill_driver: --kills takes 1 to 100000\n";
                return std::nullopt;
            }
            o.kills = static_cast<int>(*n);
        } else if (a == "--seed" && hasValue) {
            if (!(o.seed = wholeNumber(argv[++i]))) {
                std::cerr << "tolvek_kill_driver: --seed takes a whole number\n";
                return std::nullopt;
            }
        } else if (a == "--tolvek" && hasValue) {
            o.tolvek = argv[++i];
        } else if (a == "--data-dir" && hasValue) {
            o.dataDir = argv[++i];
        } else {
            std::cerr << "tolvek_kill_driver: " << (hasValue ? "unknown option " : "what is ") << a
                      << "?\n\n"
                      << kUsage;
            return std::nullopt;
        }
    }
    return o;
}

// The link names the running executable itself, so the game is found whatever folder the driver
// was started from. If the link can't be read, the current folder is used.
fs::path besideMe(const char* name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : self.parent_path()) / name;
}

// The game, started with its output going to `log`; its process id, or -1.
pid_t start(const std::vector<std::string>& args, const fs::path& log) {
    // The pointers borrow the strings in args, which the caller keeps alive until the call
    // returns. The array is built before the fork and ends in the null that execv needs.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // The parent leaves here, with the child's id or with -1 if the fork failed. Everything below
    // runs in the child alone.
    if (pid != 0) return pid;
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    if (none >= 0) dup2(none, STDIN_FILENO);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit ends the child without flushing the output buffers it
    // copied from the driver, which would print that text twice; main sees the failure as a run
    // that ended with code 127.
    _exit(127);
}

// Waits for the child to end; its exit code, or 128 + the signal that ended it.
int reap(pid_t pid) {
    int status = 0;
    // The handlers are installed without SA_RESTART, so a Ctrl-C can interrupt the wait. Without
    // the retry, status would stay 0 and read as a clean exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the child has ended; its code in *code.
bool ended(pid_t pid, int* code) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs. A true result has also reaped
    // the child, so its id must not be killed or waited for afterwards; both callers return at
    // once.
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// A file that is missing or has no lines gives "(empty)", so a fault report can be printed however
// early the run failed.
std::string tail(const fs::path& file, int lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string out;
    // With 50 lines in the file and 20 asked for, printing starts at index 30. The comparison
    // comes first because the unsigned subtraction would wrap for a shorter file.
    const std::size_t from = all.size() > static_cast<std::size_t>(lines) ? all.size() - lines : 0;
    for (std::size_t i = from; i < all.size(); ++i) out += "    " + all[i] + "\n";
    return out.empty() ? "    (empty)\n" : out;
}

// Whether the journal holds the line yet; `seen` keeps how far it was read.
bool journalHas(const fs::path& file, const std::string& line, std::string& seen) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The file is opened afresh on each poll, but only the bytes past those already in seen are
    // read. The caller must therefore start each new journal with an empty seen.
    in.seekg(static_cast<std::streamoff>(seen.size()));
    seen.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a whole line counts, with its newline, so a half-written line or a longer one that
    // begins the same does not match. The second test covers a match on the very first line, which
    // has no newline before it.
    return seen.find("\n" + line + "\n") != std::string::npos || seen.rfind(line + "\n", 0) == 0;
}

void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// One per kind, indexed by the Kind's number. A run is counted in kills as soon as the game has
// started, so one that faults before its kill appears in both columns.
struct Tally {
    int kills = 0;
    int faults = 0;
};

void summary(const std::array<Tally, kKinds>& tally, Clock::time_point began) {
    std::cout << "kind      kills  faults\n";
    int kills = 0;
    for (int k = 0; k < kKinds; ++k) {
        std::cout << std::left << std::setw(9) << kindName(static_cast<Kind>(k)) << std::right
                  << std::setw(6) << tally[k].kills << std::setw(8) << tally[k].faults << "\n";
        kills += tally[k].kills;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::cout << kills << " kills in " << std::fixed << std::setprecision(1) << seconds << " s\n";
}

// The batch is tested first because its writes are held in the same inFlight list as a single
// write. An empty batch prints an empty key instead of calling front() on an empty list.
std::string inFlight(const Journal& j) {
    if (j.inFlightBatch)
        return "in flight: a batch of " + std::to_string(j.inFlight.size()) +
               " writes, the first W \"" +
               (j.inFlight.empty() ? std::string() : j.inFlight.front().key) + "\"";
    if (!j.inFlight.empty())
        return "in flight: W \"" + j.inFlight.front().key + "\" " +
               describe(j.inFlight.front().value);
    return "no write in flight (" + std::to_string(j.writes) + " done)";
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) return 2;
    const Options& o = *options;
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    const fs::path tolvek = o.tolvek.value_or(besideMe("tolvek"));
    // Tested up front because a failed exec would otherwise show only later, as a run that ended
    // before its moment.
    if (access(tolvek.c_str(), X_OK) != 0) {
        std::cerr << "tolvek_kill_driver: no game to run at " << tolvek << " (give --tolvek)\n";
        return 2;
    }
    fs::path folder;
    if (o.dataDir) {
        folder = *o.dataDir;
        std::error_code ec;
        fs::create_directories(folder, ec);
    } else {
        std::string name = (fs::temp_directory_path() / "tolvek-kill-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer;
        // afterwards name holds the real path.
        if (!mkdtemp(name.data())) {
            std::cerr << "tolvek_kill_driver: no temporary folder (" << std::strerror(errno)
                      << ")\n";
            return 2;
        }
        folder = name;
    }
    folder = fs::absolute(folder);
    const fs::path scratch = folder / "check";
    // The seed is printed below so that a run can be repeated with --seed. Each kill draws the
    // game's seed first and the delay second; changing that order, or adding a draw between them,
    // changes what a given seed replays.
    const std::uint64_t seed =
        o.seed.value_or(static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()));
    std::mt19937_64 random(seed);
    std::cout << "tolvek_kill_driver: " << o.kills << " kills of " << tolvek.string() << " on "
              << folder.string() << " (--seed " << seed << ")\n";

    StoreCheck check;
    check.start(folder, scratch);
    std::array<Tally, kKinds> tally{};
    const Clock::time_point began = Clock::now();
    int gifts = 0;
    // Prints the report and returns 1, which main returns in turn, so the folder and the failed
    // run's files stay in place. An empty path leaves out its section, as when the game never
    // started.
    const auto fail = [&](const std::string& what, const fs::path& journal, const fs::path& log) {
        std::cout << "FAULT: " << what << "\n";
        if (!journal.empty())
            std::cout << "  the journal's end:\n" << tail(journal, kJournalTailLines);
        if (!log.empty()) std::cout << "  the game's output:\n" << tail(log, 10);
        summary(tally, began);
        std::cout << "the folder is kept: " << folder.string() << "\n";
        return 1;
    };

    for (int i = 0; i < o.kills; ++i) {
        // The kinds take turns and the round moves on after each full turn. With six kinds, i = 13
        // gives kind number 1 in round 2, and the round picks that kind's variant.
        const Kind kind = static_cast<Kind>(i % kKinds);
        const Moment m = momentFor(kind, i / kKinds, gifts);
        // Raised after momentFor has used it, so the first gift sees 0 and sets the clock 13 hours
        // on, and the second sees 1 and sets it 26 hours on.
        if (kind == Kind::Gift) ++gifts;
        std::ostringstream stem;
        // The first kill's files are named kill-0001; numbers above 9999 simply grow wider.
        stem << "kill-" << std::setw(4) << std::setfill('0') << i + 1;
        const fs::path script = folder / (stem.str() + ".script");
        const fs::path journal = folder / (stem.str() + ".journal");
        const fs::path log = folder / (stem.str() + ".log");
        // The temporary stream closes at the end of the statement, so the whole script is on disk
        // before the game starts.
        std::ofstream(script) << m.script;
        std::error_code ec;
        // With a folder used before, an old journal of the same name could already hold the marker
        // and end the wait at once. The log needs no such step, since start truncates it.
        fs::remove(journal, ec);
        const std::uint64_t gameSeed = random();
        // Both ends are included: a latestKillMs of 1000 gives a delay from 0 to 1000 ms after the
        // marker is seen.
        const int delayMs = std::uniform_int_distribution<int>(0, m.latestKillMs)(random);

        std::ostringstream realtimeFrom;
        realtimeFrom << m.realtimeFrom;
        std::vector<std::string> args = {tolvek.string(),   "--headless",
                                         "--realtime-from", realtimeFrom.str(),
                                         "--data-dir",      folder.string(),
                                         "--store-journal", journal.string(),
                                         "--seed",          std::to_string(gameSeed),
                                         "--script",        script.string(),
                                         "--seconds",       std::to_string(m.seconds)};
        args.insert(args.end(), m.args.begin(), m.args.end());
        const pid_t pid = start(args, log);
        if (pid < 0) return fail("could not start the game", {}, {});
        tally[static_cast<int>(kind)].kills++;

        const std::string what = std::string(kindName(kind)) + " (" + m.variant + ")";
        std::string seen;
        const Clock::time_point started = Clock::now();
        int code = 0;
        while (!journalHas(journal, m.marker, seen)) {
            if (ended(pid, &code)) {
                tally[static_cast<int>(kind)].faults++;
                return fail(what + ": the run ended (exit code " + std::to_string(code) +
                                ") before its moment, \"" + m.marker + "\"",
                            journal, log);
            }
            // Either way the game is killed and reaped before leaving, so it does not go on
            // running on the data folder. A stop asked for by signal exits with 130 and counts no
            // fault; a timeout counts one.
            if (g_stop ||
                std::chrono::duration<double>(Clock::now() - started).count() > kMarkerTimeout) {
                kill(pid, SIGKILL);
                reap(pid);
                if (g_stop) return 130;
                tally[static_cast<int>(kind)].faults++;
                return fail(what + ": no \"" + m.marker + "\" in the journal after " +
                                std::to_string(static_cast<int>(kMarkerTimeout)) + " s",
                            journal, log);
            }
            pause(0.002);
        }
        pause(delayMs / 1000.0);
        // A game that ended during the delay was never killed, so the moment was not tested and
        // the run counts as a fault, even with exit code 0.
        if (ended(pid, &code)) {
            tally[static_cast<int>(kind)].faults++;
            return fail(
                what + ": the run ended (exit code " + std::to_string(code) + ") before the kill",
                journal, log);
        }
        // The game cannot catch SIGKILL, so it gets no chance to finish or tidy up a write.
        // Reaping it before the journal is read ensures that it can write nothing more while the
        // store is checked.
        kill(pid, SIGKILL);
        reap(pid);

        const Journal j = readJournal(journal);
        std::cout << "kill " << i + 1 << "/" << o.kills << " " << what << ": " << delayMs
                  << " ms after " << m.marker << ", " << inFlight(j) << std::endl;
        const std::vector<std::string> broken = check.afterRun(folder, scratch, j, m.ledger);
        if (!broken.empty()) {
            tally[static_cast<int>(kind)].faults++;
            std::string all = "after kill " + std::to_string(i + 1) + ", " + what + ":";
            for (const std::string& b : broken) all += "\n       " + b;
            return fail(all, journal, log);
        }
        // Done only once the check has passed; a fault has returned above with all three files
        // still there.
        if (!o.keep)
            for (const fs::path& p : {script, journal, log}) fs::remove(p, ec);
        if (g_stop) return 130;
    }

    // The last restart: the game opens on what the last kill left, runs a short while and ends
    // as it should.
    const fs::path journal = folder / "restart.journal";
    const fs::path log = folder / "restart.log";
    std::error_code ec;
    fs::remove(journal, ec);
    // No script, seed or ledger this time: the run must reach its own end and exit with 0, and the
    // store is then checked without a rule for the moment.
    const pid_t pid = start({tolvek.string(), "--headless", "--data-dir", folder.string(),
                             "--store-journal", journal.string(), "--scene", "1", "--seconds", "2"},
                            log);
    const int code = pid < 0 ? -1 : reap(pid);
    if (code != 0)
        return fail(
            "the game restarted on the folder exited with " + std::to_string(code) + ", not 0",
            journal, log);
    const Journal j = readJournal(journal);
    if (const auto broken = check.afterRun(folder, scratch, j); !broken.empty()) {
        std::string all = "after the restart:";
        for (const std::string& b : broken) all += "\n       " + b;
        return fail(all, journal, log);
    }
    std::cout << "restart: the game ran 2 s on the folder and exited 0\n";

    summary(tally, began);
    // A folder the driver made goes entirely. One given with --data-dir stays with the game's data
    // in it, losing the scratch folder and, unless --keep is set, the restart's journal and log.
    if (!o.dataDir && !o.keep) {
        fs::remove_all(folder, ec);
    } else {
        fs::remove_all(scratch, ec);
        if (!o.keep)
            for (const fs::path& p : {journal, log}) fs::remove(p, ec);
    }
    std::cout << "every kill: the store opened, lost nothing and kept the game's rules\n";
    return 0;
}
