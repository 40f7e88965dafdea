/*
 * Lets the player change volumes, column keys and fullscreen, and reset progress, with the
 * key-value store as the one place the values live. A change of a value is written to the store,
 * and showValues() then redraws the labels and sliders from it. waitingColumn is 0 to 3 while a
 * column waits for its new key, which update() looks for, and -1 otherwise. The reset question is
 * a second layer over the panel, and Back() leaves one layer at a time. A reset is built as a list
 * of writes first and applied in one go.
 */
#include "meta/SettingsPanel.h"

#include <algorithm>
#include <string_view>

#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/input.h"
#include "engine/log.h"
#include "meta/AUDIOMANAGERsORVIK.h"

namespace com::velut::tolvek {

namespace {

void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* object = o.get()) object->setActive(on);
}

// An unset reference counts as not shown.
bool shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// Keys the window keeps for itself: a column cannot take them.
bool reservedKeyName(std::string_view name) {
    // The comparison is exact, case included, so the names must be spelled as the input reports
    // them after its prefix.
    for (std::string_view reserved : {"Escape", "F11", "F12", "Space", "Return", "Left Ctrl",
                                      "Right Ctrl", "Left Alt", "Right Alt"})
        if (name == reserved) return true;
    return false;
}

// Settings, and what the game stores for itself, that a reset of progress leaves alone.
bool keptByReset(std::string_view key) {
    // A key that is not matched in this function is reset, so a new setting must be added here to
    // outlive a reset.
    for (const std::string_view kept :
         {StoredKeys::Sound.text, StoredKeys::Vibration.text, StoredKeys::onbestperforment.text,
          StoredKeys::MusicVolume.text, StoredKeys::NotesVolume.text, StoredKeys::Fullscreen.text,
          StoredKeys::WindowX.text, StoredKeys::WindowY.text, StoredKeys::WindowWidth.text,
          StoredKeys::WindowHeight.text, StoredKeys::timeSet.text, StoredKeys::timeSet2.text,
          StoredKeys::date.text, StoredKeys::daysLeft.text, StoredKeys::ProgressResets.text})
        if (key == kept) return true;
    for (const TextKey* column : kColumnKeys)
        if (key == column->text) return true;
    // Unlocks are told by presence alone.
    return key.starts_with(StoredKeys::Gpb.prefix);
}

}  // namespace

// Only builds the writes; the caller applies them.
engine::StoreWrites progressResetWrites(const engine::KeyValueStore& store) {
    engine::StoreWrites writes;
    // The counter goes up by one, from 2 to 3 for instance. keptByReset() holds its key, so the
    // loop below does not add a second write that clears it.
    writes.emplace_back(std::string(StoredKeys::ProgressResets.text),
                        readInt(store, StoredKeys::ProgressResets) + 1);
    // Keys are overwritten, not removed, and each keeps its kind: a number becomes 0, anything
    // else an empty text. Lives and gems go back to a new player's amounts.
    for (const auto& [key, value] : store.entries()) {
        if (keptByReset(key)) continue;
        if (key == StoredKeys::Lifes.text)
            writes.emplace_back(key, Wallet::kFirstLifes);
        else if (key == StoredKeys::Gems.text)
            writes.emplace_back(key, Wallet::kFirstGems);
        else if (std::holds_alternative<int32_t>(value))
            writes.emplace_back(key, int32_t{0});
        else
            writes.emplace_back(key, std::string());
    }
    return writes;
}

void SettingsPanel::start() {
    // The slider runs from 0 to 1 and is rounded to whole percent: 0.456 gives 45.6 + 0.5 = 46.1,
    // so 46, where a bare cast would give 45.
    if (engine::Slider* s = musicSlider.get())
        s->onValueChanged = [this](float v) {
            if (!showing_) setMusicVolume(static_cast<int>(v * 100 + 0.5f));
        };
    if (engine::Slider* s = notesSlider.get())
        s->onValueChanged = [this](float v) {
            if (!showing_) setNotesVolume(static_cast<int>(v * 100 + 0.5f));
        };
    showValues();
}

