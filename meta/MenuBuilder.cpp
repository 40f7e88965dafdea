/*
 * Builds three object trees in code: the loading screen, the main menu with its panels and
 * overlay, and the object that plays the background music. Small helpers make one kind of widget
 * each, and the builders above them place these by hand in canvas units. Buttons reach components
 * through operation names, so a component has to exist before its buttons are bound. The menu's
 * controller is therefore created first, while its own fields are filled only near the end, once
 * the objects they refer to exist. Some code finds children by index, so the order in which
 * children are created matters.
 */
#include "meta/MenuBuilder.h"

#include <array>
#include <string>

#include "common/Palette.h"
#include "common/PanelToggle.h"
#include "common/UiObject.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/tween_animation.h"
#include "meta/SettingsPanel.h"
#include "meta/SocialNetworks.h"
#include "meta/quitpan.h"
#include "meta/storepan.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// With the canvas of 1080 x 1920 centred on 0, its edges lie at x -540 and 540 and y -960 and 960;
// the positions below are worked out from these.
constexpr Vec2 kScreen = engine::kReferenceResolution;
using namespace palette;

// The menu's rows, in canvas units from the centre: totals and settings above the song list
// (which takes from y 652 down to -764), the other controls and the loading overlay below it.
constexpr float kTotalsY = 885;
// Settings buttons are 90 high, so they take y 710 to 800: 30 below the totals, which end at 830,
// and 58 above the song list.
constexpr float kSettingsY = 755;
// At a height of 100 the links take y -785 to -885, which leaves 21 under the song list.
constexpr float kLinksY = -835;
// The overlay is 50 high, so it takes y -910 to -960 and ends exactly on the canvas's bottom edge,
// 25 below the links.
constexpr float kOverlayY = -935;
// Four boxes of the upper rows, left of the gift box.
constexpr std::array<float, 4> kUpperX = {-422.5f, -217.5f, -12.5f, 192.5f};
// The columns are 205 apart, so boxes 195 wide leave gaps of 10. The fourth ends at 192.5 + 97.5 =
// 290, and the space right of that is for the gift box.
constexpr Vec2 kUpperBox{195, 110};
// The same width as the totals' boxes, so that the two rows share the columns of kUpperX.
constexpr Vec2 kSettingButton{195, 90};
// Five steps of 216 make up the width of 1080. Buttons 200 wide leave 16 between neighbours and 8
// at either edge.
constexpr std::array<float, 5> kLinksX = {-432, -216, 0, 216, 432};
constexpr Vec2 kLinkButton{200, 100};

// A picture the renderer draws by name (heart, star, crown, note, or one character).
GameObject& icon(engine::Engine& e, const char* name, GameObject* parent, const char* sprite,
                 float size, Vec3 pos, Color color) {
    // One size serves for width and height, so the picture's box is square.
    GameObject& o = uiObject(e, name, parent, {size, size}, pos);
    uiImage(o, color).sprite = sprite;
    return o;
}

GameObject& panel(engine::Engine& e, const char* name, GameObject& parent) {
    // Built at the full canvas size and also set to stretch, so that it covers its parent.
    GameObject& o = uiObject(e, name, &parent, kScreen);
    o.transform().stretchToParent = true;
    return o;
}

engine::Button& button(engine::Engine& e, const char* name, GameObject* parent, Vec2 size, Vec3 pos,
                       const std::string& caption, Color color, float fontSize) {
    // The caption is the first child created under the button. buildSettings relies on that when
    // it takes child(0) to reach the text, so a child added before the caption would break it.
    GameObject& o = uiObject(e, name, parent, size, pos);
    uiRounded(o, color, 24, true);
    uiLabel(e, "Caption", &o, size, {}, caption, fontSize, kWhite);
    return o.addComponent<engine::Button>();
}

// A bar that fills from the left, in a track of its own; returns the bar.
engine::Image& fillBar(engine::Engine& e, GameObject* parent, Vec2 size, Vec3 pos, Color color) {
    // The fill is a child of the track at the same size, so a full bar covers the track exactly.
    GameObject& track = uiObject(e, "Track", parent, size, pos);
    uiImage(track, kTrack);
    GameObject& bar = uiObject(e, "Fill", &track, size);
    engine::Image& fill = uiImage(bar, color);
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    // Starts empty; the component that receives the returned image moves it.
    fill.setFillAmount(0);
    return fill;
}

