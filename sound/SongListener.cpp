#include "sound/SongListener.h"

#include <algorithm>
#include <cmath>

#include "engine/mixer.h"
#include "engine/time.h"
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
    const float t0 = row.notes.front().timeAppear;
    for (const NoteData& n : row.notes)
        latest = std::max(latest, double(n.timeAppear - t0 + row.soundDelay) / ratio);
    return std::isfinite(latest) ? latest : 0.0;
}

}  // namespace

int SongListener::rowCount() const {
    return song && song->titledata ? static_cast<int>(song->titledata->size()) : 0;
}

double SongListener::lengthSeconds() const {
    return song ? songLengthSeconds(*song, speedRatio > 0 ? speedRatio : kSpeedRatio) : 0.0;
}

void SongListener::start() {
    startRoutine(PlayRows());
}

engine::Routine SongListener::PlayRows() {
    const float ratio = speedRatio > 0 ? speedRatio : kSpeedRatio;
    while (!MidiPlayer::Instance()->IsInitialized()) co_await engine::NextFrame{};
    const double begin = engine::Time::timeAsDouble();
    double due = begin;  // exact tap times, so frame rounding never adds up along the song
    double lastNote = begin;
    if (song && song->titledata) {
        const auto rows = song->titledata;  // kept alive while the routine runs
        for (const auto& row : *rows) {
            if (!row) continue;
            if (const double wait = due - engine::Time::timeAsDouble(); wait > 0)
                co_await engine::WaitForSeconds{wait};
            const double now = engine::Time::timeAsDouble();
            taps_.push_back(now - begin);
            MidiPlayer::Instance()->PlayPianoNotes(row->notes, ratio, true, row->soundDelay);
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

engine::Ref<SongListener> startListening(engine::Engine& eng, std::shared_ptr<SongTileData> song,
                                         float speedRatio) {
    if (!song) return {};
    if (!eng.findObjectOfType<MidiPlayer>())
        eng.createObject("MidiPlayer").addComponent<MidiPlayer>();
    auto& listener = eng.createObject("SongListener").addComponent<SongListener>();
    listener.song = std::move(song);
    listener.speedRatio = speedRatio;
    return listener.ref<SongListener>();
}

}  // namespace com::velut::tolvek
