// The player's own songs: a MIDI made from an ABC tune of this test's own is added with
// tolvek-import --add (or dropped on the window, through a play script's drop), listed after the
// shipped songs and under "Mine", free, played by the autoplayer to its results, and removed; a
// library song that no longer loads is listed with its reason. The commands run as processes in
// the build folder, as a player runs them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "song/PlayerLibrary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace tv = com::velut::tolvek;
using nlohmann::json;

constexpr const char* kTune = R"(X:1
T:Lantern Walk
M:4/4
L:1/8
Q:1/4=110
K:G
G2 B2 d2 B2 | c2 e2 d4 | B2 G2 A2 B2 | A2 F2 G4 |
d2 d2 e2 c2 | B2 A2 G4 | G2 B2 d2 g2 | f2 a2 g4 |
)";
constexpr const char* kKey = "my-lantern-walk";

struct TempDir : TempFolder {
    TempDir() : TempFolder("library") {}
};

struct Ran {
    int code = -1;
    std::string out, err;
};

// `line` through bash in the build folder, where ./tolvek and ./tolvek-import are.
Ran run(const std::string& line, const fs::path& dir) {
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::dup2(in, 0);
        ::execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : -1;
    return {code, readAll(out), readAll(err)};
}

// The tune as a MIDI file, made by abc2midi.
fs::path makeMidi(const fs::path& dir) {
    std::ofstream(dir / "tune.abc") << kTune;
    const Ran r = run(
        "abc2midi " + (dir / "tune.abc").string() + " -o " + (dir / "lantern.mid").string(), dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return dir / "lantern.mid";
}

Ran add(const fs::path& midi, const fs::path& data, const std::string& more = "") {
    return run("./tolvek-import --add " + midi.string() + " --data-dir " + data.string() + more,
               data.parent_path());
}

// The headless report of a run on the data folder.
json report(const fs::path& data, const std::string& options) {
    const Ran r =
        run("./tolvek --headless --data-dir " + data.string() + " --report json " + options,
            data.parent_path());
    const json j = json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out << r.err;
    return j;
}

json songList(const fs::path& data, const std::string& script = "") {
    std::string options = "--scene 1 --seconds 1";
    if (!script.empty()) {
        std::ofstream(data.parent_path() / "list.script") << script;
        options += " --script " + (data.parent_path() / "list.script").string();
    }
    return report(data, options);
}

const json* rowOf(const json& list, const std::string& key) {
    if (!list.contains("songList")) return nullptr;
    for (const json& row : list["songList"])
        if (row["key"] == key) return &row;
    return nullptr;
}

TEST(Library, AnAddedMidiIsListedAfterTheShippedSongsFreeAndPlayedToItsResults) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    const Ran added = add(makeMidi(dir.path), data);
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_NE(added.out.find(std::string(kKey) + ": added \"Lantern Walk\""), std::string::npos)
        << added.out;

    const json list = songList(data);
    ASSERT_EQ(list["songList"].size(), 11u);
    const json& row = list["songList"][10];  // after the ten shipped songs
    EXPECT_EQ(row["key"], kKey);
    EXPECT_EQ(row["title"], "Lantern Walk");
    EXPECT_EQ(row["mine"], true);
    EXPECT_EQ(row["unlocked"], true);
    EXPECT_EQ(row["playButton"], true);
    EXPECT_EQ(row["gemsButton"], false);
    EXPECT_EQ(row["advertButton"], false);
    EXPECT_EQ(row["problem"], "");
    EXPECT_FALSE(list["songList"][0].contains("mine"));

    // The Mine tab shows the player's songs only; its Play button starts the song.
    const json mine = songList(data,
                               "0.2 click Buttonclick 5\n0.4 snapshot mine\n"
                               "0.6 click GamePlay my-lantern-walk\n");
    const json& shown = mine["snapshots"][0]["songList"];
    for (const json& r : shown) EXPECT_EQ(r["shown"], r["key"] == kKey) << r["key"];
    EXPECT_EQ(mine["scene"], 2);
    EXPECT_EQ(mine["store"]["Levels"], kKey);

    const json played = report(data, "--song my-lantern-walk --autoplay --seconds 200");
    EXPECT_EQ(played["songLoadError"], nullptr);
    EXPECT_TRUE(played["panels"]["results"]);
    EXPECT_EQ(played["lastRun"]["stars"], 3);
    EXPECT_EQ(played["lastRun"]["crowns"], 3);
    EXPECT_EQ(played["store"]["Starsmy-lantern-walk"], 3);

    // Its marks show in the list, as a shipped song's do.
    const json after = songList(data);
    ASSERT_NE(rowOf(after, kKey), nullptr);
    EXPECT_EQ((*rowOf(after, kKey))["crowns"], 3);
}