// A card over a backdrop that takes every press: the menu's panels.
GameObject& dialogCard(engine::Engine& e, GameObject& dialog, Vec2 size, const char* title) {
    // The backdrop becomes the dialog's child 0 and the card its child 1.
    uiScreenLayer(e, "Backdrop", &dialog, kBackdrop);
    GameObject& card = uiObject(e, "Card", &dialog, size, {0, 60});
    uiRounded(card, kCard, 40);
    // The title is placed from the card's top edge, so it fits cards of different heights: its
    // centre is 80 below the edge, at y 140 on a card 440 high and at y 520 on one 1200 high.
    uiLabel(e, "Title", &card, {size.x - 80, 80}, {0, size.y / 2 - 80}, title, 56);
    return card;
}

// One of the totals: a picture and a number, in a box.
engine::Text& totalBox(engine::Engine& e, const char* boxName, const char* textName,
                       GameObject& menu, float x, const char* sprite, Color color,
                       GameObject** box) {
    // The box comes back through the last argument, as the return value is the text. The icon is
    // its child 0, which buildMenu uses to resize the heart of the lives box.
    GameObject& o = uiObject(e, boxName, &menu, kUpperBox, {x, kTotalsY});
    uiRounded(o, kCard, 28);
    icon(e, "Icon", &o, sprite, 60, {-55, 0}, color);
    *box = &o;
    // Shows 0 until the text is set through the handle that buildMenu stores in the controller.
    return uiLabel(e, textName, &o, {110, 90}, {35, 0}, "0", 50);
}

void bindTo(engine::Button& b, engine::Component& target, const char* operation) {
    // The operation is looked up by name, so the compiler does not catch a misspelt one; for the
    // menu's controller it must be listed in ENGINE_OPERATIONS. A button can be given several
    // bindings by calling this again.
    b.onClick.add(target.ref<engine::Component>(), operation);
}

// A row of the settings: its label, a slider between a step down and a step up.
engine::Slider& volumeRow(engine::Engine& e, GameObject& card, const char* name, float y,
                          SettingsPanel& settings, const char* down, const char* up,
                          engine::Text** label) {
    // Across the row, the label takes x -400 to -100, the down button -100 to -20, the track -15
    // to 245 and the up button 250 to 330. Widening one part means moving its neighbours.
    GameObject& row = uiObject(e, name, &card, {820, 120}, {0, y});
    *label = &uiLabel(e, "Label", &row, {300, 60}, {-250, 0}, "", 40);
    // Both step buttons call operations on the settings panel, not on the slider, so the panel is
    // what changes the volume.
    bindTo(button(e, "DownButton", &row, {80, 80}, {-60, 0}, "-", kQuiet, 48), settings, down);
    GameObject& track = uiObject(e, "Slider", &row, {260, 40}, {115, 0});
    uiRounded(track, kTrack, 20, true);
    GameObject& bar = uiObject(e, "Fill", &track, {260, 40});
    engine::Image& fill = uiRounded(bar, kPrimary, 20);
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    // The slider component sits on the track, while the image it fills is the child bar.
    auto& slider = track.addComponent<engine::Slider>();
    slider.fill = fill.ref<engine::Image>();
    bindTo(button(e, "UpButton", &row, {80, 80}, {290, 0}, "+", kPrimary, 48), settings, up);
    return slider;
}

