#include "fail/RunPanelsBuilder.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdsBuilder.h"
#include "common/BoardGeometry.h"
#include "common/Palette.h"
#include "common/PlayOnShow.h"
#include "common/UiObject.h"
#include "engine/collider2d.h"
#include "engine/particle_system.h"
#include "engine/resources.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "fail/ArmOnShow.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "fail/PannelsManager.h"
#include "fail/ReviveGemsLabel.h"
#include "fail/SuggestionRow.h"
#include "fail/failpan.h"
#include "fail/gameoverpan.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kScreen = engine::kReferenceResolution;
// Colours by the palette's own names (its kBoardBackgrounds cross-fade in turn behind the board).
using namespace palette;
// A warning's red, told apart from the offer's own.
constexpr Color kMissMark = palette::withAlpha(palette::kAccent, 0.96f);
constexpr Color kMissColumn = palette::withAlpha(palette::kAccent, 0.3f);

// The ten songs when the catalogue cannot be read: their keys stand for their titles.
constexpr std::array<const char*, 10> kSongKeys = {"christmas", "faded",     "coldwin", "kiss",
                                                   "beauti",    "moonlight", "spirit2", "tocca",
                                                   "twinkle",   "eyes"};

// Makes a rounded box with a caption over its full size. The Button it returns does nothing until
// the caller adds a target to onClick.
engine::Button& button(engine::Engine& e, const char* name, GameObject* parent, Vec2 size, Vec3 pos,
                       const std::string& caption, Color color, float fontSize = 44) {
    GameObject& o = uiObject(e, name, parent, size, pos);
    uiRounded(o, color, 28, true);
    uiLabel(e, "Caption", &o, size, {}, caption, fontSize, kWhite);
    return o.addComponent<engine::Button>();
}

// Adds an animation that does not start by itself: either PlayOnShow is added beside it or a
// script calls restart(). The scripts look it up by type on the object, so give an object just
// one.
engine::TweenAnimation& tween(GameObject& o, engine::TweenKind kind, double duration,
                              bool realTime) {
    auto& t = o.addComponent<engine::TweenAnimation>();
    t.kind = kind;
    t.duration = duration;
    t.realTime = realTime;
    t.autoplay = false;
    return t;
}

// What the offer and the results show while the game is frozen animates in real time.
engine::TweenAnimation& popIn(GameObject& o, double delay = 0) {
    auto& t = tween(o, engine::TweenKind::Scale, 0.35, true);
    t.from = Vec3{0.6f, 0.6f, 1};
    t.to = {1, 1, 1};
    t.ease = engine::Ease::OutBack;
    t.delay = delay;
    return t;
}

// Pops in from `from` each time the object is shown, in real time (the game is frozen then).
void popOnShow(GameObject& o, float from, double delay = 0, double duration = 0.4) {
    auto& t = tween(o, engine::TweenKind::Scale, duration, true);
    t.from = Vec3{from, from, 1};
    t.to = {1, 1, 1};
    t.ease = engine::Ease::OutBack;
    t.delay = delay;
    // Without this a delayed object would stand at full size during its delay and then jump to the
    // small size as its turn came.
    if (delay > 0) o.transform().setLocalScale({from, from, 1});  // small until its turn
    o.addComponent<PlayOnShow>();
}

// Sparks that burst in real time each time their object is shown.
void burstOnShow(engine::Engine& e, GameObject& parent, Vec3 pos, Color color, int count) {
    GameObject& o = uiObject(e, "Confetti", &parent, {10, 10}, pos);
    auto& p = o.addComponent<engine::ParticleSystem>();
    p.looping = false;
    p.duration = 0.1f;
    // With no steady emission and no looping, all the sparks come from the single burst of
    // `count`.
    p.emissionRate = 0;
    p.burstCount = count;
    p.lifetime = 1.4f;
    p.startSpeed = 700;
    p.startSize = 18;
    p.startColor = color;
    p.gravity = 900;
    p.spreadAngle = 70;
    p.realTime = true;
    o.addComponent<PlayOnShow>();
}