TEST(Library, RemovingASongTakesItOutAndKeepsItsStars) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    const fs::path midi = makeMidi(dir.path);
    ASSERT_EQ(add(midi, data).code, 0);
    // The same title again gets a key of its own; a clash with a shipped key cannot happen.
    const Ran again = add(midi, data, " --title 'Lantern Walk' --composer Me");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("my-lantern-walk-2: added"), std::string::npos) << again.out;
    report(data, "--song my-lantern-walk --autoplay --seconds 200");

    const Ran removed =
        run("./tolvek-import --remove my-lantern-walk --data-dir " + data.string(), dir.path);
    ASSERT_EQ(removed.code, 0) << removed.err;
    EXPECT_FALSE(fs::exists(data / "songs" / "my-lantern-walk.json"));
    const json list = songList(data);
    EXPECT_EQ(rowOf(list, kKey), nullptr);
    ASSERT_NE(rowOf(list, "my-lantern-walk-2"), nullptr);
    EXPECT_EQ(list["store"]["Starsmy-lantern-walk"], 3);

    const Ran missing =
        run("./tolvek-import --remove my-lantern-walk --data-dir " + data.string(), dir.path);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no song my-lantern-walk in the library"), std::string::npos);
    // Nothing half-written is left beside the catalogue.
    for (const auto& e : fs::directory_iterator(data / "songs"))
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(Library, ASongThatNoLongerLoadsIsListedWithItsReasonAndCannotBeStarted) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    ASSERT_EQ(add(makeMidi(dir.path), data).code, 0);
    std::ofstream(data / "songs" / "my-lantern-walk.json", std::ios::trunc) << "{\"cut off";

    const json list = songList(data);
    const json* row = rowOf(list, kKey);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)["playButton"], false);
    EXPECT_EQ((*row)["gemsButton"], false);
    EXPECT_NE((*row)["problem"].get<std::string>().find("is not a song"), std::string::npos)
        << (*row)["problem"];

    fs::remove(data / "songs" / "my-lantern-walk.json");
    const json gone = songList(data);
    EXPECT_NE((*rowOf(gone, kKey))["problem"].get<std::string>().find("is missing"),
              std::string::npos);
    const json started = report(data, "--song my-lantern-walk --seconds 1");
    EXPECT_NE(started["songLoadError"].get<std::string>().find("is missing"), std::string::npos);
}

TEST(Library, AMidiDroppedOnTheWindowIsAddedAndOpensUnderMine) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    const fs::path midi = makeMidi(dir.path);
    std::ofstream(dir.path / "notes.txt") << "not a tune";
    const json list =
        songList(data, "0.2 drop " + midi.string() + "\n0.5 snapshot added\n0.7 drop " +
                           (dir.path / "notes.txt").string() + "\n");
    const json& added = list["snapshots"][0];
    EXPECT_EQ(added["libraryDrop"]["text"], "Added \"Lantern Walk\" to your songs, under Mine");
    EXPECT_EQ(added["libraryDrop"]["shown"], true);
    ASSERT_NE(rowOf(added, kKey), nullptr);
    for (const json& r : added["songList"]) EXPECT_EQ(r["shown"], r["key"] == kKey) << r["key"];
    EXPECT_EQ(list["libraryDrop"]["text"],
              "notes.txt was not added: only MIDI files (.mid, .midi) become songs");
    EXPECT_TRUE(fs::exists(data / "songs" / "my-lantern-walk.json"));

    // A file that is not MIDI inside says so; the library keeps what it had.
    std::ofstream(dir.path / "broken.mid") << "MThd";
    const json broken = songList(data, "0.2 drop " + (dir.path / "broken.mid").string() + "\n");
    EXPECT_EQ(broken["libraryDrop"]["text"].get<std::string>().rfind(
                  "broken.mid was not added: it is not a MIDI file that can be read", 0),
              0u)
        << broken["libraryDrop"];
    EXPECT_EQ(broken["songList"].size(), 11u);
}