// The settings panel, over the menu, and its question before a reset of progress.
SettingsPanel& buildSettings(engine::Engine& e, GameObject& canvas) {
    // The panel component lives on the dialog it belongs to and holds a handle to it in its panel
    // field. It is added before the rows and buttons because their bindings need it.
    GameObject& dialog = panel(e, "SettingsPanel", canvas);
    GameObject& card = dialogCard(e, dialog, {900, 1200}, "Settings");
    auto& settings = dialog.addComponent<SettingsPanel>();
    settings.panel = dialog.ref();
    // volumeRow writes these pointers, so they may be read only after both rows are built.
    engine::Text* music = nullptr;
    engine::Text* notes = nullptr;
    settings.musicSlider =
        volumeRow(e, card, "MusicRow", 360, settings, "MusicDown", "MusicUp", &music)
            .ref<engine::Slider>();
    settings.notesSlider =
        volumeRow(e, card, "NotesRow", 220, settings, "NotesDown", "NotesUp", &notes)
            .ref<engine::Slider>();
    settings.musicText = music->ref<engine::Text>();
    settings.notesText = notes->ref<engine::Text>();

    // The empty texts here and on the key and fullscreen buttons are placeholders, reached later
    // through the handles kept in settings.
    settings.keysHint =
        uiLabel(e, "KeysHint", &card, {820, 50}, {0, 100}, "", 34, kMuted).ref<engine::Text>();
    // The keys are centred on the card: x is -255, -85, 85 and 255 for c from 0 to 3, and a width
    // of 150 leaves 20 between them.
    for (int c = 0; c < 4; ++c) {
        const std::string name = "KeyButton" + std::to_string(c);
        engine::Button& key =
            button(e, name.c_str(), &card, {150, 110},
                   {-255.0f + 170.0f * static_cast<float>(c), 0}, "", kPrimary, 44);
        // The key's index travels as text, so the third button passes "2". The same index selects
        // its entry in keyTexts, which keeps a key's button and its label together.
        key.onClick.add(settings.ref<engine::Component>(), "ChangeKey", std::to_string(c));
        settings.keyTexts[static_cast<std::size_t>(c)] =
            key.gameObject().child(0).getComponent<engine::Text>()->ref<engine::Text>();
    }
    engine::Button& fullscreen =
        button(e, "FullscreenButton", &card, {560, 100}, {0, -150}, "", kSecondary, 38);
    bindTo(fullscreen, settings, "ToggleFullscreen");
    // Child 0 is the caption that button() made.
    settings.fullscreenText =
        fullscreen.gameObject().child(0).getComponent<engine::Text>()->ref<engine::Text>();
    uiLabel(e, "FullscreenHint", &card, {820, 44}, {0, -225}, "F11 or Alt+Enter in the window", 28,
            kMuted);
    // This button and the one in the question call different operations, ResetProgress here and
    // ResetConfirmed there; keep the two apart so that a single press is not the confirmation.
    bindTo(button(e, "ResetButton", &card, {560, 100}, {0, -330}, "Reset progress", kAccent, 38),
           settings, "ResetProgress");
    bindTo(button(e, "SettingsBackButton", &card, {300, 100}, {0, -470}, "Back", kQuiet, 40),
           settings, "CloseSettings");

    // The question is a child of the dialog, added after its card, so it disappears with the
    // dialog.
    GameObject& question = panel(e, "ResetQuestion", dialog);
    GameObject& questionCard = dialogCard(e, question, {820, 520}, "Reset all progress?");
    uiLabel(e, "Message", &questionCard, {760, 120}, {0, 40},
            "Gems, lives, scores, stars and crowns\ngo back to a first start", 36, kMuted);
    bindTo(button(e, "ResetConfirmButton", &questionCard, {320, 110}, {-180, -140}, "Reset",
                  kAccent, 40),
           settings, "ResetConfirmed");
    bindTo(button(e, "ResetCancelButton", &questionCard, {320, 110}, {180, -140}, "Keep", kPrimary,
                  40),
           settings, "ResetCancel");
    // Hidden separately from the dialog, so that opening the settings does not bring the question
    // up as well.
    question.setActive(false);
    settings.resetQuestion = question.ref();
    dialog.setActive(false);
    // The reference is to a component inside a hidden dialog; buildMenu still needs it to bind the
    // button that opens the panel.
    return settings;
}

}  // namespace