// Has to be restarted by a script: revive() does so for the heart, revivebygems() for the note
// about too few gems, and NoMoreLife() for the no-lives message.
engine::TweenAnimation& punch(GameObject& o, double duration = 0.5, int loops = 1) {
    auto& t = tween(o, engine::TweenKind::PunchScale, duration, true);
    t.to = {0.18f, 0.18f, 0};
    t.vibrato = 5;
    t.loops = loops;
    return t;
}

// Moves `o`, a sibling of `below` made after it, to just above it: the siblings between them move
// over `o`, in their order.
void placeJustAbove(GameObject& o, GameObject& below) {
    GameObject* parent = below.parent();
    if (!parent || o.parent() != parent) return;
    const std::vector<GameObject*> siblings = parent->children();
    const auto at = std::find(siblings.begin(), siblings.end(), &below);
    if (at == siblings.end()) return;
    for (auto it = at + 1; it != siblings.end(); ++it)
        if (*it != &o) (*it)->transform().setAsLastSibling();
}

struct SongEntry {
    std::string key;
    std::string title;
};

// The songs and their titles from the catalogue the game ships.
std::vector<SongEntry> songCatalogue(engine::Engine& e) {
    std::vector<SongEntry> songs;
    if (std::optional<std::string> text = e.resources().loadText("songs/catalogue")) {
        // The last argument turns exceptions off. Malformed text gives a discarded value that is
        // not an object, so the checks below fail and the built-in keys are used.
        const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object() && doc.contains("songs") && doc["songs"].is_array()) {
            for (const nlohmann::json& song : doc["songs"]) {
                // A song cannot be started without its key, so such an entry is skipped. One that
                // lacks only a title stays and shows its key.
                if (!song.is_object() || !song.contains("key") || !song["key"].is_string())
                    continue;
                const std::string key = song["key"].get<std::string>();
                const std::string title = song.contains("title") && song["title"].is_string()
                                              ? song["title"].get<std::string>()
                                              : key;
                songs.push_back({key, title});
            }
        }
    }
    // Also covers a catalogue that parses but holds no usable entry, so the list returned is never
    // empty.
    if (songs.empty())
        for (const char* key : kSongKeys) songs.push_back({key, key});
    return songs;
}

struct ResultsParts {
    GameObject* panel = nullptr;
    engine::Text* score = nullptr;
    engine::Text* best = nullptr;
    engine::Text* gems = nullptr;
    GameObject* compan = nullptr;
    GameObject* nothanks = nullptr;
    GameObject* xbutton = nullptr;
    GameObject* home = nullptr;
    GameObject* replay = nullptr;
    engine::Text* reward = nullptr;
    engine::Text* replayReason = nullptr;
};

