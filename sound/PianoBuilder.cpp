#include "sound/PianoBuilder.h"

#include "common/UiObject.h"
#include "engine/audio_source.h"
#include "engine/ui.h"
#include "sound/AudioManager.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

MidiPlayer& buildPiano(engine::Engine& engine, engine::GameObject& canvas) {
    engine::GameObject& pianoStatus =
        uiObject(engine, "PianoStatus", &canvas, {600, 40}, {-210, 868});
    // The loader's status is for whoever debugs the sound: small and faint in the top corner,
    // beside the song's line and far from where tiles are pressed.
    auto& pianoStatusText = pianoStatus.addComponent<engine::Text>();
    pianoStatusText.fontSize = palette::kTypeStatus;
    pianoStatusText.color = palette::kFaint;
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