LoadingScreenParts buildLoadingScreen(engine::Engine& e, GameObject& canvas) {
    LoadingScreenParts parts;
    GameObject& screen = panel(e, "LoadingScreen", canvas);
    // An opaque layer of page colour belongs to the screen itself, so hiding the screen removes it
    // together with the bar and texts.
    uiImage(screen, kPage);
    icon(e, "Note", &screen, "note", 200, {0, 420}, kPrimary);
    uiLabel(e, "Title", &screen, {900, 180}, {0, 200}, "Tolvek", 150);
    uiLabel(e, "Subtitle", &screen, {900, 70}, {0, 70}, "A piano game", 48, kMuted);
    engine::Image& fill = fillBar(e, &screen, {760, 40}, {0, -300}, kPrimary);
    engine::Text& percentage = uiLabel(e, "Filltext", &screen, {400, 80}, {0, -380}, "0%", 56);

    // GameStarter sits on the screen object itself and reaches the bar and the percentage only
    // through the two handles set next.
    auto& starter = screen.addComponent<GameStarter>();
    starter.Fill = fill.ref<engine::Image>();
    starter.Filltext = percentage.ref<engine::Text>();

    parts.screen = screen.ref();
    parts.starter = starter.ref<GameStarter>();
    // Copied from the starter, so the caller and the starter refer to the same bar and text.
    parts.fill = starter.Fill;
    parts.percentage = starter.Filltext;
    return parts;
}

