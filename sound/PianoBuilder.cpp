#include "sound/PianoBuilder.h"

#include "common/UiObject.h"
#include "engine/audio_source.h"
#include "engine/ui.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

MidiPlayer& buildPiano(engine::Engine& engine, engine::GameObject& canvas) {
    engine::GameObject& pianoStatus =
        uiObject(engine, "PianoStatus", &canvas, {600, 40}, {-230, -935});
    auto& pianoStatusText = pianoStatus.addComponent<engine::Text>();
    pianoStatusText.fontSize = 24;
    pianoStatusText.color = {1, 1, 1, 0.35f};
    pianoStatusText.alignment = engine::TextAlign::MiddleLeft;
    pianoStatusText.raycastTarget = false;

    engine.createObject("AudioManager").addComponent<Tolvek::Utils::AudioManager>();
    engine::GameObject& pianoObj = engine.createObject("MidiPlayer");
    auto& pianoSource = pianoObj.addComponent<engine::AudioSource>();
    auto& piano = pianoObj.addComponent<MidiPlayer>();
    piano.auPlaySoundNotes = pianoSource.ref<engine::AudioSource>();
    piano.status_Text = pianoStatusText.ref<engine::Text>();
    return piano;
}

}  // namespace com::velut::tolvek
