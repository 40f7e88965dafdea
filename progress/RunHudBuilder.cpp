#include "progress/RunHudBuilder.h"

#include <array>
#include <string>

#include "common/Palette.h"
#include "common/PlayOnShow.h"
#include "common/UiObject.h"
#include "engine/particle_system.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"
#include "field/MovePanel.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/RunEvents.h"
#include "meta/LifesNotificationHandler.h"
#include "progress/RunProgress.h"
#include "progress/SorvikManager.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr Color kInk = kUiInk;
constexpr Color kScoreColor = palette::kAccent;
constexpr Color kProgressFill = palette::kPrimary;
constexpr Color kCrownFill = palette::kGold;
constexpr Color kStarMark = palette::kGold;
constexpr float kBarRowY = 930;
constexpr float kBarHeight = 18;
constexpr float kProgressWidth = 1000;
constexpr float kCrownWidth = 310;
constexpr std::array<float, 3> kStarMarks = {0.3f, 0.75f, 0.98f};
constexpr float kCheerAlpha = 0.92f;  // celebrations let the board show through

// A graphic of the display never takes a press meant for the tiles below it.
engine::Image& image(GameObject& o, Color color) {
    auto& img = o.addComponent<engine::Image>();
    img.color = color;
    img.raycastTarget = false;
    return img;
}

// A horizontal bar: a faint track and a fill from the left, empty at first.
engine::Image& bar(engine::Engine& e, GameObject& parent, float width, Color fillColor) {
    GameObject& track = uiObject(e, "Track", &parent, {width, kBarHeight});
    image(track, palette::kTrack).shape = engine::DrawShape::Rounded;
    GameObject& fillObj = uiObject(e, "Fill", &parent, {width, kBarHeight});
    engine::Image& fill = image(fillObj, fillColor);
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    fill.setFillAmount(0);
    return fill;
}

engine::TweenAnimation& tween(GameObject& o, engine::TweenKind kind, double duration,
                              bool realTime) {
    auto& t = o.addComponent<engine::TweenAnimation>();
    t.kind = kind;
    t.duration = duration;
    t.realTime = realTime;
    t.autoplay = false;
    return t;
}

engine::ParticleSystem& burst(GameObject& o, Color color, int count, bool realTime) {
    auto& p = o.addComponent<engine::ParticleSystem>();
    p.looping = false;
    p.duration = 0.1f;
    p.emissionRate = 0;
    p.burstCount = count;
    p.lifetime = 1.2f;
    p.startSpeed = 650;
    p.startSize = 16;
    p.startColor = color;
    p.gravity = 900;
    p.spreadAngle = 60;
    p.realTime = realTime;
    return p;
}