TEST(Library, ListenAndCheckTakeASongFile) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    const fs::path midi = makeMidi(dir.path);
    ASSERT_EQ(add(midi, data).code, 0);
    const fs::path song = data / "songs" / "my-lantern-walk.json";
    const Ran checked =
        run("./tolvek-import --check " + song.string() + " " + midi.string(), dir.path);
    EXPECT_EQ(checked.code, 0) << checked.err;
    EXPECT_NE(checked.out.find(song.string() + ": ok"), std::string::npos) << checked.out;
    for (const std::string& what : {song.string(), midi.string(), std::string(kKey)}) {
        const Ran listened = run("./tolvek --headless --data-dir " + data.string() + " --listen " +
                                     what + " --out " + (dir.path / "x.wav").string(),
                                 dir.path);
        EXPECT_EQ(listened.code, 0) << what << listened.err;
        EXPECT_NE(listened.out.find("wrote"), std::string::npos) << what << listened.out;
    }
}

TEST(Library, ListeningWithoutASoundDeviceSaysSoAndFails) {
    TempDir dir;
    // No such driver: the device cannot be opened, as on a machine without sound.
    const Ran r = run("SDL_AUDIODRIVER=none-here ./tolvek --listen twinkle", dir.path);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("no sound device could be opened"), std::string::npos) << r.out;
}

TEST(Library, TheImportCommandRefusesWhatCannotBeAPlayersSong) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    struct Case {
        std::string args;
        int code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"--remove twinkle", 2, "is not a key of the player's songs"},
        {"--remove ../catalogue", 2, "is not a key of the player's songs"},
        {"--add x.mid --remove my-x", 2, "--add and --remove do not go together"},
        {"--add x.mid --check twinkle", 2, "takes no song keys"},
        {"--title T x.mid y.json", 2, "--title and --composer go with --add"},
        {"--add " + (dir.path / "none.mid").string(), 1, "cannot read the file"},
    };
    for (const Case& c : cases) {
        const Ran r = run("./tolvek-import " + c.args + " --data-dir " + data.string(), dir.path);
        EXPECT_EQ(r.code, c.code) << c.args << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << r.err;
    }
    EXPECT_FALSE(fs::exists(data / "songs" / "catalogue.json"));
}

// Killed at each of its writes, renames and flushes in turn, an import leaves the library as it
// was or with the song added, never a catalogue cut short or an entry without its song.
TEST(Library, AnImportKilledAtAnyWriteLeavesAWholeCatalogue) {
    if (run("command -v strace", fs::temp_directory_path()).code != 0)
        GTEST_SKIP() << "strace is not installed (packages.txt)";
    TempDir dir;
    const fs::path data = dir.path / "data";
    const fs::path midi = makeMidi(dir.path);
    ASSERT_EQ(add(midi, data, " --title First").code, 0);
    std::size_t before = 1;
    int kills = 0;
    // Each kind of call counted on its own: the Nth write, the Nth flush, the Nth rename.
    for (const std::string call : {"write", "fsync", "rename,renameat,renameat2"}) {
        bool completed = false;
        for (int n = 1; n <= 20 && !completed; ++n) {
            const Ran r =
                // The leak checker of a sanitized build cannot run under strace.
                run("ASAN_OPTIONS=detect_leaks=0 exec strace -f -o /dev/null -e trace=" + call +
                        " -e inject=" + call + ":signal=KILL:when=" + std::to_string(n) +
                        " ./tolvek-import --add " + midi.string() + " --data-dir " + data.string() +
                        " --title Second",
                    dir.path);
            completed = r.code == 0;
            EXPECT_TRUE(completed || r.code == 128 + SIGKILL) << r.code << r.err;
            if (!completed) ++kills;
            std::string problem;
            const std::vector<tv::LibraryEntry> entries = tv::listLibrary(data, {}, &problem);
            EXPECT_EQ(problem, "") << call << " " << n;
            ASSERT_GE(entries.size(), 1u) << call << " " << n;
            EXPECT_EQ(entries[0].song.key, "my-first");
            // Killed after its entry was in place (as it says so), a song stays added.
            EXPECT_TRUE(entries.size() == before || entries.size() == before + 1)
                << entries.size() << " entries after a kill at " << call << " " << n;
            EXPECT_TRUE(!completed || entries.size() == before + 1);
            for (const tv::LibraryEntry& e : entries)
                EXPECT_EQ(e.problem, "") << e.song.key << " after a kill at " << call << " " << n;
            before = entries.size();
        }
        EXPECT_TRUE(completed) << call;
    }
    // The song's write, flush and rename, then the catalogue's, at the least.
    EXPECT_GE(kills, 6);
}