MenuParts buildMenu(engine::Engine& e, GameObject& canvas) {
    MenuParts parts;
    // The controller gets an object of its own beside the menu. The quit panel replaces the menu
    // by hiding it, and a controller inside the menu would be hidden with it. Its fields stay
    // empty until the end of this function.
    auto& ctl = e.createObject("MainGameController", &canvas).addComponent<MainGameController>();

    GameObject& menu = panel(e, "MainMenu", canvas);
    uiImage(menu, kPage);

    GameObject *lifesBox = nullptr, *gemsBox = nullptr, *starsBox = nullptr, *crownsBox = nullptr;
    engine::Text& lifes =
        totalBox(e, "LifesBox", "LifesText", menu, kUpperX[0], "heart", kAccent, &lifesBox);
    // At no lives the box shows the countdown ("9 : 58"): room for it on one line.
    lifes.fontSize = 38;
    // The countdown text now runs from x -42 to 98, up to the box's edge at 97.5.
    lifes.transform().sizeDelta = {140, 90};
    lifes.transform().setLocalPosition({28, 0, 0});
    // Child 0 is the icon, the first thing totalBox adds. At 48 wide and centred on -70 it ends at
    // x -46, 4 short of the widened text; at its former size and place it would overlap the text.
    GameObject& heart = lifesBox->child(0);
    heart.transform().sizeDelta = {48, 48};
    heart.transform().setLocalPosition({-70, 0, 0});
    engine::Text& gems =
        totalBox(e, "GemsBox", "Gemstext", menu, kUpperX[1], "\xE2\x97\x86", kViolet, &gemsBox);
    engine::Text& stars =
        totalBox(e, "StarsBox", "startexts", menu, kUpperX[2], "star", kGold, &starsBox);
    engine::Text& crowns =
        totalBox(e, "CrownsBox", "hatsText", menu, kUpperX[3], "crown", kViolet, &crownsBox);

    // Each setting has two buttons in one place, the one for its state shown. The vibration
    // buttons' operations are named the other way round: VibrationOff switches it on.
    engine::Button& soundOn = button(e, "SoundButtonOn", &menu, kSettingButton,
                                     {kUpperX[0], kSettingsY}, "Sound on", kPrimary, 32);
    // A button's name and caption give the current state, and its binding changes that state: the
    // one reading "Sound on" calls SoundOff.
    bindTo(soundOn, ctl, "SoundOff");
    engine::Button& soundOff = button(e, "SoundButtonOff", &menu, kSettingButton,
                                      {kUpperX[0], kSettingsY}, "Sound off", kQuiet, 32);
    bindTo(soundOff, ctl, "SoundOn");
    // The two buttons of a setting share one position, so one of them is hidden from the start.
    soundOff.gameObject().setActive(false);
    engine::Button& vibrationOn = button(e, "VibrationButtonOn", &menu, kSettingButton,
                                         {kUpperX[1], kSettingsY}, "Vibrate on", kPrimary, 32);
    // Pressing the button that reads "Vibrate on" calls VibrationOn, which stores 0 and so
    // switches vibration off. Matching the names the intuitive way would leave both buttons
    // storing the value already in force.
    bindTo(vibrationOn, ctl, "VibrationOn");
    engine::Button& vibrationOff = button(e, "VibrationButtonOff", &menu, kSettingButton,
                                          {kUpperX[1], kSettingsY}, "Vibrate off", kQuiet, 32);
    bindTo(vibrationOff, ctl, "VibrationOff");
    bindTo(vibrationOff, ctl, "Vibration");  // switched on, the device shows it
    vibrationOff.gameObject().setActive(false);
    engine::Button& shop = button(e, "ShopButton", &menu, kSettingButton, {kUpperX[2], kSettingsY},
                                  "Shop", kSecondary, 34);
    engine::Button& freeGems = button(e, "FreeGemsButton", &menu, kSettingButton,
                                      {kUpperX[3], kSettingsY}, "Free gems", kViolet, 32);
    bindTo(freeGems, ctl, "rewardbutton");

    // Each entry pairs a caption with an operation of the controller. linkNames and kLinksX are
    // read with the same index, so a new link needs an entry in all three.
    const std::array<std::pair<const char*, const char*>, 5> links = {{{"Rate us", "rateus"},
                                                                       {"More games", "moregames"},
                                                                       {"Share", "share"},
                                                                       {"Adverts", "AdsScene"},
                                                                       {"Quit", "quitmenu"}}};
    const std::array<const char*, 5> linkNames = {"RateButton", "MoreGamesButton", "ShareButton",
                                                  "AdvertsButton", "QuitButton"};
    for (std::size_t i = 0; i < links.size(); ++i) {
        // The last link is the one drawn in the quiet colour, so Quit has to stay at the end of
        // the table.
        const bool quits = i + 1 == links.size();
        engine::Button& b = button(e, linkNames[i], &menu, kLinkButton, {kLinksX[i], kLinksY},
                                   links[i].first, quits ? kQuiet : kPrimary, 30);
        bindTo(b, ctl, links[i].second);
        // Compared as a std::string because comparing two char pointers would compare addresses,
        // not text. Only the share button gets this component.
        if (std::string(links[i].second) == "share") b.gameObject().addComponent<SocialNetworks>();
    }

    // The quit panel: quitmenu hides the menu to show it, so it is not part of the menu.
    GameObject& quit = panel(e, "QuitPanel", canvas);
    GameObject& quitCard = dialogCard(e, quit, {760, 440}, "Leave Tolvek?");
    auto& quitComponent = quit.addComponent<quitpan>();
    bindTo(button(e, "ExitButton", &quitCard, {300, 110}, {-170, -90}, "Quit", kAccent, 40), ctl,
           "exitgame");
    engine::Button& back =
        button(e, "BackButton", &quitCard, {300, 110}, {170, -90}, "Back", kPrimary, 40);
    // Back needs all three bindings: besides the panel's own backquit, one hides the quit panel
    // and one brings back the menu that quitmenu hid. Without the last, the canvas would be left
    // with no menu.
    bindTo(back, quitComponent, "backquit");
    bindTo(back, panelToggle(quit), "Hide");
    bindTo(back, panelToggle(menu), "Show");
    quit.setActive(false);

    // The shop, over the menu.
    GameObject& shopPanel = panel(e, "ShopPanel", canvas);
    GameObject& shopCard = dialogCard(e, shopPanel, {860, 560}, "Shop");
    // The 20 is plain text and does not follow the amount paid, so a change to the reward has to
    // be made here too.
    uiLabel(e, "Offer", &shopCard, {780, 60}, {0, 60}, "Watch an advert for 20 gems", 42, kMuted);
    auto& store = shopPanel.addComponent<storepan>();
    button(e, "DiamondsRewardButton", &shopCard, {560, 110}, {0, -60}, "Watch an advert", kViolet,
           40)
        .onClick.add(store.ref<engine::Component>(), "DiamondsReward", "0");
    engine::Button& shopBack =
        button(e, "ShopBackButton", &shopCard, {300, 100}, {0, -195}, "Back", kQuiet, 40);
    bindTo(shopBack, store, "shopback");
    bindTo(shopBack, panelToggle(shopPanel), "Hide");
    // The shop button was made with the menu, but it can be bound only now that the panel exists.
    bindTo(shop, panelToggle(shopPanel), "Show");
    // The shop's panel shows the banner only before its first frame; its back hides it each time.
    bindTo(shop, ctl, "ShowBanner");
    shopPanel.setActive(false);

    // The settings, off a button under the gift box.
    SettingsPanel& settings = buildSettings(e, canvas);
    // Takes x 355 to 505 and y 704 to 768, clear of the fourth settings column, which ends at x
    // 290.
    bindTo(button(e, "SettingsButton", &menu, {150, 64}, {430, 736}, "Settings", kQuiet, 28),
           settings, "OpenSettings");
    // Gives the controller the dialog itself, not the component, as with its other panels.
    ctl.settingsPanel = settings.panel;

    GameObject& noInternet = panel(e, "NoInternetPanel", canvas);
    GameObject& noInternetCard = dialogCard(e, noInternet, {860, 440}, "No internet");
    uiLabel(e, "Message", &noInternetCard, {780, 60}, {0, 30}, "Adverts need a connection", 42,
            kMuted);
    bindTo(
        button(e, "NoInternetOkButton", &noInternetCard, {300, 100}, {0, -120}, "OK", kPrimary, 40),
        ctl, "cnointernetvanish");
    // Hidden until an advert is asked for without a connection; its OK button goes through the
    // controller.
    noInternet.setActive(false);

    // The menu's no-more-lives panel: its child 0 (the backdrop) is shown with it, and child 0 of
    // its child 1 (the heart on the card) beats when it opens.
    GameObject& noLifes = panel(e, "NoMoreLifePanel", canvas);
    GameObject& backdrop = uiScreenLayer(e, "Backdrop", &noLifes, kBackdrop);
    // Built by hand because dialogCard would make the title the card's child 0. NoMoreLife looks
    // for the tween on that child, so the heart must be created before the labels or it would not
    // beat.
    GameObject& noLifesCard = uiObject(e, "Card", &noLifes, {860, 700}, {0, 60});
    uiRounded(noLifesCard, kCard, 40);
    auto& beat = icon(e, "Heart", &noLifesCard, "heart", 130, {0, 220}, kAccent)
                     .addComponent<engine::TweenAnimation>();
    beat.kind = engine::TweenKind::PunchScale;
    beat.to = {0.2f, 0.2f, 0};
    beat.duration = 0.6;
    beat.vibrato = 5;
    beat.loops = 2;
    beat.realTime = true;
    // The beat waits for NoMoreLife, which restarts it on each opening, so it is not used up while
    // the panel is hidden.
    beat.autoplay = false;
    uiLabel(e, "Title", &noLifesCard, {780, 80}, {0, 90}, "Out of lives", 56);
    uiLabel(e, "Message", &noLifesCard, {780, 60}, {0, 10}, "A life comes back every 10 minutes",
            38, kMuted);
    // The "0" fills the operation's int parameter, which lifesreward ignores. The lives paid come
    // from Wallet::kLifesPerAdvert, so the 2 in the caption must be kept in step with it by hand.
    button(e, "LifesRewardButton", &noLifesCard, {620, 110}, {0, -110}, "Watch an advert: 2 lives",
           kViolet, 38)
        .onClick.add(ctl.ref<engine::Component>(), "lifesreward", "0");
    engine::Button& noLifesClose =
        button(e, "NoLivesCloseButton", &noLifesCard, {300, 100}, {0, -250}, "Close", kQuiet, 40);
    // Undoes both steps of NoMoreLife, which shows the backdrop and the panel separately. When an
    // advert pays, only the panel is hidden; that is enough, as the backdrop is inside it.
    bindTo(noLifesClose, panelToggle(backdrop), "Hide");
    bindTo(noLifesClose, panelToggle(noLifes), "Hide");
    backdrop.setActive(false);
    noLifes.setActive(false);

    // The loading overlay: a strip along the bottom edge that takes no presses, so the menu can
    // be used while it counts.
    GameObject& overlay = uiObject(e, "LevelLoading", &canvas, {kScreen.x, 50}, {0, kOverlayY});
    uiImage(overlay, {0.13f, 0.15f, 0.22f, 0.9f});
    uiLabel(e, "Caption", &overlay, {220, 50}, {-410, 0}, "Loading", 30, kWhite);
    // The bar takes x -270 to 290, between the caption, which ends at -300, and the percentage,
    // which starts at 340.
    engine::Image& overlayFill = fillBar(e, &overlay, {560, 16}, {10, 0}, kPrimary);
    engine::Text& overlayText =
        uiLabel(e, "Filltext", &overlay, {160, 50}, {420, 0}, "0%", 30, kWhite);
    auto& loading = overlay.addComponent<LevelLoading>();
    loading.Fill = overlayFill.ref<engine::Image>();
    loading.Filltext = overlayText.ref<engine::Text>();
    // The canvas field is the strip itself, not the canvas passed to this function.
    loading.canvas = overlay.ref();

    // From here on the controller can reach its panels. A panel left out would fail quietly in
    // places: NoMoreLife, for one, returns at once when nomorelifepan is empty.
    ctl.quit = quit.ref();
    ctl.shopPanel = shopPanel.ref();
    ctl.nomorelifepan = noLifes.ref();
    ctl.mainmenu = menu.ref();
    ctl.LifesText = lifes.ref<engine::Text>();
    ctl.Gemstext = gems.ref<engine::Text>();
    ctl.startexts = stars.ref<engine::Text>();
    ctl.hatsText = crowns.ref<engine::Text>();
    ctl.nointernetpan = noInternet.ref();
    ctl.SoundButtonOn = soundOn.gameObject().ref();
    ctl.SoundButtonOff = soundOff.gameObject().ref();
    ctl.VibrationButtonOn = vibrationOn.gameObject().ref();
    ctl.VibrationButtonOff = vibrationOff.gameObject().ref();

    // The parts repeat the controller's handles, so the caller can wire other parts to the same
    // objects without going through the controller.
    parts.controller = ctl.ref<MainGameController>();
    parts.mainmenu = menu.ref();
    parts.lifesBox = lifesBox->ref();
    parts.lifesText = ctl.LifesText;
    parts.gemsBox = gemsBox->ref();
    parts.gemsText = ctl.Gemstext;
    parts.starsText = ctl.startexts;
    parts.crownsText = ctl.hatsText;
    parts.quitPanel = ctl.quit;
    parts.shopPanel = shopPanel.ref();
    parts.noInternetPanel = ctl.nointernetpan;
    parts.nomorelifepan = ctl.nomorelifepan;
    parts.loading = loading.ref<LevelLoading>();
    parts.loadingCanvas = loading.canvas;
    return parts;
}

