/*
 * Plays one song through a listener, either rendered offline to a WAV file or live on the sound
 * device. Both ways load the song with the same helper, then step an engine frame by frame until
 * the listener has finished, a stop is requested or the time limit passes. The offline run counts
 * fixed frames, while the live one measures wall time. A song that does not load ends either run
 * with exit code 1 before its first frame.
 */
#include "app/listen_command.h"

#include <chrono>
#include <string>
#include <thread>

#include "desktop/audio_device.h"
#include "desktop/platform_desktop.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/stop_request.h"
#include "harness/headless_runner.h"
#include "song/PlayerLibrary.h"
#include "sound/SongListener.h"

namespace app {

namespace {

namespace tv = com::velut::tolvek;

// The live run steps the same frame time as the offline render, so both play the same frames.
constexpr double kFrameSeconds = engine::HeadlessOptions::kDefaultFrameTime;
// In seconds of the run: lines are due at 5, 10, 15 and so on. A long stall prints at most one
// line a frame until it has caught up.
constexpr double kProgressEverySeconds = 5;

// The song from the game's song loader (with its checks of the key; a player's song from the data
// folder) or from a song file named by its path, and a listener playing it.
engine::Ref<tv::SongListener> listen(engine::Engine& eng, std::string_view songKey) {
    std::string reason;
    auto song = tv::isSongFileArgument(songKey)
                    ? tv::loadSongFile(songKey, &reason)
                    : tv::loadSongByKey(eng.resources(), songKey, &reason);
    // The empty reference returned here is what both callers turn into exit code 1; the reason
    // goes only to the log.
    if (!song) {
        engine::logError("cannot listen to \"" + std::string(songKey) + "\": " + reason);
        return {};
    }
    return tv::startListening(eng, std::move(song));
}

// However the song ends, a run stops: its length, the ring-out and a margin.
double limitSeconds(const tv::SongListener& l) {
    return l.lengthSeconds() + tv::SongListener::kRingOutSeconds + 10;
}

// The seconds are cut to a whole number, so 5.9 prints as 5. The flush shows each line at once
// even when the output is a pipe.
void reportProgress(std::ostream& progress, std::string_view key, const tv::SongListener& l,
                    double seconds) {
    progress << "listen " << key << ": " << std::to_string(static_cast<int>(seconds)) << " s, row "
             << l.rowsPlayed() << " of " << l.rowCount() << "\n"
             << std::flush;
}

}  // namespace

int renderListenWav(std::string_view songKey, const std::filesystem::path& out,
                    const std::filesystem::path& assetsDir, std::ostream& progress) {
    engine::HeadlessOptions options;
    options.config.assetsDir = assetsDir;
    engine::HeadlessRunner runner(std::move(options));
    auto listener = listen(runner.engine(), songKey);
    if (!listener) return 1;
    progress << "listen " << songKey << ": " << listener->rowCount() << " rows, "
             << std::to_string(listener->lengthSeconds()) << " s at speed ratio "
             << listener->speedRatio << ", rendering to " << out.string() << "\n"
             << std::flush;
    std::string error;
    // Opened only after the song has loaded, so a mistyped key never touches an existing file at
    // this path.
    if (!runner.writeAudioTo(out, &error)) {
        engine::logError("cannot write the listening render: " + error);
        return 1;
    }
    // The limit as a count of frames: 80 s at 1/60 s a frame is about 4800.
    const int maxFrames = static_cast<int>(limitSeconds(*listener) / runner.frameTime());
    double nextReport = kProgressEverySeconds;
    for (int frame = 0;
         listener && !listener->finished() && frame < maxFrames && !engine::stopRequested();
         ++frame) {
        runner.frame();
        if (runner.elapsed() >= nextReport) {
            reportProgress(progress, songKey, *listener, runner.elapsed());
            nextReport += kProgressEverySeconds;
        }
    }
    // Also reached after a stop request or the frame limit, so a partly rendered file is finished
    // too. The 0 returned below then stands unless runListen replaces it with the stop's exit
    // code.
    if (!runner.finishAudio(&error)) {
        engine::logError("cannot write the listening render: " + error);
        return 1;
    }
    // The cast keeps the fraction of a second: 72000 frames at 48000 a second is 1.5 s, where
    // whole-number division could give 1.
    progress << "listen " << songKey << ": wrote " << out.string() << " ("
             << std::to_string(double(runner.audioFramesWritten()) / runner.audioSampleRate())
             << " s)\n"
             << std::flush;
    return 0;
}

int playListenLive(std::string_view songKey, const std::filesystem::path& assetsDir,
                   std::ostream& progress) {
    engine::EngineConfig config;
    config.assetsDir = assetsDir;
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    config.realClock = desktop::performanceClock();
    engine::Engine eng(std::move(config));
    // Declared after the engine whose mixer it is given, so it is destroyed before that engine.
    desktop::AudioDevice device(eng.mixer());
    // Listening to silence for the song's length helps nobody: say so and stop.
    if (!device.open()) {
        progress << "listen " << songKey
                 << ": no sound device could be opened; check the sound settings, or render the "
                    "song to a file with --headless --listen "
                 << songKey << " --out FILE.wav\n"
                 << std::flush;
        return 1;
    }
    auto listener = listen(eng, songKey);
    if (!listener) return 1;
    progress << "listen " << songKey << ": " << listener->rowCount() << " rows, "
             << std::to_string(listener->lengthSeconds()) << " s at speed ratio "
             << listener->speedRatio << "\n"
             << std::flush;
    using Clock = std::chrono::steady_clock;
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    const auto begin = Clock::now();
    auto last = begin;
    const double limit = limitSeconds(*listener);
    double nextReport = kProgressEverySeconds;
    while (listener && !listener->finished() && !engine::stopRequested()) {
        // Each wait counts from the last wake, not from a fixed grid. Waking 3 ms late makes this
        // step 3 ms longer, since dt is measured, so the song keeps up with wall time.
        std::this_thread::sleep_until(last + frame);
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        eng.step(dt);
        device.pumpSilent(dt);
        const double elapsed = std::chrono::duration<double>(now - begin).count();
        if (elapsed >= nextReport) {
            reportProgress(progress, songKey, *listener, elapsed);
            nextReport += kProgressEverySeconds;
        }
        // Wall time since the loop began; running out of it still ends as done, with exit code 0.
        if (elapsed > limit) break;
    }
    progress << "listen " << songKey << ": done\n" << std::flush;
    return 0;
}

}  // namespace app
