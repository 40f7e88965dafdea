// The tolvek command as a process: its JSON whatever bytes its texts hold, its clean stop on every
// signal that ends a run, and a script read from a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "read_png.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct TempDir : TempFolder {
    TempDir() : TempFolder("command") {}
};

struct Finished {
    bool exited = false;  // false: the signal of `signal` killed it
    int code = -1, signal = 0;
    std::string out, err;
};

// Runs `line` with bash in the build folder (where ./tolvek is), its output into files of `dir`.
// `during` gets the process while it runs; the line should `exec ./tolvek` so that is the game.
Finished runLine(const std::string& line, const fs::path& dir,
                 const std::function<void(pid_t, const fs::path& errFile)>& during = {}) {
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (during) during(pid, err);
    int status = 0;
    waitpid(pid, &status, 0);
    Finished f;
    f.exited = WIFEXITED(status);
    f.code = f.exited ? WEXITSTATUS(status) : -1;
    f.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    f.out = readAll(out);
    f.err = readAll(err);
    return f;
}

// Waits (up to a minute) until the game has opened its scene: its adverts start loading then
// (said with --verbose).
void untilTheSceneOpened(const fs::path& errFile) {
    for (int i = 0; i < 6000; ++i) {
        if (readAll(errFile).find("Loading the rewarded ad.") != std::string::npos) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the game did not open its scene";
}

nlohmann::json reportOf(const Finished& f) {
    const nlohmann::json report = nlohmann::json::parse(f.out, nullptr, false);
    EXPECT_TRUE(report.is_object()) << "no report: " << f.out << f.err;
    return report;
}

// The stored value of `key` in a data folder, as the game reads it on its next start.
nlohmann::json storedIn(const fs::path& dataDir, const std::string& key, const fs::path& dir) {
    const Finished f = runLine(
        "exec ./tolvek --headless --data-dir " + dataDir.string() + " --seconds 0 --report json",
        dir);
    const nlohmann::json report = reportOf(f);
    return report.is_object() && report["store"].contains(key) ? report["store"][key]
                                                               : nlohmann::json();
}

// ---- the report's JSON ----

// A text that is not UTF-8 prints with U+FFFD in its place, instead of aborting the report.
TEST(Command, TheReportPrintsTextsThatAreNotUtf8) {
    TempDir dir;
    // Assets whose song list has one more file, with a stray byte the loader's error quotes.
    const fs::path assets = dir.path / "assets";
    fs::create_directories(assets / "songs");
    for (const auto& entry : fs::directory_iterator("assets"))
        if (entry.path().filename() != "songs")
            fs::create_symlink(fs::absolute(entry.path()), assets / entry.path().filename());
    for (const auto& entry : fs::directory_iterator("assets/songs"))
        fs::create_symlink(fs::absolute(entry.path()), assets / "songs" / entry.path().filename());
    std::ofstream(assets / "songs" / "stray.json") << "{\"titledata\": \xff}";
    const fs::path script = dir.path / "name.txt";
    std::ofstream(script) << "0 set Name \"tw\xffo\"\n";
    // A stored song key that names no song (--song refuses one before anything runs).
    const fs::path storedKey = dir.path / "key.txt";
    std::ofstream(storedKey) << "0 set Levels \"tw\xfe\"\n";

    struct Case {
        const char* what;
        std::string args;
        std::string field;  // "store.KEY" or a field of the report
        std::string shown;  // what the field shows, in part
    };
    const Case cases[] = {
        {"a stored text", "--script " + script.string(), "store.Name", "tw\xEF\xBF\xBDo"},
        {"a song key quoted in the load error", "--script " + storedKey.string(), "songLoadError",
         "tw\xEF\xBF\xBD"},
        {"a song file's byte quoted in its error", "--assets " + assets.string() + " --song stray",
         "songLoadError", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        const Finished f =
            runLine("exec ./tolvek --headless --seconds 0.5 --report json " + c.args, dir.path);
        EXPECT_TRUE(f.exited && f.code == 0) << c.what << ": signal " << f.signal << "\n" << f.err;
        const nlohmann::json report = reportOf(f);
        if (!report.is_object()) continue;
        const nlohmann::json field =
            c.field.rfind("store.", 0) == 0 ? report["store"][c.field.substr(6)] : report[c.field];
        ASSERT_TRUE(field.is_string()) << c.what << ": " << field;
        EXPECT_NE(field.get<std::string>().find(c.shown), std::string::npos)
            << c.what << ": " << field;
    }
}

// ---- stops ----

fs::path gemsScript(const fs::path& dir) {
    const fs::path script = dir / "gems.txt";
    std::ofstream(script) << "0 set Gems 77\n";
    return script;
}

// Every signal that ends a run stops it as SIGTERM does: the run finishes (its report printed, its
// store saved), a line says why, and the exit code is 128 + the signal's number.
TEST(Command, SignalsThatEndARunStopItCleanly) {
    TempDir dir;
    const fs::path script = gemsScript(dir.path);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) {
        const std::string name = strsignal(signal);
        const fs::path data = dir.path / ("data" + std::to_string(signal));
        fs::create_directories(data);
        const Finished f = runLine("exec ./tolvek --headless --data-dir " + data.string() +
                                       " --script " + script.string() +
                                       " --autoplay --seconds 600 --realtime "
                                       "--report json --verbose",
                                   dir.path, [&](pid_t pid, const fs::path& err) {
                                       untilTheSceneOpened(err);
                                       kill(pid, signal);
                                   });
        EXPECT_TRUE(f.exited) << name << " killed it without its clean stop";
        EXPECT_EQ(f.code, 128 + signal) << name;
        EXPECT_NE(f.err.find("stopped by SIG"), std::string::npos) << name << ": " << f.err;
        const nlohmann::json report = reportOf(f);
        if (report.is_object()) {
            EXPECT_EQ(report["store"]["Gems"], 77) << name;
        }
        EXPECT_EQ(storedIn(data, "Gems", dir.path), 77) << name;
    }
}

// A file-size limit (ulimit -f) that the recording outgrows stops the run with a line, and
// the store (below the limit) is saved.
TEST(Command, AFileSizeLimitStopsTheRunWithALine) {
    TempDir dir;
    const fs::path script = gemsScript(dir.path);
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    const Finished f = runLine("ulimit -f 64; exec ./tolvek --headless --data-dir " +
                                   data.string() + " --record " + (dir.path / "run.rec").string() +
                                   " --script " + script.string() +
                                   " --autoplay "
                                   "--seconds 3000 --report json",
                               dir.path);
    EXPECT_TRUE(f.exited) << "signal " << f.signal << "\n" << f.err;
    EXPECT_EQ(f.code, 128 + SIGXFSZ);
    EXPECT_NE(f.err.find("stopped by SIGXFSZ"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("ulimit -f"), std::string::npos) << f.err;
    const nlohmann::json report = reportOf(f);
    if (report.is_object()) {
        EXPECT_EQ(report["store"]["Gems"], 77);
    }
    EXPECT_EQ(storedIn(data, "Gems", dir.path), 77);
}

// ---- the script ----

// Any readable file is a script: a pipe too, as the shell hands over `<(...)`.
TEST(Command, AScriptMayComeFromAPipe) {
    TempDir dir;
    const fs::path fifo = dir.path / "script.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {
        {"process substitution", "<(printf '0 set Gems 61\\n')"},
        {"a named pipe", fifo.string()},
    };
    for (const Case& c : cases) {
        const std::string feed = c.script == fifo.string()
                                     ? "(printf '0 set Gems 61\\n' > " + fifo.string() + ") & "
                                     : "";
        const Finished f =
            runLine(feed + "./tolvek --headless --seconds 0.2 --report json --script " + c.script,
                    dir.path);
        EXPECT_EQ(f.code, 0) << c.what << ": " << f.err;
        const nlohmann::json report = reportOf(f);
        if (report.is_object()) {
            EXPECT_EQ(report["store"]["Gems"], 61) << c.what;
        }
    }
    // A folder is still no script.
    const Finished f =
        runLine("exec ./tolvek --headless --seconds 0.2 --script " + dir.path.string(), dir.path);
    EXPECT_EQ(f.code, 2);
    EXPECT_NE(f.err.find("no script file"), std::string::npos) << f.err;
}

// ---- the command line's answers ----

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every way the command turns a run down, and its two questions: the exit code and the one line
// that says what was wrong (the first line of the output, then of the errors).
TEST(Command, EachCommandLineGetsItsExitCodeAndFirstLine) {
    TempDir dir;
    fs::create_directories(dir.path / "no-songs");
    std::ofstream(dir.path / "a-file") << "not a folder";
    const std::string version = TOLVEK_VERSION;
    struct Case {
        std::string args;
        int code;
        std::string first;  // the first line of the output, else of the errors, begins so
        bool oneLine;       // nothing else said
    };
    const Case cases[] = {
        {"./tolvek --version", 0, "tolvek " + version, true},
        {"./tolvek-import --version", 0, "tolvek-import " + version, true},
        {"./tolvek --help", 0, "usage: tolvek [options]", false},
        // Usage errors: one line, code 2, from both tools.
        {"./tolvek --frobnicate", 2, "tolvek: unknown option \"--frobnicate\" (see tolvek --help)",
         true},
        {"./tolvek --seed x", 2, "tolvek: --seed takes a whole number", true},
        {"./tolvek --verbose --quiet", 2, "tolvek: --verbose and --quiet contradict", true},
        {"./tolvek-import --frobnicate", 2,
         "tolvek-import: unknown option --frobnicate (see tolvek-import --help)", true},
        {"./tolvek-import only-one.mid", 2, "tolvek-import: give one INPUT.mid", true},
        {"./tolvek --headless", 2, "tolvek: --headless has nothing to play: give --song KEY", true},
        {"./tolvek --headless --report json", 2, "tolvek: --headless has nothing to play", true},
        // What cannot be played from fails, before anything runs.
        {"./tolvek --headless --song nosuch", 1,
         "tolvek: --song \"nosuch\" is no song of " +
             (fs::current_path() / "assets/songs").string() + " (its songs: beauti, christmas,",
         true},
        {"./tolvek --headless --song twinkle --assets " + (dir.path / "no-songs").string(), 1,
         "tolvek: --assets " + (dir.path / "no-songs").string() + " has no songs", true},
        {"TOLVEK_ASSETS=" + (dir.path / "no-songs").string() +
             " ./tolvek --headless --song twinkle",
         1, "tolvek: TOLVEK_ASSETS " + (dir.path / "no-songs").string() + " has no songs", true},
        {"./tolvek --headless --song twinkle --data-dir " + (dir.path / "a-file").string(), 1,
         "tolvek: --data-dir " + (dir.path / "a-file").string() + " cannot be used", true},
        {"./tolvek --headless --song twinkle --data-dir " + (dir.path / "a-file" / "sub").string(),
         1, "tolvek: --data-dir " + (dir.path / "a-file" / "sub").string() + " cannot be used",
         true},
        // A song that plays says nothing by default.
        {"./tolvek --headless --song twinkle --seconds 1", 0, "", true},
    };
    for (const Case& c : cases) {
        const Finished f = runLine(c.args, dir.path);
        EXPECT_TRUE(f.exited) << c.args;
        EXPECT_EQ(f.code, c.code) << c.args << "\n" << f.out << f.err;
        const std::string& said = f.out.empty() ? f.err : f.out;
        EXPECT_EQ(firstLine(said).substr(0, c.first.size()), c.first) << c.args << "\n" << said;
        if (c.oneLine) {
            EXPECT_LE(lines(f.out) + lines(f.err), 1u) << c.args << "\n" << said;
        }
    }
}

// Warnings and errors always; the advert networks' and the devices' chatter only with --verbose;
// --quiet keeps errors only.
TEST(Command, TheLogSaysAsMuchAsItIsAskedTo) {
    TempDir dir;
    // An action after the run's end: a warning says it was never due.
    const fs::path late = dir.path / "late.txt";
    std::ofstream(late) << "5 set Gems 3\n";
    const std::string run = "./tolvek --headless --song twinkle --seconds 1 --script " +
                            late.string() + " --assets /nonexistent-" + std::to_string(::getpid());
    struct Case {
        std::string args;
        bool chatter, warning, error;
    } cases[] = {
        {"./tolvek --headless --song twinkle --seconds 1 --script " + late.string(), false, true,
         false},
        {"./tolvek --headless --song twinkle --seconds 1 --verbose --script " + late.string(), true,
         true, false},
        {"./tolvek --headless --song twinkle --seconds 1 --quiet --script " + late.string(), false,
         false, false},
        {"./tolvek --headless --song twinkle --quiet --assets /nonexistent", false, false, true},
    };
    for (const Case& c : cases) {
        const Finished f = runLine(c.args, dir.path);
        EXPECT_EQ(f.err.find("Loading the rewarded ad.") != std::string::npos, c.chatter)
            << c.args << "\n"
            << f.err;
        EXPECT_EQ(f.err.find("warning: the run ended before 1 script action") != std::string::npos,
                  c.warning)
            << c.args << "\n"
            << f.err;
        EXPECT_EQ(f.err.find("has no songs") != std::string::npos, c.error) << c.args << f.err;
    }
}

// A second copy of the game on a data folder another copy holds keeps nothing: a headless run
// refuses to start, and the window says so across its top.
TEST(Command, ASecondCopyOnTheSameDataFolderIsTold) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    const fs::path shot = dir.path / "second.png";
    Finished second, headless;
    const Finished first = runLine(
        "exec ./tolvek --headless --data-dir " + data.string() +
            " --song twinkle --seconds 120 --realtime --verbose",
        dir.path, [&](pid_t pid, const fs::path& err) {
            untilTheSceneOpened(err);
            const fs::path other = dir.path / "other";
            fs::create_directories(other);
            headless = runLine(
                "exec ./tolvek --headless --song twinkle --data-dir " + data.string(), other);
            second = runLine(
                "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec ./tolvek --data-dir " +
                    data.string() + " --screenshot " + shot.string() + " --after 20 --frames 20",
                other);
            kill(pid, SIGTERM);
        });
    EXPECT_EQ(headless.code, 1) << headless.err;
    EXPECT_NE(headless.err.find("is in use by another process"), std::string::npos) << headless.err;
    EXPECT_NE(headless.err.find("cannot keep progress"), std::string::npos) << headless.err;
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.err.find("is in use by another process"), std::string::npos) << second.err;
    EXPECT_EQ(first.code, 128 + SIGTERM) << first.err;
    // The picture's top rows are the notice's red strip, across the whole width; the rows under
    // it are the start-up screen's.
    const Png png = readGamePng(shot);
    ASSERT_EQ(png.width, 540) << "no picture: " << second.err;
    auto red = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * png.width + x) * 3;
        return png.rgb[at] > 150 && png.rgb[at + 1] < 90 && png.rgb[at + 2] < 110;
    };
    for (int x : {2, 270 - 200, 537}) EXPECT_TRUE(red(x, 4)) << x;
    EXPECT_FALSE(red(4, 200));
}

}  // namespace
