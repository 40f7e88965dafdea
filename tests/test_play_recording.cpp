// Recording a run and replaying it: the same seed, time steps and finger events at the same frames
// end in the same score and store, for a headless run and for a run stepped as the window steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/ad_networks.h"
#include "fake_board.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "harness/play_recording.h"
#include "scenes/Scenes.h"
#include "temp_dir.h"

namespace {

// Each test declares its TempDir first, so it is destroyed last, after the recorder and runner
// that work on the file under its path.
struct TempDir : TempFolder {
    TempDir() : TempFolder("recording") {}
};

// A tile's place in this list is the index that a script names: "miss 0 3" means {0, 3}, the
// fourth tile. Outcome::pressed keeps the same order, so reordering the list changes what the
// expected values mean.
const std::vector<fake::TileSpec> kTiles = {{0, 0}, {0, 1, true}, {0, 2}, {0, 3},
                                            {0, 1}, {0, 0, true}, {0, 2}};
// The recording carries this number and a replay loads the scene that the file names, so the
// replaying engine must have a scene registered under it too.
constexpr int kScene = 2;

// What two runs are compared by. The defaulted == goes member by member, so the order of the
// store's entries counts, and a replay that took one frame more or less differs even if its score
// is the same.
struct Outcome {
    std::vector<std::pair<std::string, engine::StoredValue>> store;
    std::vector<bool> pressed;
    int wrongTaps = 0, missed = 0;
    std::int64_t frames = 0;
    bool operator==(const Outcome&) const = default;
};

// Copies everything out of the runner, so the result can be kept after the runner is gone. It
// needs the board's scene to be open, since the board is used straight after the check.
Outcome outcomeOf(engine::HeadlessRunner& runner) {
    Outcome o;
    o.store = runner.engine().store().entries();
    auto* board = runner.engine().findObjectOfType<fake::Board>();
    EXPECT_NE(board, nullptr);
    for (const auto& t : board->board) o.pressed.push_back(t.info.pressed);
    o.wrongTaps = board->wrongTaps;
    o.missed = board->missed;
    o.frames = runner.engine().frameCount();
    return o;
}

// This registers the builder and creates nothing yet. The board appears once loadSceneNow opens
// the scene, which leaves room for setting the store and opening the recorder in between.
void registerBoard(engine::Engine& e) {
    e.registerScene(kScene, [](engine::Engine& eng) { fake::buildBoard(eng, kTiles); });
}

// Plays a file on a fresh runner without a PlayDriver, so all finger events come from the recorded
// frames. prepareReplay must come before loadSceneNow, because the scene reads the recorded state
// as it opens. A given otherSeed takes the place of the recorded one, with everything else left as
// recorded.
Outcome replay(const std::filesystem::path& file, std::optional<std::uint64_t> otherSeed = {}) {
    std::string error;
    auto rec = engine::loadPlayRecording(file, &error);
    EXPECT_TRUE(rec) << error;
    // The check above has already failed the test here. Returning an empty Outcome lets the test
    // run on without touching the missing recording.
    if (!rec) return {};
    engine::HeadlessOptions o;
    // The seed is an option of the runner's constructor, so it has to be chosen before the runner
    // is made.
    o.seed = otherSeed.value_or(rec->seed);
    engine::HeadlessRunner runner(std::move(o));
    registerBoard(runner.engine());
    engine::prepareReplay(runner, *rec);
    runner.engine().loadSceneNow(rec->scene);
    for (const engine::RecordedFrame& f : rec->frames) engine::replayFrame(runner, f);
    return outcomeOf(runner);
}

TEST(PlayRecording, AHeadlessRunReplaysToTheSameScoreAndStore) {
    TempDir dir;
    const auto file = dir.path / "run.rec";
    Outcome recorded;
    {
        engine::HeadlessOptions o;
        // The same 7 is passed to rec.open below. The recorder is told the seed and the replay
        // takes it from the file, so the two must agree or the replay draws other random numbers.
        o.seed = 7;
        engine::HeadlessRunner runner(std::move(o));
        registerBoard(runner.engine());
        // Both values are set before rec.open, and replay() sets neither, so they can reach the
        // replayed store only through the recording. The quotes, the line break and the negative
        // number try the writing of each kind.
        runner.engine().store().setString("Levels", "twin\nkle \"x\"");  // escaped on its line
        runner.engine().store().setInt("Gems", -3);
        // The autoplayer, one missed tile and a wrong tap, so that the run is not a trivial one.
        auto script = engine::parsePlayScript("0 miss 0 3\n2 press 5 1000 100\n2.1 release 5\n");
        ASSERT_TRUE(script);
        // The last argument turns the autoplayer on beside the script, which is why the tiles get
        // pressed although the script names just one miss and one press.
        engine::PlayDriver driver(runner.engine(), std::move(*script), true);
        engine::PlayRecorder rec;
        // Opened ahead of the scene so that the file holds the store as the scene finds it. Opened
        // later, it would hold what the scene had already changed, and the replay would apply
        // those changes twice.
        ASSERT_TRUE(rec.open(file, 7, runner.engine(), kScene));
        runner.engine().loadSceneNow(kScene);
        // The order within a pass matters: the driver puts in the fingers for the coming frame,
        // the runner steps it, and the recorder then writes the step just taken with the events of
        // that frame.
        while (runner.elapsed() < 5) {
            driver.beforeFrame(runner.elapsed());
            runner.frame();
            rec.frame(runner.frameTime(), runner.engine().input().frameEvents());
        }
        // The recording has to be closed before replay() reads it, and a failure to finish it
        // stops the test here instead of showing up as a puzzling difference later.
        ASSERT_TRUE(rec.close());
        recorded = outcomeOf(runner);
    }
    // Guards against a run cut short: five seconds at 60 frames a second come to about 300 frames,
    // and the bound leaves a little room below that.
    EXPECT_GT(recorded.frames, 290);
    EXPECT_EQ(recorded.missed, 1);
    EXPECT_GE(recorded.wrongTaps, 1);
    // The one false is at index 3, the tile named by "miss 0 3". It agrees with the count of one
    // missed tile above.
    EXPECT_EQ(recorded.pressed, (std::vector<bool>{true, true, true, false, true, true, true}));

    EXPECT_EQ(replay(file), recorded);
    // The seed is part of it: the presses' random bonus differs under another one.
    EXPECT_NE(replay(file, 8).store, recorded.store);
}

TEST(PlayRecording, AWindowRunReplaysWithItsOwnTimeStepsScreenChangesAndFocus) {
    TempDir dir;
    const auto file = dir.path / "window.rec";
    Outcome recorded;
    {
        // Stepped as the window steps the engine: measured time steps, a resize, a focus loss.
        engine::HeadlessOptions o;
        o.seed = 11;
        // replay() does not set a screen size, so 540 x 960 has to come back from the recording's
        // own screen line. With another size, the recorded finger points would land elsewhere on
        // the board.
        o.config.screenWidth = 540;
        o.config.screenHeight = 960;
        engine::HeadlessRunner runner(std::move(o));
        registerBoard(runner.engine());
        engine::PlayDriver driver(runner.engine(), {}, true);
        engine::PlayRecorder rec;
        ASSERT_TRUE(rec.open(file, 11, runner.engine(), kScene));
        runner.engine().loadSceneNow(kScene);
        // Uneven on purpose, so that a replay with a fixed step could not match. The five add up
        // to 0.1007 seconds, and 400 frames go through them 80 times, which makes 8.056 seconds.
        const double steps[] = {0.0131, 0.0219, 0.0167, 0.0402, 0.0088};
        for (int i = 0; i < 400; ++i) {
            // The runner makes the change and the recorder is told of it separately. Both happen
            // before rec.frame, because a change belongs to the frame written after it, here frame
            // 100.
            if (i == 100) {
                runner.setScreenSize(720, 1280);
                rec.screen(720, 1280);
            }
            // The condition i == 230 doubles as the new state: false at 200, when the focus is
            // lost, and true at 230, when it returns. Frames 200 to 229 thus run without focus.
            if (i == 200 || i == 230) {
                runner.engine().setFocus(i == 230);
                rec.focus(i == 230);
            }
            driver.beforeFrame(runner.elapsed());
            const double dt = steps[i % 5];
            runner.frame(dt);
            // The very dt handed to the runner is recorded, so the replay steps by the same
            // amounts.
            rec.frame(dt, runner.engine().input().frameEvents());
        }
        ASSERT_TRUE(rec.close());
        recorded = outcomeOf(runner);
    }
    // A run in which nothing was pressed would replay equal and prove little. This floor shows
    // that the autoplayer did play, through the resize and the focus loss.
    EXPECT_GT(std::count(recorded.pressed.begin(), recorded.pressed.end(), true), 3);
    EXPECT_EQ(replay(file), recorded);
}

TEST(PlayRecording, TheWallClockIsRecordedAsTheSceneOpensAndAtEachJump) {
    TempDir dir;
    const auto file = dir.path / "clock.rec";
    engine::WallClock::TimePoint recordedEnd;
    {
        engine::HeadlessRunner runner;
        registerBoard(runner.engine());
        // Moves the clock away from where a new runner starts it. Without the recorded starting
        // moment, the replay would end 30 hours off.
        runner.platform().fakeClock().advance(std::chrono::hours(30));
        engine::PlayRecorder rec;
        ASSERT_TRUE(rec.open(file, 1, runner.engine(), kScene));
        runner.engine().loadSceneNow(kScene);
        for (int i = 0; i < 20; ++i) {
            if (i == 10) {
                runner.platform().fakeClock().advance(-std::chrono::minutes(25));
                // The jump is reported before the frame it belongs to is written, so the replay
                // sets its clock back after ten frames as well.
                rec.clock(runner.engine().platform().clock());
            }
            runner.frame();
            rec.frame(runner.frameTime(), runner.engine().input().frameEvents());
        }
        ASSERT_TRUE(rec.close());
        recordedEnd = runner.engine().platform().clock().now();
    }
    std::string error;
    auto rec = engine::loadPlayRecording(file, &error);
    ASSERT_TRUE(rec) << error;
    engine::HeadlessRunner runner;
    registerBoard(runner.engine());
    engine::prepareReplay(runner, *rec);
    runner.engine().loadSceneNow(rec->scene);
    for (const engine::RecordedFrame& f : rec->frames) engine::replayFrame(runner, f);
    // Both clocks have run 30 hours, minus 25 minutes, plus twenty frames. A lost jump would show
    // as 1500 seconds and a lost start as 108000, far above the millisecond allowed for rounding.
    EXPECT_NEAR(
        std::chrono::duration<double>(runner.engine().platform().clock().now() - recordedEnd)
            .count(),
        0, 1e-3);
}

// The board writes the day counter ("date", "daysLeft") from the local day as it opens: the
// replay opens it at the recorded run's moment and offset from UTC, so that its store is the
// recorded run's, key for key. A recording made before the start was written keeps what it meant:
// the scene opens at the runner's own moment.
TEST(PlayRecording, TheSceneOpensAtTheRecordedMomentSoTheStoreIsTheSame) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::chrono::seconds utc, offset;
        int day;  // the local day of month the board counts from
    };
    // The clock's start falls on the 10th, so 13 days later is the 23rd. The second case puts
    // local time 14.5 + 1 = 15.5 hours later, past midnight into the 11th. The third puts it 9.5 +
    // 1 = 10.5 hours earlier, back into the 9th.
    const Case cases[] = {
        {"another day", engine::kRecordingClockStart + 24h * 13, 0s, 23},
        {"the offset moves the day", engine::kRecordingClockStart + 14h + 30min, 1h, 11},
        {"a day behind UTC", engine::kRecordingClockStart - 9h - 30min, -1h, 9},
    };
    TempDir dir;
    const auto file = dir.path / "day.rec";
    // Shared by the recorded and the replayed run, so that both open the same scenes with the same
    // level. The registered scenes are used here in place of fake::Board.
    auto openBoard = [](engine::HeadlessRunner& runner) {
        com::velut::tolvek::scenes::registerScenes(runner.engine());
        runner.engine().store().setString("Levels", "twinkle");
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, engine::StoredValue>> recorded;
        {
            engine::HeadlessOptions o;
            o.seed = 3;
            engine::HeadlessRunner runner(std::move(o));
            openBoard(runner);
            // Moment and offset are set before the recorder and the scene open, since the day is
            // worked out as the scene opens.
            runner.platform().fakeClock().current = engine::WallClock::TimePoint(c.utc);
            runner.platform().fakeClock().offset = c.offset;
            engine::PlayDriver driver(runner.engine(), {}, true);
            engine::PlayRecorder rec;
            ASSERT_TRUE(rec.open(file, 3, runner.engine(), kScene));
            runner.engine().loadSceneNow(kScene);
            while (runner.elapsed() < 3) {
                driver.beforeFrame(runner.elapsed());
                runner.frame();
                rec.frame(runner.frameTime(), runner.engine().input().frameEvents());
            }
            ASSERT_TRUE(rec.close());
            recorded = runner.engine().store().entries();
        }
        const auto date = std::find_if(recorded.begin(), recorded.end(),
                                       [](const auto& kv) { return kv.first == "date"; });
        ASSERT_NE(date, recorded.end()) << c.what;
        // std::get also checks the type: a date stored as a text would throw here.
        EXPECT_EQ(std::get<int32_t>(date->second), c.day) << c.what;

        // Takes the text and not the file, so that the same recording can be replayed whole and
        // then again with one line cut out.
        auto replayed = [&](const std::string& text) {
            std::string error;
            auto rec = engine::parsePlayRecording(text, &error);
            EXPECT_TRUE(rec) << error;
            engine::HeadlessOptions o;
            o.seed = rec->seed;
            engine::HeadlessRunner runner(std::move(o));
            openBoard(runner);
            engine::prepareReplay(runner, *rec);
            runner.engine().loadSceneNow(rec->scene);
            for (const engine::RecordedFrame& f : rec->frames) engine::replayFrame(runner, f);
            return runner.engine().store().entries();
        };
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(replayed(text), recorded) << c.what;

        // Without its start line the scene opens on the runner's own day, the 10th.
        const std::size_t start = text.find("\nstart ");
        ASSERT_NE(start, std::string::npos);
        // Cuts the line together with the line break before it and keeps the one after it, so
        // "a\nstart 5\nb" becomes "a\nb" and its neighbours stay separate lines.
        const std::string old = text.substr(0, start) + text.substr(text.find('\n', start + 1));
        const auto oldStore = replayed(old);
        const auto oldDate = std::find_if(oldStore.begin(), oldStore.end(),
                                          [](const auto& kv) { return kv.first == "date"; });
        ASSERT_NE(oldDate, oldStore.end()) << c.what;
        // The 10th comes out in all three cases, although they were recorded on the 23rd, 11th and
        // 9th, which shows that the start line alone carries the day.
        EXPECT_EQ(std::get<int32_t>(oldDate->second), 10) << c.what;
    }
}