// The results panel. Its children 2 (with 0 and 1), 6, 7, 8 and 9 are addressed by index when the
// run is scored: keep their order.
ResultsParts buildResults(engine::Engine& e, GameObject& canvas, TolvekGameUIController& ctl,
                          PannelsManager& panels, RunResultsParts& shown) {
    ResultsParts r;
    GameObject& results = uiObject(e, "Results", &canvas, kScreen);
    results.transform().stretchToParent = true;
    r.panel = &results;

    uiScreenLayer(e, "Backdrop", &results, palette::kBackdropResults);  // 0
    // The card ends above the songs offered after the final stage (from -535 down).
    GameObject& card = uiObject(e, "Card", &results, {940, 1300}, {0, 150});
    uiRounded(card, kCard, palette::kRadiusCard);  // 1
    popOnShow(card, 0.9f);

    GameObject& heading = uiObject(e, "Heading", &results, {900, 90}, {0, 720});  // 2
    uiLabel(e, "SongHeading", &heading, {900, 90}, {}, "Song results", 60)
        .gameObject()
        .setActive(false);
    uiLabel(e, "EndlessHeading", &heading, {900, 90}, {}, "Endless results", 60, kViolet)
        .gameObject()
        .setActive(false);

    constexpr std::array<float, 3> kIconX = {-160, 0, 160};
    GameObject& stars = uiObject(e, "Stars", &results, {520, 140}, {0, 570});  // 3
    for (float x : kIconX)
        uiImage(uiObject(e, "Slot", &stars, {120, 120}, {x, 0}), kSlot).sprite = "star";
    std::array<GameObject*, 3> starIcons{};
    for (int i = 0; i < 3; ++i) {
        starIcons[i] = &uiObject(e, ("Star" + std::to_string(i + 1)).c_str(), &stars, {120, 120},
                                 {kIconX[i], 0});
        uiImage(*starIcons[i], kGold).sprite = "star";
        popOnShow(*starIcons[i], 0.2f, 0.25 + 0.18 * i, 0.45);
        starIcons[i]->setActive(false);
    }
    GameObject& crowns = uiObject(e, "Crowns", &results, {520, 140}, {0, 570});  // 4
    std::array<GameObject*, 3> crownIcons{};
    for (float x : kIconX)
        uiImage(uiObject(e, "Slot", &crowns, {120, 120}, {x, 0}), kSlot).sprite = "crown";
    for (int i = 0; i < 3; ++i) {
        crownIcons[i] = &uiObject(e, ("Crown" + std::to_string(i + 1)).c_str(), &crowns, {120, 120},
                                  {kIconX[i], 0});
        uiImage(*crownIcons[i], kViolet).sprite = "crown";
        popOnShow(*crownIcons[i], 0.2f, 0.25 + 0.18 * i, 0.45);
        crownIcons[i]->setActive(false);
    }
    crowns.setActive(false);

    GameObject& scoreLine = uiObject(e, "ScoreLine", &results, {900, 220}, {0, 290});  // 5
    uiLabel(e, "Caption", &scoreLine, {900, 44}, {0, 90}, "SCORE", 36, kMuted);
    r.score =
        &uiLabel(e, "Value", &scoreLine, {900, 140}, {0, 0}, "0", palette::kTypeDisplay, kAccent);
    popOnShow(r.score->gameObject(), 0.5f, 0.1, 0.5);

    GameObject& crownGlow = uiObject(e, "CrownGlow", &results, {580, 170}, {0, 570});  // 6
    uiRounded(crownGlow, {kViolet.r, kViolet.g, kViolet.b, 0.12f}, 60);
    engine::Text& crownBanner = uiLabel(e, "CrownBanner", &results, {900, 56}, {0, 462},
                                        "Endless stages reached", 40, kViolet);  // 7
    punch(crownBanner.gameObject());
    GameObject& starGlow = uiObject(e, "StarGlow", &results, {580, 170}, {0, 570});  // 8
    uiRounded(starGlow, {kGold.r, kGold.g, kGold.b, 0.14f}, 60);
    starGlow.setActive(false);
    engine::Text& starsCaption = uiLabel(e, "StarsCaption", &results, {900, 56}, {0, 462},
                                         "Stars at 30%, 75% and 98% of the song", 36, kMuted);  // 9
    starsCaption.gameObject().setActive(false);

    GameObject& bestLine = uiObject(e, "BestLine", &results, {900, 70}, {0, 170});  // 10
    uiLabel(e, "Caption", &bestLine, {400, 70}, {-170, 0}, "Best", 44, kMuted);
    r.best = &uiLabel(e, "Value", &bestLine, {400, 70}, {170, 0}, "0", 56);
    GameObject& gemsLine = uiObject(e, "GemsLine", &results, {900, 70}, {0, 95});  // 11
    uiLabel(e, "Caption", &gemsLine, {400, 70}, {-170, 0}, "Gems won", 44, kMuted);
    r.gems = &uiLabel(e, "Value", &gemsLine, {400, 70}, {170, 0}, "0", 56, kSecondary);

    // The song-completed part: the gem reward and its double-up offer.
    GameObject& compan = uiObject(e, "Compan", &results, {860, 300}, {0, -120});  // 12
    uiRounded(compan, {0.93f, 0.9f, 0.99f, 1}, 32);
    r.reward =
        &uiLabel(e, "Title", &compan, {760, 60}, {0, 95}, "Song complete! 25 gems are yours", 38);
    GameObject& offer = uiObject(e, "Nothanks", &compan, {820, 120}, {0, -45});
    engine::Button& doubleUp = button(e, "DoubleButton", &offer, {420, 110}, {-205, 0},
                                      "Double to 50 (advert)", kViolet, 36);
    doubleUp.onClick.add(panels.ref<engine::Component>(), "doubleupreward");
    engine::Button& collect =
        button(e, "CollectButton", &offer, {370, 110}, {215, 0}, "Collect 25", kSecondary, 40);
    engine::Button& close = button(e, "Xbutton", &compan, {72, 72}, {390, 118}, "X", kQuiet, 38);
    // Declining closes the offer, so the 25 gems are paid once.
    const engine::Ref<GameObject> offerRef = offer.ref();
    const engine::Ref<GameObject> closeRef = close.gameObject().ref();
    auto closeOffer = [offerRef, closeRef] {
        if (GameObject* o = offerRef.get()) o->setActive(false);
        if (GameObject* x = closeRef.get()) x->setActive(false);
    };
    for (engine::Button* decline : {&collect, &close}) {
        decline->onClick.add(panels.ref<engine::Component>(), "NothanksFunc");
        decline->onClick.add(closeOffer);
    }
    compan.setActive(false);
    r.compan = &compan;
    r.nothanks = &offer;
    r.xbutton = &close.gameObject();

    engine::Button& home =
        button(e, "Homebutton", &results, {380, 120}, {-220, -420}, "Home", kPrimary);  // 13
    home.onClick.add(panels.ref<engine::Component>(), "HomeButtonFunc");
    engine::Button& replay =
        button(e, "Replaybutton", &results, {380, 120}, {220, -420}, "Retry", kAccent);  // 14
    replay.onClick.add(ctl.ref<engine::Component>(), "Retry");
    r.home = &home.gameObject();
    r.replay = &replay.gameObject();
    // Why Retry is disabled, above it, where the reward row has ended.
    r.replayReason = &uiLabel(e, "ReplayReason", &results, {900, 50}, {0, -322}, "",
                              palette::kTypeSmall, kAccent);  // 15
    r.replayReason->gameObject().setActive(false);

    burstOnShow(e, results, {0, 620}, kGold, 70);  // 16

    results.setActive(false);

    shown.results = results.ref();
    shown.score = r.score->ref<engine::Text>();
    shown.stars = stars.ref();
    shown.crowns = crowns.ref();
    for (int i = 0; i < 3; ++i) {
        shown.starIcons[i] = starIcons[i]->ref();
        shown.crownIcons[i] = crownIcons[i]->ref();
    }
    return r;
}

