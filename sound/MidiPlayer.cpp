#include "sound/MidiPlayer.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"
#include "sound/AudioManager.h"

namespace com::velut::tolvek {

using Tolvek::Utils::AudioManager;

namespace {

double workSeconds() {
    return MidiPlayer::workClock ? MidiPlayer::workClock() : 0.0;
}

}  // namespace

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

// Each frame loads samples until 20 ms of real time (or of the work clock in that frame) are
// spent, then yields: a slow device takes more frames, a fast one fewer, and the frame rate holds
// either way.
engine::Routine MidiPlayer::IELoadPianoSound(std::string, std::function<void()> onCompleted) {
    ShowStatus("Midi In it:");
    double lastRelease = engine::Time::realtimeSinceStartupAsDouble();
    double frameWorkFrom = workSeconds();
    for (int n = kFirstNote; n <= kLastNote; ++n) {
        const std::string name = std::to_string(n);
        ShowStatus("Before Load Sound :");
        const int id = AudioManager::Instance()->LoadSound("Piano/" + name);
        ShowStatus("After Load Sound:" + std::to_string(id));
        pianoSoundIndexByName.insert_or_assign(name, id);
        pianoSoundIndexByID.insert_or_assign(n, id);
        const double now = engine::Time::realtimeSinceStartupAsDouble();
        if (now - lastRelease >= kLoadBudgetSeconds ||
            workSeconds() - frameWorkFrom >= kLoadBudgetSeconds) {
            lastRelease = now;
            co_await engine::NextFrame{};
            frameWorkFrom = workSeconds();  // what ran between the frames is not the loader's
        }
    }
    if (onCompleted) onCompleted();
    shouldPlay = true;
    isInitialized = true;
}

void MidiPlayer::PlayPianoNotes(const std::vector<NoteData>& listNotes, float timeRatio,
                                bool respectTimeStampDifferent, float delay) {
    if (listNotes.empty()) return;
    // The ratio divides the delays: zero or less would never sound (or sound at once) the notes.
    if (!(timeRatio > 0) || !std::isfinite(timeRatio)) {
        if (!warnedRatio_) {
            engine::logWarning("piano notes played with time ratio " + std::to_string(timeRatio) +
                               "; using 1");
            warnedRatio_ = true;
        }
        timeRatio = 1.0f;
    }
    const float t0 = listNotes.front().timeAppear;
    for (const NoteData& note : listNotes) {
        if (!pianoSoundIndexByID.contains(note.nodeID)) continue;
        if (respectTimeStampDifferent) {
            startRoutine(CoroutinePlaySoundDelayed(
                note.nodeID, (note.timeAppear - t0 + delay) / timeRatio, note.volume));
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