// Asks the first advert network for a rewarded advert every tenth frame and logs what came back.
struct AdvertLoader final : engine::Component {
    // Shared with the test, which reads the log after the runner that held this component is gone.
    std::shared_ptr<std::vector<std::string>> log;
    explicit AdvertLoader(std::shared_ptr<std::vector<std::string>> l) : log(std::move(l)) {}
    void update() override {
        // Counted in frames and not in seconds, so a replay asks at the same frames as the
        // recorded run.
        if (engine().frameCount() % 10 != 0) return;
        // The callback holds its own copy of the log's pointer instead of this, since the answer
        // may come some frames after the question.
        engine().platform().firstAdNetwork().LoadRewarded(
            "unit", {}, [log = log](auto ad, std::optional<engine::ads::AdError> error) {
                log->push_back(ad ? "loaded" : error->message);
            });
    }
};

TEST(PlayRecording, TheAdvertNetworksAndTheInternetReplayAsRecorded) {
    TempDir dir;
    const auto file = dir.path / "ads.rec";
    auto withLoader = [](engine::Engine& e, std::shared_ptr<std::vector<std::string>> log) {
        e.registerScene(kScene, [log](engine::Engine& eng) {
            fake::buildBoard(eng, kTiles);
            eng.createObject("loader").addComponent<AdvertLoader>(log);
        });
    };
    auto recorded = std::make_shared<std::vector<std::string>>();
    {
        engine::HeadlessOptions o;
        o.seed = 5;
        engine::HeadlessRunner runner(std::move(o));
        withLoader(runner.engine(), recorded);
        // With a fill of 0.5 and a failure rate of 0.2 the answers depend on random draws, so an
        // equal log needs equal draws. The replay below never calls setSettings and has to get
        // these from the recording.
        engine::ads::fakeAdNetworks(runner.engine().platform())
            ->setSettings(
                *engine::ads::parseAdsSettings("first=fill:0.5,fail-load:0.2,latency:0.1"));
        auto script = engine::parsePlayScript(
            "0 ads first no-fill\n1 net off\n2 net on\n2.5 ads first off\n3 ads first on\n"
            "3 ads first ready\n");
        ASSERT_TRUE(script);
        engine::PlayDriver driver(runner.engine(), std::move(*script));
        // Applies the script's lines for second 0 before the recorder and the scene open. The
        // forced "no-fill" is therefore in place for the first request, as the first log entry
        // shows.
        driver.applyOpeningSettings();
        engine::PlayRecorder rec;
        ASSERT_TRUE(rec.open(file, 5, runner.engine(), kScene));
        runner.engine().loadSceneNow(kScene);
        while (runner.elapsed() < 4) {
            // The driver only counts its changes, so the count is compared around beforeFrame. Two
            // lines due in the same frame, like those at second 3, raise it by two and are
            // recorded once, as the state they leave behind.
            const int changes = driver.networkChanges();
            driver.beforeFrame(runner.elapsed());
            if (driver.networkChanges() != changes) rec.adNetworks(runner.engine());
            runner.frame();
            rec.frame(runner.frameTime(), runner.engine().input().frameEvents());
        }
        ASSERT_TRUE(rec.close());
    }
    ASSERT_GT(recorded->size(), 10u);
    EXPECT_EQ(recorded->front(), "no fill");
    EXPECT_NE(std::find(recorded->begin(), recorded->end(), "no internet"), recorded->end());
    EXPECT_NE(std::find(recorded->begin(), recorded->end(), "loaded"), recorded->end());

    std::string error;
    auto rec = engine::loadPlayRecording(file, &error);
    ASSERT_TRUE(rec) << error;
    auto replayed = std::make_shared<std::vector<std::string>>();
    engine::HeadlessOptions o;
    o.seed = rec->seed;
    engine::HeadlessRunner runner(std::move(o));
    withLoader(runner.engine(), replayed);
    engine::prepareReplay(runner, *rec);
    runner.engine().loadSceneNow(rec->scene);
    for (const engine::RecordedFrame& f : rec->frames) engine::replayFrame(runner, f);
    // This run has no driver and no script: outages, settings and forced outcomes come from the
    // recorded frames. The logs must agree entry by entry, in order.
    EXPECT_EQ(*replayed, *recorded);
}

