#include "sound/MidiPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"
#include "song/MainMenuController.h"
#include "sound/AudioManager.h"

namespace com::velut::tolvek {

using Tolvek::Utils::AudioManager;

void MidiPlayer::awake() {
    // The player needs an audio source on its own object.
    if (!gameObject().getComponent<engine::AudioSource>())
        gameObject().addComponent<engine::AudioSource>();
}

void MidiPlayer::start() {
    Initialize();
}

void MidiPlayer::Initialize() {
    if (isInitialized) return;
    if (!auPlaySoundNotes) {
        if (auto* own = gameObject().getComponent<engine::AudioSource>())
            auPlaySoundNotes = own->ref<engine::AudioSource>();
    }
    pianoSoundIndexByName = {};
    pianoSoundIndexByID = {};
    pianoSoundIndexByName.reserve(100);
    pianoSoundIndexByID.reserve(100);
    startRoutine(IELoadPianoSound("Piano/", nullptr));
    AudioManager::Instance()->Volume(0.8f);
}

void MidiPlayer::ShowStatus(const std::string& message) {
    if (status_Text) status_Text->text = message;
}

std::vector<bool> MidiPlayer::KeysToDecode() const {
    std::vector<bool> keys(kLastNote + 1, true);
    if (loadEveryKey) return keys;
    const auto* loader = engine().findObjectOfType<MainMenuController>(true);
    const SongTileData* song = loader ? loader->loadedSong().get() : nullptr;
    if (!song || !song->titledata) return keys;
    std::fill(keys.begin(), keys.end(), false);
    for (const auto& row : *song->titledata)
        if (row)
            for (const NoteData& note : row->notes)
                if (note.nodeID >= kFirstNote && note.nodeID <= kLastNote) keys[note.nodeID] = true;
    return keys;
}

// Each frame loads samples until 20 ms of real time are spent (or 8 samples), then yields: a slow
// device takes more frames, a fast one fewer, and the frame rate holds either way. Only the keys
// the song uses are decoded; the others get their ids too and decode if something plays them.
// Every key counts towards the frame's share, so the frames loading takes are as before.
engine::Routine MidiPlayer::IELoadPianoSound(std::string, std::function<void()> onCompleted) {
    ShowStatus("Midi In it:");
    const std::vector<bool> decode = KeysToDecode();
    double lastRelease = engine::Time::realtimeSinceStartupAsDouble();
    int thisFrame = 0;
    for (int n = kFirstNote; n <= kLastNote; ++n) {
        const std::string name = std::to_string(n);
        ShowStatus("Before Load Sound :");
        AudioManager* backEnd = AudioManager::Instance();
        const int id = decode[n] ? backEnd->LoadSound("Piano/" + name)
                                 : backEnd->LoadSoundWhenPlayed("Piano/" + name);
        ShowStatus("After Load Sound:" + std::to_string(id));
        pianoSoundIndexByName.insert_or_assign(name, id);
        pianoSoundIndexByID.insert_or_assign(n, id);
        const double now = engine::Time::realtimeSinceStartupAsDouble();
        if (now - lastRelease >= kLoadBudgetSeconds || ++thisFrame >= kMostSamplesPerFrame) {
            lastRelease = now;
            thisFrame = 0;
            co_await engine::NextFrame{};
        }
    }
    if (onCompleted) onCompleted();
    shouldPlay = true;
    isInitialized = true;
}

float MidiPlayer::CheckedRatio(float timeRatio) {
    // The ratio divides the delays: zero or less would never sound (or sound at once) the notes.
    if (timeRatio > 0 && std::isfinite(timeRatio)) return timeRatio;
    if (!warnedRatio_) {
        engine::logWarning("piano notes played with time ratio " + std::to_string(timeRatio) +
                           "; using 1");
        warnedRatio_ = true;
    }
    return 1.0f;
}

bool MidiPlayer::PlayPianoNotesAhead(const std::vector<NoteData>& listNotes, float timeRatio,
                                     float delay) {
    if (listNotes.empty()) return false;
    timeRatio = CheckedRatio(timeRatio);
    const float t0 = listNotes.front().timeAppear;
    bool sounded = false;
    for (const NoteData& note : listNotes) {
        auto it = pianoSoundIndexByID.find(note.nodeID);
        if (it == pianoSoundIndexByID.end() || (note.timeAppear - t0 + delay) / timeRatio > 0)
            continue;
        AudioManager::Instance()->PlaySound(it->second, note.volume);
        sounded = true;
    }
    const std::int64_t frame = engine().frameCount();
    std::erase_if(ahead_, [&](const Ahead& a) { return a.frame < frame || a.notes == &listNotes; });
    if (sounded) ahead_.push_back({&listNotes, engine().realtimeSinceStartup(), frame});
    return sounded;
}

void MidiPlayer::PlayPianoNotes(const std::vector<NoteData>& listNotes, float timeRatio,
                                bool respectTimeStampDifferent, float delay) {
    if (listNotes.empty()) return;
    timeRatio = CheckedRatio(timeRatio);
    // Seconds since this row's first notes sounded ahead of this frame; negative when they did
    // not. Only a row sounded between the last frame and this one counts.
    double early = -1;
    const std::int64_t frame = engine().frameCount();
    std::erase_if(ahead_, [&](const Ahead& a) {
        if (a.frame + 1 < frame) return true;
        if (a.notes != &listNotes) return false;
        early = std::max(0.0, engine().realtimeSinceStartup() - a.realtime);
        return true;
    });
    const float t0 = listNotes.front().timeAppear;
    for (const NoteData& note : listNotes) {
        if (!pianoSoundIndexByID.contains(note.nodeID)) continue;
        if (respectTimeStampDifferent) {
            float wait = (note.timeAppear - t0 + delay) / timeRatio;
            if (early >= 0) {
                if (wait <= 0) continue;  // already sounding
                wait -= static_cast<float>(early);
            }
            startRoutine(CoroutinePlaySoundDelayed(note.nodeID, wait, note.volume));
        } else {
            AudioManager::Instance()->PlaySound(pianoSoundIndexByID[note.nodeID], -1);
        }
    }
}

engine::Routine MidiPlayer::CoroutinePlaySoundDelayed(int noteID, float delay, float volume) {
    co_await engine::WaitForSeconds{delay};
    // Looked up now: a mode switch may have reloaded the table since the tap.
    auto it = pianoSoundIndexByID.find(noteID);
    if (it != pianoSoundIndexByID.end()) AudioManager::Instance()->PlaySound(it->second, volume);
}

void MidiPlayer::PlayPianoNote(int noteID, float volume) {
    auto it = pianoSoundIndexByID.find(noteID);
    if (it != pianoSoundIndexByID.end()) AudioManager::Instance()->PlaySound(it->second, volume);
}

void MidiPlayer::SwitchAllSoundAndroidWithType(bool bestPreformance,
                                               std::function<void()> onCompleted) {
    AudioManager* backEnd = AudioManager::Instance();
    if (bestPreformance)
        backEnd->UnLoadSoundForAndroidNative();
    else
        backEnd->UnLoadSoundForAudioClip();
    pianoSoundIndexByName.clear();
    pianoSoundIndexByID.clear();
    backEnd->InitAudioControllWithDevice();
    startRoutine(IELoadPianoSound("Piano/", std::move(onCompleted)));
}

}  // namespace com::velut::tolvek
