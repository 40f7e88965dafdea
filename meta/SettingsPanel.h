#pragma once
// The settings panel off the menu: the music's and the notes' volumes (a slider and steps of 10
// each), the four column keys (press one, then the key it should be), fullscreen, and the reset
// of all progress behind a question. Each setting is stored as it changes (common/StoredKeys.h)
// and takes effect at once: the music's volume on the music playing, the notes' as the board's
// piano starts, the keys and fullscreen in the window, which reads them from the store.
#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/report.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class SettingsPanel : public engine::Component {
  public:
    static constexpr int kVolumeStep = 10;

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::GameObject> resetQuestion;
    engine::Ref<engine::Text> musicText;
    engine::Ref<engine::Text> notesText;
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> notesSlider;
    std::array<engine::Ref<engine::Text>, 4> keyTexts;
    engine::Ref<engine::Text> keysHint;
    engine::Ref<engine::Text> fullscreenText;
    // The column waiting for its new key, or -1.
    int waitingColumn = -1;

    void start() override;
    void update() override;

    void OpenSettings();
    void CloseSettings();
    void MusicUp();
    void MusicDown();
    void NotesUp();
    void NotesDown();
    void ChangeKey(int column);  // the next key pressed becomes that column's
    void ToggleFullscreen();
    void ResetProgress();  // asks first
    void ResetConfirmed();
    void ResetCancel();
    // The back key: drops a key change under way, closes the question, else the panel.
    void Back();

    bool waitingForKey() const { return waitingColumn >= 0; }
    void setMusicVolume(int percent);
    void setNotesVolume(int percent);

    ENGINE_OPERATIONS(
        SettingsPanel, engine::Component, {"OpenSettings", &SettingsPanel::OpenSettings},
        {"CloseSettings", &SettingsPanel::CloseSettings}, {"MusicUp", &SettingsPanel::MusicUp},
        {"MusicDown", &SettingsPanel::MusicDown}, {"NotesUp", &SettingsPanel::NotesUp},
        {"NotesDown", &SettingsPanel::NotesDown}, {"ChangeKey", &SettingsPanel::ChangeKey},
        {"ToggleFullscreen", &SettingsPanel::ToggleFullscreen},
        {"ResetProgress", &SettingsPanel::ResetProgress},
        {"ResetConfirmed", &SettingsPanel::ResetConfirmed},
        {"ResetCancel", &SettingsPanel::ResetCancel}, {"Back", &SettingsPanel::Back})

  private:
    void showValues();
    bool showing_ = false;  // the sliders are being set to the stored values, not by the player
};

// "settings": {"shown", "musicVolume", "notesVolume", "columnKeys", "fullscreen",
// "resetQuestion", "waitingForKey"}; written only where the settings panel was built.
void addSettingsReport(engine::Report& report);

// The writes that put a player's progress back where a first start leaves it: gems and lives as
// first stored, every score, star, crown, favourite and total back to none. The settings are kept.
// (Unlocks are kept too: they are stored by the presence of their key, and no key is ever
// deleted.)
engine::StoreWrites progressResetWrites(const engine::KeyValueStore& store);

}  // namespace com::velut::tolvek