// The songs offered after the final stage: one entry per song, one or two shown.
GameObject& buildSuggestions(engine::Engine& e, GameObject& canvas, const RunPanelsFromHud& hud,
                             PannelsManager& panels) {
    // Below the results card (which ends at -500), clear of it.
    GameObject& panel = uiObject(e, "NextSongs", &canvas, {980, 340}, {0, -705});
    uiRounded(panel, kCard, 40, true);
    uiLabel(e, "Title", &panel, {900, 60}, {0, 125}, "Play another song", 46);
    GameObject& content = uiObject(e, "Songs", &panel, {940, 120}, {0, 15});
    content.addComponent<SuggestionRow>();
    int row = 0;
    for (const SongEntry& song : songCatalogue(e)) {
        engine::Button& entry = button(e, ("Suggestion_" + song.key).c_str(), &content, {440, 110},
                                       {}, song.title, kPrimary, 32);
        auto& suggestion = entry.gameObject().addComponent<SongSuggestion>();
        suggestion.songKey = song.key;
        suggestion.row = row++;
        entry.onClick.add(suggestion.ref<engine::Component>(), "gameplaytoplay");
    }
    engine::Button& again =
        button(e, "PlayagainButton", &panel, {400, 90}, {0, -110}, "Play again", kSecondary, 40);
    again.onClick.add(panels.ref<engine::Component>(), "Playagain");
    GameObject& confetti = uiObject(e, "Confetti", &panel, {10, 10}, {0, 170});
    auto& sparks = confetti.addComponent<engine::ParticleSystem>();
    sparks.playOnStart = true;
    sparks.realTime = true;
    sparks.startColor = kGold;

    // Until the gems are collected or doubled the panel says so instead of offering a way on.
    engine::Text& hint = uiLabel(e, "GemChoiceHint", &panel, {900, 110}, {0, -40},
                                 "Collect your gems to play on", 40, kMuted);
    hint.gameObject().setActive(false);
    panels.nextSongsControls = {content.ref(), again.gameObject().ref()};
    panels.gemChoiceHint = hint.gameObject().ref();

    auto& pan = panel.addComponent<gameoverpan>();
    pan.songsContent = content.ref();
    pan.particle = confetti.ref();
    pan.hooray = hud.hooray;
    panel.setActive(false);
    return panel;
}

}  // namespace