void SettingsPanel::update() {
    if (waitingColumn < 0) return;
    const std::string_view prefix = engine::kTypedKeyPrefix;
    // The first typed key of the frame settles the matter; entries without the prefix are passed
    // over.
    for (const std::string& k : engine().input().frameKeys()) {
        if (!k.starts_with(prefix)) continue;
        const std::string name = k.substr(prefix.size());
        if (name == "Escape") return;  // the back key's own press: it cancels (Back)
        // The column goes on waiting after a reserved key. The hint is set directly because
        // showValues() would put the usual text back.
        if (reservedKeyName(name)) {
            if (engine::Text* hint = keysHint.get())
                hint->text = name + " is kept for the window: press another key";
            return;
        }
        // With columns D, F, J, K and column 0 waiting, pressing J gives column 2 the D and then
        // column 0 the J, so no key is lost.
        auto& store = engine().store();
        // A key another column has moves there: the two columns swap.
        for (int c = 0; c < 4; ++c)
            if (c != waitingColumn && columnKeyName(store, c) == name)
                writeText(store, *kColumnKeys[c], columnKeyName(store, waitingColumn));
        // This must follow the loop, which still reads this column's old key for the swap.
        writeText(store, *kColumnKeys[waitingColumn], name);
        // Cleared before the redraw, or the column would still show "?".
        waitingColumn = -1;
        showValues();
        return;
    }
}

void SettingsPanel::showValues() {
    const auto& store = engine().store();
    // A stored number outside 0 to 100 is drawn at the nearest end; the store itself is not
    // corrected here.
    const int music = std::clamp(readInt(store, StoredKeys::MusicVolume), 0, 100);
    const int notes = std::clamp(readInt(store, StoredKeys::NotesVolume), 0, 100);
    if (engine::Text* t = musicText.get()) t->text = "Music " + std::to_string(music) + "%";
    if (engine::Text* t = notesText.get()) t->text = "Notes " + std::to_string(notes) + "%";
    // While this is set, the slider handlers ignore changes. Without it, setting a slider here
    // could call the volume setters, which call this method again.
    showing_ = true;
    if (engine::Slider* s = musicSlider.get()) s->setValue(static_cast<float>(music) / 100.0f);
    if (engine::Slider* s = notesSlider.get()) s->setValue(static_cast<float>(notes) / 100.0f);
    showing_ = false;
    for (int c = 0; c < 4; ++c)
        if (engine::Text* t = keyTexts[static_cast<std::size_t>(c)].get())
            t->text = c == waitingColumn ? "?" : columnKeyName(store, c);
    // Columns are counted from 0 in the code and from 1 on screen, so waitingColumn 0 reads
    // "column 1".
    if (engine::Text* hint = keysHint.get())
        hint->text = waitingColumn >= 0
                         ? "Press the key for column " + std::to_string(waitingColumn + 1)
                         : "Column keys: press one to change it";
    if (engine::Text* t = fullscreenText.get())
        t->text =
            readInt(store, StoredKeys::Fullscreen) == 1 ? "Fullscreen: on" : "Fullscreen: off";
}

void SettingsPanel::OpenSettings() {
    waitingColumn = -1;
    show(resetQuestion, false);
    show(panel, true);
    showValues();
}

// The wait for a key ends with the panel, or a later key press could still be taken for a column.
void SettingsPanel::CloseSettings() {
    waitingColumn = -1;
    show(resetQuestion, false);
    show(panel, false);
}

void SettingsPanel::setMusicVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    auto& store = engine().store();
    // Written only when the whole percent differs, so small slider moves within one percent cost
    // no write.
    if (readInt(store, StoredKeys::MusicVolume) != percent)
        writeInt(store, StoredKeys::MusicVolume, percent);
    // The level is taken from the store after the write above, so music that is playing follows at
    // once.
    if (AUDIOMANAGERsORVIK* owner = AUDIOMANAGERsORVIK::instance.get())
        if (engine::AudioSource* bg = owner->BG.get()) bg->setVolume(musicLevel(store));
    // Redrawn even when nothing was written: a slider left at 0.456 moves to the stored 0.46.
    showValues();
}