// A celebration group: a soft glow that flashes, a word that pops in with an overshoot and then
// fades, and a burst of sparks. They stay in the board's upper half, away from where tiles are
// pressed, and the word is slightly see-through.
GameObject& celebration(engine::Engine& e, GameObject& canvas, int index) {
    static constexpr std::array<const char*, 4> kWords = {"Great!", "Nice!", "Super!", "Amazing!"};
    static constexpr std::array<Color, 4> kColors = {palette::kPrimary, palette::kSecondary,
                                                     palette::kOrange, palette::kViolet};
    // Each in a place of its own: two may play in the same frame.
    static constexpr std::array<Vec3, 4> kPlaces = {Vec3{-250, 330, 0}, Vec3{250, 330, 0},
                                                    Vec3{-250, 140, 0}, Vec3{250, 140, 0}};
    const Color color = kColors[index];
    GameObject& group = uiObject(e, ("Celebration" + std::to_string(index)).c_str(), &canvas,
                                 {520, 160}, kPlaces[index]);

    GameObject& glowObj = uiObject(e, "Glow", &group, {460, 130});
    image(glowObj, palette::withAlpha(color, 0)).shape = engine::DrawShape::Rounded;
    auto& flash = tween(glowObj, engine::TweenKind::Fade, 0.55, false);
    flash.fromAlpha = 0.22f;
    flash.toAlpha = 0;

    engine::Text& word = uiLabel(e, "Word", &group, {520, 140}, {}, kWords[index],
                                 palette::kTypeCheer, palette::withAlpha(color, kCheerAlpha));
    GameObject& wordObj = word.gameObject();
    auto& pop = tween(wordObj, engine::TweenKind::Scale, 0.3, false);
    pop.from = Vec3{0.3f, 0.3f, 1};
    pop.to = {1, 1, 1};
    pop.ease = engine::Ease::OutBack;
    auto& fade = tween(wordObj, engine::TweenKind::Fade, 0.8, false);
    fade.fromAlpha = kCheerAlpha;
    fade.toAlpha = 0;
    fade.ease = engine::Ease::InQuad;
    // The pop hands over to the fade; a faded word is put away at no size and full colour, ready
    // for the next pop (which may also cut a fade short).
    pop.onComplete = [f = fade.ref<engine::TweenAnimation>()] {
        if (engine::TweenAnimation* t = f.get()) t->restart();
    };
    fade.onComplete = [o = wordObj.ref(), t = word.ref<engine::Text>()] {
        if (engine::Text* text = t.get()) text->color.a = kCheerAlpha;
        if (GameObject* g = o.get()) g->transform().setLocalScale({0, 0, 1});
    };

    GameObject& sparks = uiObject(e, "Sparks", &group, {10, 10});
    burst(sparks, color, index >= 2 ? 40 : 24, false);
    group.setActive(false);
    return group;
}

// A stage's announcement: the text pops in, a gold line grows under it and sparks rise from it.
GameObject& announcement(engine::Engine& e, GameObject& canvas, int stage) {
    static constexpr std::array<const char*, 3> kTexts = {
        "Song complete!\nEndless stage 1", "Endless stage 2\nFaster!", "Final stage\nFastest!"};
    engine::Text& text =
        uiLabel(e, ("EndlessText" + std::to_string(stage)).c_str(), &canvas, {1000, 260}, {0, 150},
                kTexts[stage - 1], palette::kTypeCheer, kScoreColor);
    GameObject& textObj = text.gameObject();
    auto& pop = tween(textObj, engine::TweenKind::Scale, 0.5, false);
    pop.from = Vec3{0.4f, 0.4f, 1};
    pop.to = {1, 1, 1};
    pop.ease = engine::Ease::OutBack;

    GameObject& line = uiObject(e, "Underline", &textObj, {620, 12}, {0, -150});
    image(line, palette::kGold).shape = engine::DrawShape::Rounded;
    auto& grow = tween(line, engine::TweenKind::Scale, 0.6, false);
    grow.from = Vec3{0, 1, 1};
    grow.to = {1, 1, 1};
    grow.ease = engine::Ease::OutQuad;
    grow.delay = 0.15;
    line.addComponent<PlayOnShow>();
    GameObject& sparks = uiObject(e, "Sparks", &textObj, {10, 10}, {0, -150});
    burst(sparks, palette::kGold, 50, false);
    sparks.addComponent<PlayOnShow>();
    textObj.setActive(false);
    return textObj;
}

// One total of the head-up row: a small caption over its value.
engine::Text& total(engine::Engine& e, GameObject& row, const char* name, const char* caption,
                    float x) {
    GameObject& cell = uiObject(e, name, &row, {250, 90}, {x, 0});
    // A light card under the total, so that it stays readable while a dark tile passes behind.
    engine::Color card = palette::kCard;
    card.a = 0.85f;
    uiRounded(cell, card, 24);
    uiLabel(e, "Caption", &cell, {250, 34}, {0, 24}, caption, palette::kTypeCaption,
            palette::kMuted);
    return uiLabel(e, "Value", &cell, {250, 50}, {0, -14}, "0", 42);
}

}  // namespace