engine::Ref<AUDIOMANAGERsORVIK> buildMusicOwner(engine::Engine& e) {
    // Set up while hidden, so that the owner wakes with its sources in place; a copy made while an
    // owner survives loads no clip, since it removes itself as it wakes.
    GameObject& o = e.createObject("AUDIOMANAGERsORVIK");
    o.setActive(false);
    // Read before the new owner is added, so that it tells whether an earlier one is alive and not
    // whether this one has registered itself.
    const bool first = !AUDIOMANAGERsORVIK::instance;
    auto& bg = o.addComponent<engine::AudioSource>();
    bg.playOnAwake = false;
    bg.loop = true;
    if (first) {
        std::string reason;
        // A clip that fails to load is not fatal: the reason is logged and the owner is still
        // built, with no music in BG.
        bg.clip = e.resources().loadAudioClip(AUDIOMANAGERsORVIK::kMusicClip, &reason);
        if (!bg.clip)
            engine::logWarning(std::string("no background music: ") +
                               AUDIOMANAGERsORVIK::kMusicClip + ": " + reason);
    }
    // Two sources share this object, so a lookup by type could not tell them apart; the owner is
    // given each through its own field.
    auto& sounds = o.addComponent<engine::AudioSource>();
    sounds.playOnAwake = false;
    auto& owner = o.addComponent<AUDIOMANAGERsORVIK>();
    owner.BG = bg.ref<engine::AudioSource>();
    owner.SOUNDS = sounds.ref<engine::AudioSource>();
    owner.Audio = o.ref();
    // The handle is taken before the object wakes, because a second owner removes itself on waking
    // and the reference must not be used after that. The handle then reads as none.
    const engine::Ref<AUDIOMANAGERsORVIK> handle = owner.ref<AUDIOMANAGERsORVIK>();
    o.setActive(true);
    return handle;
}

}  // namespace com::velut::tolvek