TEST(PlayRecording, RefusesWhatIsNoRecordingWithTheLine) {
    const std::string head = "tolvek-recording 1\nseed 3\nscreen 1080 1920\n";
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "the recording ends before its \"scene N\" line"},
        {"tolvek-recording 1\nseed 3\nscreen 1 1\n", "ends before its \"scene N\" line"},
        {"hello\n", "line 1: not a recording"},
        {"tolvek-recording 2\n", "line 1: a recording of version 2"},
        {"tolvek-recording 1\nseed -1\n", "line 2: needs \"seed N\""},
        {"tolvek-recording 1\nseed 3\nscreen 0 10\n", "line 3: needs \"screen WIDTH HEIGHT\""},
        {head + "store [\"a\"]\n", "line 4: needs \"store [KEY, VALUE]\""},
        {head + "store [\"a\", 1.5]\n", "line 4: stores a value that is neither"},
        {head + "store [\"a\", 4294967296]\n", "line 4: stores a value that is neither"},
        {head + "frame 0.1\n", "line 4: needs \"store [KEY, VALUE]\" or \"scene N\""},
        {head + "scene 2\ndown 0 1 2 3\n", "line 5: an event before the first frame"},
        {head + "scene 2\nframe -1\n", "line 5: needs \"frame SECONDS\""},
        {head + "scene 2\nframe nan\n", "line 5: needs \"frame SECONDS\""},
        {head + "scene 2\nframe 0.1\ndown 0 1 2\n", "line 6: needs \"down FINGER X Y TIME\""},
        {head + "scene 2\nframe 0.1\nup 0 inf 2 0\n", "line 6: needs \"up FINGER X Y TIME\""},
        {head + "scene 2\nfocus 2\n", "line 5: needs \"focus 0|1\""},
        {head + "scene 2\njump\n", "line 5: has \"jump\", which a recording does not"},
        {head + "scene 2\nsnapshot\n", "line 5: needs \"snapshot LABEL\""},
        {head + "scene 2\nads first=fill:2\n", "line 5: needs \"ads SETTINGS\": first fill"},
        {head + "scene 2\nads\n", "line 5: needs \"ads SETTINGS\""},
        {head + "scene 2\nforce third ready\n", "line 5: needs \"force first|second OUTCOME\""},
        {head + "scene 2\nforce first soon\n", "line 5: needs \"force first|second"},
        {head + "scene 2\nnet 2\n", "line 5: needs \"net 0|1\""},
    };
    // The expected text is searched for within the message, so a case may give just the part that
    // matters to it.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::parsePlayRecording(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    // The header and a scene line are enough: a run that was stopped before its first frame is
    // still a valid recording.
    auto empty = engine::parsePlayRecording(head + "scene 1\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->scene, 1);
    EXPECT_TRUE(empty->frames.empty());

    // What happens between frames belongs to the next frame.
    auto between = engine::parsePlayRecording(
        head +
        "scene 2\nsnapshot after the start\nscreen 540 960\nfocus 0\nframe 0.25\n"
        "down 3 1.5 -2 0.125\nframe 0.5\n");
    ASSERT_TRUE(between);
    // Changes stand before the line of their frame and finger events after it. The "down" line
    // therefore belongs to the frame of 0.25 seconds, not to the one of 0.5 that follows it.
    ASSERT_EQ(between->frames.size(), 2u);
    const engine::RecordedFrame& first = between->frames[0];
    EXPECT_EQ(first.snapshots, std::vector<std::string>{"after the start"});
    EXPECT_EQ(first.screen, (std::pair{540, 960}));
    EXPECT_EQ(first.focus, false);
    EXPECT_DOUBLE_EQ(first.dt, 0.25);
    ASSERT_EQ(first.events.size(), 1u);
    EXPECT_EQ(first.events[0].fingerId, 3);
    EXPECT_FLOAT_EQ(first.events[0].position.y, -2);
    EXPECT_DOUBLE_EQ(first.events[0].timestamp, 0.125);
    // A change is held by one frame and not repeated in the next: an unset screen means that the
    // size stays as it was.
    EXPECT_TRUE(between->frames[1].snapshots.empty());
    EXPECT_FALSE(between->frames[1].screen);
}

TEST(PlayRecording, AFileThatCannotBeWrittenIsSaidAtOnce) {
    engine::HeadlessRunner runner;
    engine::PlayRecorder rec;
    std::string error;
    // The folder does not exist, so open has to report the failure itself, before a run is played
    // whose recording would be lost.
    EXPECT_FALSE(rec.open("/no/such/folder/run.rec", 0, runner.engine(), 0, &error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
    EXPECT_FALSE(engine::loadPlayRecording("/no/such/folder/run.rec", &error));
    EXPECT_NE(error.find("cannot read the recording"), std::string::npos) << error;
}

}  // namespace
