#pragma once
// The game's piano: loads one sample per key (MIDI notes 21 to 108) into the sound back end over
// the first frames, and sounds the notes of a played tile at their offsets from the row's first
// note, scaled by the time ratio.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/audio_source.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class MidiPlayer : public MonoSingleton<MidiPlayer> {
  public:
    static constexpr int kFirstNote = 21;
    static constexpr int kLastNote = 108;
    // Loading yields a frame once this much real time, or this much of the work clock within the
    // frame, has gone into it.
    static constexpr double kLoadBudgetSeconds = 0.02;
    // The machine's time in seconds, for a run whose real time is the sum of frame times (the
    // headless runner, a recorded window): that never moves inside a frame, so every sample would
    // load in the board's first frame. Empty (the default, so that such runs repeat): real time
    // alone. The soak sets it to play at a device's frame times.
    static inline std::function<double()> workClock;

    engine::Ref<engine::AudioSource> auPlaySoundNotes;  // notes do not play through it
    bool shouldPlay = true;
    std::unordered_map<std::string, int> pianoSoundIndexByName;  // filled, not read
    std::unordered_map<int, int> pianoSoundIndexByID;            // note number -> sound id
    engine::Ref<engine::Text> status_Text;                       // loading messages; may be none
    bool isInitialized = false;

    bool ShouldPlay() const { return shouldPlay; }
    bool IsInitialized() const { return isInitialized; }

    void Initialize();
    // `folder` is not used: the samples always come from "Piano/".
    engine::Routine IELoadPianoSound(std::string folder, std::function<void()> onCompleted);
    // Returns at once; every note with a sample is scheduled before it returns.
    void PlayPianoNotes(const std::vector<NoteData>& listNotes, float timeRatio,
                        bool respectTimeStampDifferent, float delay);
    engine::Routine CoroutinePlaySoundDelayed(int noteID, float delay, float volume);
    void PlayPianoNote(int noteID, float volume);
    void Pause() { shouldPlay = false; }
    void Stop() { shouldPlay = false; }
    void Play() { shouldPlay = true; }
    void SwitchAllSoundAndroidWithType(bool bestPreformance, std::function<void()> onCompleted);

    void awake() override;
    void start() override;

  private:
    void ShowStatus(const std::string& message);
    bool warnedRatio_ = false;
};

}  // namespace com::velut::tolvek