RunHudParts buildRunHud(engine::Engine& engine, const BoardParts& board) {
    RunHudParts hud;
    GameObject* canvas = board.canvas.get();
    TolvekGameUIController* field = board.controller.get();
    if (!canvas || !field) return hud;
    auto& progress = canvas->addComponent<RunProgress>();
    progress.board = field->ref<TolvekGameUIController>();
    hud.progress = progress.ref<RunProgress>();

    // The song's progress, with marks where the three stars are earned.
    GameObject& progressGroup =
        uiObject(engine, "ProgressGroup", canvas, {kProgressWidth, 60}, {0, kBarRowY});
    GameObject& progressObj =
        uiObject(engine, "ProgressBar", &progressGroup, {kProgressWidth, kBarHeight});
    engine::Image& progressFill = bar(engine, progressObj, kProgressWidth, kProgressFill);
    for (float mark : kStarMarks) {
        GameObject& m = uiObject(engine, "StarMark", &progressObj, {5, 38},
                                 {kProgressWidth * (mark - 0.5f), 0});
        image(m, kStarMark);
    }
    progress.pg = progressGroup.ref();
    progress.barobject = progressObj.ref();
    progress.progressBar = progressFill.ref<engine::Image>();

    // The crown bars of the three endless stages, shown when the first one starts.
    std::array<engine::Ref<GameObject>, 3> crownBars;
    std::array<engine::Ref<engine::Image>, 3> crownFills;
    for (int i = 0; i < 3; ++i) {
        GameObject& crownBar =
            uiObject(engine, ("CrownBar" + std::to_string(i + 1)).c_str(), canvas,
                     {kCrownWidth, 60}, {(i - 1) * (kCrownWidth + 35), kBarRowY});
        crownFills[i] = bar(engine, crownBar, kCrownWidth, kCrownFill).ref<engine::Image>();
        uiLabel(engine, "Caption", &crownBar, {kCrownWidth, 30}, {0, -30},
                "Crown " + std::to_string(i + 1), 24, {kInk.r, kInk.g, kInk.b, 0.65f});
        crownBar.setActive(false);
        crownBars[i] = crownBar.ref();
    }
    progress.hats1 = crownBars[0];
    progress.hats2 = crownBars[1];
    progress.hats3 = crownBars[2];
    progress.hatsfiller1 = crownFills[0];
    progress.hatsfiller2 = crownFills[1];
    progress.hatsfiller3 = crownFills[2];
    if (MovePanel* panel = board.movePanel.get()) {
        panel->hatsfiller1 = crownFills[0];
        panel->hatsfiller2 = crownFills[1];
        panel->hatsfiller3 = crownFills[2];
    }

    // Head-up totals.
    GameObject& totals =
        uiObject(engine, "Totals", canvas, {engine::kReferenceResolution.x, 90}, {0, 800});
    // The lives regenerate during play too; at none the label shows the countdown.
    engine::Text& lives = total(engine, totals, "Lives", "LIVES", -405);
    progress.lives = lives.ref<engine::Text>();
    addLivesTimer(lives);
    progress.totalDiamonds = total(engine, totals, "Gems", "GEMS", -135).ref<engine::Text>();
    progress.totalStars = total(engine, totals, "Stars", "STARS", 135).ref<engine::Text>();
    progress.totalHats = total(engine, totals, "Crowns", "CROWNS", 405).ref<engine::Text>();

    // The score, punched on every scoring press.
    engine::Text& score = uiLabel(engine, "Score", canvas, {800, 180}, {0, 650}, "0",
                                  palette::kTypeHuge, kScoreColor);
    auto& punch = tween(score.gameObject(), engine::TweenKind::PunchScale, 0.22, false);
    punch.to = {0.25f, 0.25f, 0};
    punch.vibrato = 6;
    progress.scoretext = score.gameObject().ref();
    auto& sorvik = engine.createObject("SorvikManager").addComponent<SorvikManager>();
    sorvik.ScoreText = score.ref<engine::Text>();

    progress.animsArray.clear();
    for (int i = 0; i < 4; ++i)
        progress.animsArray.push_back(celebration(engine, *canvas, i).ref());
    progress.unblieveabletext = announcement(engine, *canvas, 1).ref();
    progress.unblieveabletext2 = announcement(engine, *canvas, 2).ref();
    progress.unblieveabletext3 = announcement(engine, *canvas, 3).ref();

    // Faint sparks rising from the bottom while play runs.
    GameObject& sparks = uiObject(engine, "BoardParticles", canvas, {10, 10}, {0, -980});
    auto& rising = sparks.addComponent<engine::ParticleSystem>();
    rising.playOnStart = true;
    rising.emissionRate = 4;
    rising.lifetime = 3;
    rising.startSpeed = 320;
    rising.startSize = 9;
    rising.startColor = {kProgressFill.r, kProgressFill.g, kProgressFill.b, 0.5f};
    rising.spreadAngle = 70;
    sparks.setActive(false);
    progress.particlesystem = sparks.ref();

    // The final celebration runs while the game is frozen: in real time.
    GameObject& hooray = uiObject(engine, "Hooray", canvas, {1000, 400}, {0, 150});
    engine::Text& cheer = uiLabel(engine, "Cheer", &hooray, {1000, 160}, {0, 40}, "Hooray!",
                                  palette::kTypeHuge, kScoreColor);
    auto& grow = tween(cheer.gameObject(), engine::TweenKind::Scale, 0.6, true);
    grow.from = Vec3{0.3f, 0.3f, 1};
    grow.to = {1, 1, 1};
    grow.ease = engine::Ease::OutBack;
    engine::Text& subline = uiLabel(engine, "Subline", &hooray, {1000, 80}, {0, -80},
                                    "Every stage played", palette::kTypeHeading);
    auto& appear = tween(subline.gameObject(), engine::TweenKind::Fade, 0.8, true);
    appear.fromAlpha = 0;
    appear.toAlpha = 1;
    appear.delay = 0.3;
    GameObject& left = uiObject(engine, "BurstLeft", &hooray, {10, 10}, {-300, -100});
    burst(left, kCrownFill, 80, true);
    GameObject& right = uiObject(engine, "BurstRight", &hooray, {10, 10}, {300, -100});
    burst(right, kProgressFill, 80, true);
    GameObject& middle = uiObject(engine, "BurstMiddle", &hooray, {10, 10}, {0, 120});
    engine::ParticleSystem& fountain = burst(middle, palette::kAccent, 60, true);
    fountain.spreadAngle = 35;
    fountain.startSpeed = 800;
    hooray.setActive(false);
    progress.hooray = hooray.ref();

    // What an endless stage hides, unless the board named its own.
    if (!progress.startbutton) progress.startbutton = board.startTile;
    if (!field->maintilespannel) field->maintilespannel = board.lineRoot;

    if (RunEvents* run = board.events.get()) progress.listenTo(*run);
    hud.score = progress.scoretext;
    hud.hooray = progress.hooray;
    hud.boardParticles = progress.particlesystem;
    return hud;
}

void showRunResults(const RunHudParts& hud, const BoardParts& board,
                    const RunResultsParts& results) {
    if (RunProgress* p = hud.progress.get()) {
        p->gameOver = results.results;
        p->Score = results.score;
        p->starsParentGo = results.stars;
        p->hatsParentGo = results.crowns;
        p->Star1 = results.starIcons[0];
        p->Star2 = results.starIcons[1];
        p->Star3 = results.starIcons[2];
        p->hat1 = results.crownIcons[0];
        p->hat2 = results.crownIcons[1];
        p->hat3 = results.crownIcons[2];
        p->gameoverpan = results.finalResults;
    }
    if (MovePanel* panel = board.movePanel.get()) {
        panel->Star1 = results.starIcons[0];
        panel->Star2 = results.starIcons[1];
        panel->Star3 = results.starIcons[2];
    }
}

}  // namespace com::velut::tolvek