RunResultsParts buildRunPanels(engine::Engine& engine, const BoardParts& board,
                               const RunPanelsFromHud& hud) {
    RunResultsParts shown;
    GameObject* canvas = board.canvas.get();
    TolvekGameUIController* controller = board.controller.get();
    if (!canvas || !controller) return shown;

    GameObject& panelsObj = engine.createObject("PannelsManager");
    auto& panels = panelsObj.addComponent<PannelsManager>();
    GameObject& deadLandObj = engine.createObject("DeadLandTouchScript");
    auto& deadLand = deadLandObj.addComponent<DeadLandTouchScript>();

    // The three board backgrounds sit first under the board's background, below what it holds.
    if (GameObject* background = board.background.get()) {
        const std::vector<GameObject*> above = background->children();
        for (std::size_t i = 0; i < kBoardBackgrounds.size(); ++i) {
            GameObject& bg = uiObject(engine, ("BoardBackground" + std::to_string(i)).c_str(),
                                      background, kScreen);
            bg.transform().stretchToParent = true;
            Color c = kBoardBackgrounds[i];
            c.a = i == 0 ? 1.0f : 0.0f;
            uiImage(bg, c);
            deadLand.bgs.push_back(bg.ref());
        }
        for (GameObject* o : above) o->transform().setAsLastSibling();
        // A press on the empty board is the wrong tap.
        auto* trigger = background->getComponent<engine::EventTrigger>();
        if (!trigger) trigger = &background->addComponent<engine::EventTrigger>();
        trigger->addPress(deadLand.ref<engine::Component>(), "revive");
    }

    // The start prompt rides on the start tile, so a stage that hides the tile hides it too.
    engine::Ref<GameObject> startPrompt;
    GameObject* startFace = board.startFace ? board.startFace.get() : board.startTile.get();
    if (startFace) {
        // Just above the face, which is 280 units tall.
        engine::Text& prompt = uiLabel(engine, "StartPrompt", startFace, {kColumnWidth, 90},
                                       {0, 140 + 55}, "Tap START\nto play", 28);
        startPrompt = prompt.gameObject().ref();
    }

    // Shown from an interruption until a second after play restarts. It lies just over the board's
    // background, under the tiles (as the start guard does): a press on the empty board is no
    // wrong tap then, and the tiles coming down still take theirs.
    GameObject& defender = uiScreenLayer(engine, "Defender", canvas, Color::clear());
    if (GameObject* background = board.background.get()) placeJustAbove(defender, *background);
    defender.setActive(false);

    // What interrupted the run, over the board and under the offer, whose backdrop lets it
    // through: the missed tile marked in red where it stands, or a red flash where the wrong tap
    // landed. The dead land places and shows them as the offer opens.
    GameObject& marks = uiObject(engine, "MissMarks", canvas, kScreen);
    marks.transform().stretchToParent = true;
    // Less than a quarter of a missed tile is left on the board, and the banner may cover that: its
    // column is lit as well.
    GameObject& columnMark = uiObject(engine, "MissedColumnMark", &marks, {kColumnWidth, 100});
    uiImage(columnMark, kMissColumn);
    GameObject& tileMark = uiObject(engine, "MissedTileMark", &marks, {kColumnWidth, 100});
    uiImage(tileMark, kMissMark);
    GameObject& tapMark = uiObject(engine, "WrongTapMark", &marks, {200, 200});
    uiImage(tapMark, kMissMark).shape = engine::DrawShape::Circle;
    popOnShow(tapMark, 0.3f, 0, 0.3);
    marks.setActive(false);

    // The revive offer. Its children 1 and 2 and child 1 of its child 0 animate as it opens.
    GameObject& offer = uiScreenLayer(engine, "ReviveOffer", canvas, palette::kBackdropOffer);
    GameObject& offerCard = uiObject(engine, "Card", &offer, {860, 620}, {0, 330});
    uiRounded(offerCard, kCard, palette::kRadiusCard);
    popOnShow(offerCard, 0.8f);
    uiLabel(engine, "Title", &offerCard, {800, 80}, {0, 220}, "Keep playing?", palette::kTypeTitle);
    GameObject& heart = uiObject(engine, "Heart", &offerCard, {130, 130}, {0, 90});
    uiImage(heart, kAccent).sprite = "heart";
    punch(heart, 0.7, 2).to = {0.3f, 0.3f, 0};
    uiLabel(engine, "Price", &offerCard, {800, 60}, {0, -40}, "Revive for 10 gems", 46);
    engine::Text& yourGems =
        uiLabel(engine, "YourGems", &offerCard, {800, 50}, {0, -120}, "", 36, kMuted);
    yourGems.gameObject().addComponent<ReviveGemsLabel>().label = yourGems.ref<engine::Text>();
    engine::Button& byGems = button(engine, "GemsButton", &offer, {680, 130}, {0, -60},
                                    "Revive: 10 gems", kSecondary, 46);
    byGems.onClick.add(panels.ref<engine::Component>(), "revivebygems");
    popIn(byGems.gameObject());
    engine::Button& byAds = button(engine, "AdButton", &offer, {680, 130}, {0, -220},
                                   "Revive: watch an advert", kPrimary, 42);
    byAds.onClick.add(panels.ref<engine::Component>(), "revivebyads");
    popIn(byAds.gameObject(), 0.08);
    engine::Button& decline = button(engine, "DeclineButton", &offer, {680, 110}, {0, -380},
                                     "No thanks, end the run", kQuiet, 40);
    decline.onClick.add(panels.ref<engine::Component>(), "nothanksrevive");
    for (engine::Button* control : {&byGems, &byAds, &decline})
        control->gameObject().addComponent<ArmOnShow>();
    engine::Text& noGems = uiLabel(engine, "NoGems", &offer, {800, 80}, {0, -500},
                                   "Not enough gems: 10 are needed", 40, kAccent);
    punch(noGems.gameObject());
    noGems.gameObject().setActive(false);
    offer.setActive(false);

    // The countdown: its backdrop with the skip control, then the digits 1, 2, 3.
    GameObject& countdown =
        uiScreenLayer(engine, "CountdownBackdrop", canvas, palette::kBackdropLight);
    engine::Button& skip =
        button(engine, "SkipButton", &countdown, {420, 110}, {0, -600}, "Skip", kQuiet, 42);
    skip.onClick.add(panels.ref<engine::Component>(), "resumeatdigits");
    countdown.setActive(false);
    std::vector<engine::Ref<GameObject>> digits;
    for (int d = 1; d <= 3; ++d) {
        engine::Text& digit = uiLabel(engine, ("Digit" + std::to_string(d)).c_str(), canvas,
                                      {300, 200}, {0, 150}, std::to_string(d), 140, kWhite);
        digit.gameObject().setActive(false);
        digits.push_back(digit.gameObject().ref());
    }

    ResultsParts results = buildResults(engine, *canvas, *controller, panels, shown);

    // A solid banner over the top lines (the song's and the sound's status), so it never reads
    // through them.
    GameObject& gameOverPanel = uiObject(engine, "GameOverBanner", canvas, {560, 110}, {0, 868});
    uiRounded(gameOverPanel, kAccent, 55);
    uiLabel(engine, "Text", &gameOverPanel, {560, 110}, {}, "Game over", palette::kTypeTitle,
            kWhite);
    gameOverPanel.addComponent<failpan>();
    gameOverPanel.setActive(false);

    GameObject& nextSongs = buildSuggestions(engine, *canvas, hud, panels);
    shown.finalResults = nextSongs.ref();

    // No life left for the song picked from the results.
    GameObject& noLives = uiObject(engine, "NoMoreLives", canvas, kScreen);
    noLives.transform().stretchToParent = true;
    uiScreenLayer(engine, "Backdrop", &noLives, palette::kBackdrop);
    // Child 0 of its child 1 (the card's message) punches as it opens.
    GameObject& noLivesCard = uiObject(engine, "Card", &noLives, {800, 700}, {0, 100});
    uiRounded(noLivesCard, kCard, 44);
    punch(uiLabel(engine, "Message", &noLivesCard, {740, 160}, {0, 220},
                  "No lives left\nOne comes back every 10 minutes", 44)
              .gameObject());
    button(engine, "LivesAdButton", &noLivesCard, {560, 110}, {0, 50}, "2 lives: watch an advert",
           kSecondary, 38)
        .onClick.add(panels.ref<engine::Component>(), "GetLifes");
    button(engine, "HomeButton", &noLivesCard, {560, 110}, {0, -90}, "Back to the songs", kPrimary,
           40)
        .onClick.add(panels.ref<engine::Component>(), "HomeButtonFunc");
    GameObject& dayCounter = uiObject(engine, "DayCounter", &noLivesCard, {740, 120}, {0, -250});
    uiLabel(engine, "Caption", &dayCounter, {400, 60}, {-90, 0}, "Days left:", 40, kMuted);
    engine::Text& days =
        uiLabel(engine, "Days", &dayCounter, {160, 80}, {150, 0}, "0", 56, kAccent);
    noLives.setActive(false);

    deadLand.Compan = results.compan->ref();
    deadLand.ScoreText = results.score->ref<engine::Text>();
    deadLand.HighScoreText = results.best->ref<engine::Text>();
    deadLand.DiamondsText = results.gems->ref<engine::Text>();
    deadLand.revivepannel = offer.ref();
    deadLand.boardBackground = board.background;
    if (auto* boardCanvas = canvas->getComponent<engine::Canvas>())
        deadLand.boardCanvas = boardCanvas->ref<engine::Canvas>();
    deadLand.missMarks = marks.ref();
    deadLand.missedTileMark = tileMark.ref();
    deadLand.missedColumnMark = columnMark.ref();
    deadLand.wrongTapMark = tapMark.ref();
    if (hud.boardParticles) deadLand.animobjs.push_back(hud.boardParticles);
    deadLand.results = shown.results;
    deadLand.finalResults = shown.finalResults;
    if (RunEvents* run = board.events.get()) deadLand.listenTo(*run);

    panels.Nothanks = results.nothanks->ref();
    panels.Xbutton = results.xbutton->ref();
    panels.Homebutton = results.home->ref();
    panels.Replaybutton = results.replay->ref();
    panels.gameOverPanel = gameOverPanel.ref();
    panels.nomorelifepan = noLives.ref();
    panels.Days = days.ref<engine::Text>();
    panels.revivepan = offer.ref();
    panels.endbar = board.endBar;
    panels.dgbg = countdown.ref();
    panels.nogems = noGems.gameObject().ref();
    panels.defender = defender.ref();
    panels.countingText = digits;
    panels.stageDiamondText = results.gems->ref<engine::Text>();
    panels.rewardText = results.reward->ref<engine::Text>();
    panels.replayReason = results.replayReason->ref<engine::Text>();

    // The results and the offer fill the middle of the screen: the advert service's messages
    // ("Your advert is on its way") stand low, clear of their cards.
    placeAdvertMessages(kAdvertMessagesLow);

    // The end bar watches for tiles that leave the board unplayed.
    if (GameObject* endBar = board.endBar.get()) {
        auto* detection = endBar->getComponent<Detection>();
        if (!detection) detection = &endBar->addComponent<Detection>();
        detection->endbar = board.endBar;
        detection->defender = defender.ref();
        detection->startTouch = startPrompt;
        if (RunEvents* run = board.events.get()) detection->listenTo(*run);
    }
    return shown;
}

}  // namespace com::velut::tolvek
