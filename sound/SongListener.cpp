/*
 * Plays a song through the piano note player row by row, either rendering it to a WAV file or
 * stepping it in real time. Both drivers put a listener into an engine through startListening,
 * then step frames until its routine finishes, a stop is requested or a limit runs out. The
 * routine waits for the piano samples, hands over each row's notes at its tap time, then waits for
 * the last note and the ring-out. lengthSeconds() adds up the same row times without playing, and
 * both drivers derive their limit from it.
 */
#include "sound/SongListener.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/headless.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/resources.h"
#include "engine/stop_request.h"
#include "engine/time.h"
#include "engine/wav.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

namespace {

// A row's duration as the listener waits it; bad data counts as no time rather than forever.
double rowSeconds(const TileData& row, float ratio) {
    return std::isfinite(row.duration) && row.duration > 0 ? row.duration / ratio : 0.0;
}

// The latest moment, after its tap, at which a note of the row is due (the player's own rule).
double lastNoteDelay(const TileData& row, float ratio) {
    if (row.notes.empty()) return 0;
    double latest = 0;
    // Offsets count from the first note: with notes at 2.0 and 2.3, a soundDelay of 0.06 and ratio
    // 1.2, the result is 0.36 / 1.2 = 0.3 s.
    const float t0 = row.notes.front().timeAppear;
    for (const NoteData& n : row.notes)
        latest = std::max(latest, double(n.timeAppear - t0 + row.soundDelay) / ratio);
    // std::max keeps its first argument against a NaN, so just a positive infinity fails this
    // check, and it turns the whole row's delay into 0.
    return std::isfinite(latest) ? latest : 0.0;
}

void report(std::ostream& progress, std::string_view key, const SongListener& l, double seconds) {
    progress << "listen " << key << ": " << std::to_string(static_cast<int>(seconds)) << " s, row "
             << l.rowsPlayed() << " of " << l.rowCount() << "\n"
             << std::flush;
}

}  // namespace

int SongListener::rowCount() const {
    return song && song->titledata ? static_cast<int>(song->titledata->size()) : 0;
}

double SongListener::lengthSeconds() const {
    // A zero, negative or NaN ratio falls back to the default, so nothing divides by zero;
    // PlayRows makes the same choice.
    const float ratio = speedRatio > 0 ? speedRatio : kSpeedRatio;
    double tap = 0, end = 0;
    if (song && song->titledata)
        for (const auto& row : *song->titledata) {
            if (!row) continue;
            // The length ends at the latest note, not at the last row's end: two rows of 0.6 at
            // ratio 1.2, each with one undelayed note, are tapped at 0 and 0.5 and give 0.5, not
            // 1.0.
            end = std::max(end, tap + lastNoteDelay(*row, ratio));
            tap += rowSeconds(*row, ratio);
        }
    return end;
}

void SongListener::start() {
    startRoutine(PlayRows());
}

engine::Routine SongListener::PlayRows() {
    const float ratio = speedRatio > 0 ? speedRatio : kSpeedRatio;
    while (!MidiPlayer::Instance()->IsInitialized()) co_await engine::NextFrame{};
    // Read after loading, so tap times leave out the time the samples took.
    const double begin = engine::Time::timeAsDouble();
    double due = begin;  // exact tap times, so frame rounding never adds up along the song
    double lastNote = begin;
    if (song && song->titledata) {
        const auto rows = song->titledata;  // kept alive while the routine runs
        for (const auto& row : *rows) {
            if (!row) continue;
            // A row already due is played without a wait. A tap 0.01 s late leaves due untouched,
            // so the wait for the next row is 0.01 s shorter.
            if (const double wait = due - engine::Time::timeAsDouble(); wait > 0)
                co_await engine::WaitForSeconds{wait};
            const double now = engine::Time::timeAsDouble();
            taps_.push_back(now - begin);
            MidiPlayer::Instance()->PlayPianoNotes(row->notes, ratio, true, row->soundDelay);
            // Counted from the actual tap, because the player schedules notes from the call; the
            // maximum is kept since an earlier row's note can outlast later ones.
            lastNote = std::max(lastNote, now + lastNoteDelay(*row, ratio));
            due += rowSeconds(*row, ratio);
        }
    }
    if (const double wait = lastNote - engine::Time::timeAsDouble(); wait > 0)
        co_await engine::WaitForSeconds{wait};
    co_await engine::NextFrame{};  // the last delayed notes start in this frame at the latest
    const double ringEnd = engine::Time::timeAsDouble() + kRingOutSeconds;
    while (engine().mixer().playingCount() > 0 && engine::Time::timeAsDouble() < ringEnd)
        co_await engine::NextFrame{};
    finished_ = true;
}

