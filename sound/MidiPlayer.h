#pragma once
// The game's piano: loads one sample per key (MIDI notes 21 to 108) into the sound back end over
// the first frames, decoding only the keys the loaded song uses, and sounds the notes of a played
// tile at their offsets from the row's first note, scaled by the time ratio.
#include <cstdint>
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
    // Loading yields a frame once this much real time has gone into it.
    static constexpr double kLoadBudgetSeconds = 0.02;
    // And at most this many samples a frame: a clock that does not move within a frame (a coarse
    // one, or the headless engine's) would otherwise decode all 88 in one long frame.
    static constexpr int kMostSamplesPerFrame = 8;

    engine::Ref<engine::AudioSource> auPlaySoundNotes;  // notes do not play through it
    bool shouldPlay = true;
    std::unordered_map<std::string, int> pianoSoundIndexByName;  // filled, not read
    std::unordered_map<int, int> pianoSoundIndexByID;            // note number -> sound id
    engine::Ref<engine::Text> status_Text;                       // loading messages; may be none
    bool isInitialized = false;
    // Decode all 88 keys whatever the song (else only the song's keys are decoded up front).
    bool loadEveryKey = false;

    bool ShouldPlay() const { return shouldPlay; }
    bool IsInitialized() const { return isInitialized; }

    void Initialize();
    // `folder` is not used: the samples always come from "Piano/".
    engine::Routine IELoadPianoSound(std::string folder, std::function<void()> onCompleted);
    // Returns at once; every note with a sample is scheduled before it returns.
    void PlayPianoNotes(const std::vector<NoteData>& listNotes, float timeRatio,
                        bool respectTimeStampDifferent, float delay);
    // A press that arrived between frames: sounds now the notes of the row that its press sounds
    // at once (those with no delay) and remembers them, so that the next frame's PlayPianoNotes
    // for the same row plays only the rest, each as long after the first note as it always is.
    // False when nothing sounded (no sample yet, or the row's first note comes after a delay).
    bool PlayPianoNotesAhead(const std::vector<NoteData>& listNotes, float timeRatio, float delay);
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
    float CheckedRatio(float timeRatio);
    // By note number: the keys to decode while loading (the song's, or all without a song).
    std::vector<bool> KeysToDecode() const;
    // A row sounded ahead of the frame that handles its press.
    struct Ahead {
        const std::vector<NoteData>* notes = nullptr;  // compared, never read
        double realtime = 0;                           // when its first notes sounded
        std::int64_t frame = 0;                        // the last frame before it
    };
    std::vector<Ahead> ahead_;
    bool warnedRatio_ = false;
};

}  // namespace com::velut::tolvek