void SettingsPanel::setNotesVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    auto& store = engine().store();
    if (readInt(store, StoredKeys::NotesVolume) != percent)
        writeInt(store, StoredKeys::NotesVolume, percent);
    showValues();
}

// The step starts from the stored volume, and one that passes 100 ends there because the setter
// clamps.
void SettingsPanel::MusicUp() {
    setMusicVolume(readInt(engine().store(), StoredKeys::MusicVolume) + kVolumeStep);
}

void SettingsPanel::MusicDown() {
    setMusicVolume(readInt(engine().store(), StoredKeys::MusicVolume) - kVolumeStep);
}

void SettingsPanel::NotesUp() {
    setNotesVolume(readInt(engine().store(), StoredKeys::NotesVolume) + kVolumeStep);
}

void SettingsPanel::NotesDown() {
    setNotesVolume(readInt(engine().store(), StoredKeys::NotesVolume) - kVolumeStep);
}

// Nothing is stored until update() gets a usable key. A call while another column waits moves the
// wait to this one.
void SettingsPanel::ChangeKey(int column) {
    if (column < 0 || column > 3) {
        engine::logWarning("settings: no column " + std::to_string(column) + " (0 to 3)");
        return;
    }
    waitingColumn = column;
    showValues();
}

void SettingsPanel::ToggleFullscreen() {
    auto& store = engine().store();
    // Any stored value other than 1 counts as off, so the first toggle turns it to 1.
    writeInt(store, StoredKeys::Fullscreen, readInt(store, StoredKeys::Fullscreen) == 1 ? 0 : 1);
    showValues();
}

// The key wait ends first, so that Back() closes the question instead of cancelling a wait.
void SettingsPanel::ResetProgress() {
    waitingColumn = -1;
    show(resetQuestion, true);
}

void SettingsPanel::ResetConfirmed() {
    auto& store = engine().store();
    // One transaction: a game killed in the middle keeps the old progress or the fresh one.
    store.setAll(progressResetWrites(store));
    // The save comes before the scene load, so the menu is rebuilt on progress already handed over
    // for saving.
    store.save();
    engine::logInfo("progress reset");
    CloseSettings();
    // The menu is built again, so every total shows the fresh progress.
    engine().loadScene(scenes::kMenuScene);
}

void SettingsPanel::ResetCancel() {
    show(resetQuestion, false);
}

void SettingsPanel::Back() {
    // With the question open, the first press closes it and the second closes the panel.
    if (waitingColumn >= 0) {
        waitingColumn = -1;
        showValues();
    } else if (shown(resetQuestion)) {
        ResetCancel();
    } else {
        CloseSettings();
    }
}

void addSettingsReport(engine::Report& report) {
    report.add("settings", [](engine::Engine& engine, nlohmann::json& r) {
        const SettingsPanel* settings = engine.findObjectOfType<SettingsPanel>(true);
        // Without a live panel the report simply has no settings entry.
        if (!settings || settings->destroyed()) return;
        const auto& store = engine.store();
        nlohmann::json keys = nlohmann::json::array();
        for (int c = 0; c < 4; ++c) keys.push_back(columnKeyName(store, c));
        // The volumes are given as stored, without the clamping that showValues() applies to its
        // labels.
        r["settings"] = {
            {"shown", shown(settings->panel)},
            {"musicVolume", readInt(store, StoredKeys::MusicVolume)},
            {"notesVolume", readInt(store, StoredKeys::NotesVolume)},
            {"columnKeys", std::move(keys)},
            {"fullscreen", readInt(store, StoredKeys::Fullscreen) == 1},
            {"resetQuestion", shown(settings->resetQuestion)},
            {"waitingForKey", settings->waitingForKey()},
        };
    });
}

}  // namespace com::velut::tolvek