// A title defaults to the MIDI's track name, else the file's name; a key of the shipped songs or
// of the library is never taken again.
TEST(Library, AnAddedSongIsNamedByItsTrackElseItsFileAndNeverTakesAKnownKey) {
    TempDir dir;
    const fs::path data = dir.path / "data";
    const fs::path named = makeMidi(dir.path);
    std::ofstream(dir.path / "untitled.abc") << "X:1\nM:4/4\nL:1/8\nK:C\n"
                                                "C2 D2 E2 F2 | G2 A2 B2 c2 | c2 B2 A2 G2 |\n";
    const fs::path untitled = dir.path / "Evening Song.mid";
    ASSERT_EQ(
        run("abc2midi " + (dir.path / "untitled.abc").string() + " -o '" + untitled.string() + "'",
            dir.path)
            .code,
        0);
    struct Case {
        fs::path midi;
        std::string title;
        std::vector<std::string> shipped;
        std::string key, shownTitle;
    };
    const std::vector<Case> cases = {
        {named, "", {"twinkle"}, "my-lantern-walk", "Lantern Walk"},
        {untitled, "", {"twinkle"}, "my-evening-song", "Evening Song"},
        {untitled, "Evening Song", {}, "my-evening-song-2", "Evening Song"},
        {named, "Kiss", {"my-kiss"}, "my-kiss-2", "Kiss"},
    };
    for (const Case& c : cases) {
        tv::LibraryAddOptions options;
        options.title = c.title;
        std::string error;
        const auto added = tv::addToLibrary(data, c.midi, options, c.shipped, &error);
        ASSERT_TRUE(added) << error;
        EXPECT_EQ(added->song.key, c.key);
        EXPECT_EQ(added->song.title, c.shownTitle);
        EXPECT_NE(tv::loadLibrarySong(data, c.key), nullptr) << c.key;
    }
    EXPECT_EQ(tv::readLibrary(data).size(), cases.size());
}

TEST(LibraryKeys, ATitleBecomesAKeyThatNamesOnlyAFileInTheLibrary) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Lantern Walk", "my-lantern-walk"},
        {"../../etc/passwd", "my-etc-passwd"},
        {"Über / Ärger", "my-ber-rger"},
        {"", "my-song"},
        {"...", "my-song"},
        {"a\\b\0c", "my-a-b"},
        {std::string(80, 'x'), "my-" + std::string(40, 'x')},
    };
    for (const auto& [title, key] : cases) {
        EXPECT_EQ(tv::libraryKeyFor(title), key) << title;
        EXPECT_TRUE(tv::isLibraryKey(key)) << key;
    }
    for (const char* bad : {"twinkle", "my-", "my-../x", "my-a--b", "my-A", "my-a/b", "my-a-"})
        EXPECT_FALSE(tv::isLibraryKey(bad)) << bad;
    EXPECT_TRUE(tv::isLibraryKey("my-lantern-walk-2"));
}

}  // namespace