engine::Ref<SongListener> startListening(engine::Engine& eng, std::string_view songKey,
                                         float speedRatio) {
    const std::string name = "songs/" + std::string(songKey);
    std::string reason;
    auto text = eng.resources().loadText(name, &reason);
    if (!text) {
        engine::logError("cannot listen to \"" + std::string(songKey) + "\": " + reason);
        return {};
    }
    std::string error;
    auto song = parseSong(*text, &error);
    if (!song) {
        engine::logError("cannot listen to \"" + std::string(songKey) + "\": " + error);
        return {};
    }
    // Reached only with a parsed song, so a failed load adds no objects to the scene.
    if (!eng.findObjectOfType<MidiPlayer>())
        eng.createObject("MidiPlayer").addComponent<MidiPlayer>();
    auto& listener = eng.createObject("SongListener").addComponent<SongListener>();
    listener.song = std::move(song);
    listener.speedRatio = speedRatio;
    return listener.ref<SongListener>();
}

int renderListenWav(std::string_view songKey, const std::filesystem::path& out,
                    const std::filesystem::path& assetsDir, std::ostream& progress) {
    engine::HeadlessOptions options;
    options.assetsDir = assetsDir;
    engine::HeadlessRunner runner(std::move(options));
    auto listener = startListening(runner.engine(), songKey);
    if (!listener) return 1;
    const double length = listener->lengthSeconds();
    progress << "listen " << songKey << ": " << listener->rowCount() << " rows, "
             << std::to_string(length) << " s at speed ratio " << listener->speedRatio
             << ", rendering to " << out.string() << "\n"
             << std::flush;
    // However the song ends, the render stops: its length, the ring-out and a margin.
    const int maxFrames =
        static_cast<int>((length + SongListener::kRingOutSeconds + 10) / runner.frameTime());
    double nextReport = 5;
    // Frames spent loading the piano use up part of the 10 s margin, since the length counts from
    // the first tap. At 60 frames a second a 60 s song gets about (60 + 5 + 10) * 60 = 4500
    // frames.
    for (int frame = 0;
         listener && !listener->finished() && frame < maxFrames && !engine::stopRequested();
         ++frame) {
        runner.frame();
        if (runner.elapsed() >= nextReport) {
            report(progress, songKey, *listener, runner.elapsed());
            nextReport += 5;
        }
    }
    std::string error;
    // A render cut short by a stop request or the frame limit is still written.
    if (!engine::writeWav(out, runner.audio(), engine::Mixer::kChannels, runner.audioSampleRate(),
                          &error)) {
        engine::logError("cannot write the listening render: " + error);
        return 1;
    }
    progress << "listen " << songKey << ": wrote " << out.string() << " ("
             << std::to_string(double(runner.audio().size() / 2) / runner.audioSampleRate())
             << " s)\n"
             << std::flush;
    return 0;
}

int playListenLive(engine::Engine& eng, std::string_view songKey, std::ostream& progress,
                   const std::function<void(double)>& afterFrame) {
    auto listener = startListening(eng, songKey);
    if (!listener) return 1;
    progress << "listen " << songKey << ": " << listener->rowCount() << " rows, "
             << std::to_string(listener->lengthSeconds()) << " s at speed ratio "
             << listener->speedRatio << "\n"
             << std::flush;
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(16667);
    const auto begin = Clock::now();
    auto last = begin;
    const double limit = listener->lengthSeconds() + SongListener::kRingOutSeconds + 10;
    double nextReport = 5;
    while (listener && !listener->finished() && !engine::stopRequested()) {
        // The next frame is timed from the actual wake-up, so a late one isn't followed by a burst
        // of short ones. Waking after 20 ms steps 0.020 s and then sleeps until 36.667 ms.
        std::this_thread::sleep_until(last + kFrame);
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        eng.step(dt);
        if (afterFrame) afterFrame(dt);
        const double elapsed = std::chrono::duration<double>(now - begin).count();
        if (elapsed >= nextReport) {
            report(progress, songKey, *listener, elapsed);
            nextReport += 5;
        }
        if (elapsed > limit) break;
    }
    progress << "listen " << songKey << ": done\n" << std::flush;
    return 0;
}

}  // namespace com::velut::tolvek
