#include "progress/RunHudBuilder.h"

#include <array>
#include <string>

#include "common/UiObject.h"
#include "engine/particle_system.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"
#include "field/MovePanel.h"
#include "field/TolvekGameUIController.h"
#include "meta/LifesNotificationHandler.h"
#include "progress/SorvikManager.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr Color kInk = kUiInk;
constexpr Color kScoreColor{0.86f, 0.16f, 0.27f, 1};
constexpr Color kTrack{0.13f, 0.15f, 0.22f, 0.18f};
constexpr Color kProgressFill{0.16f, 0.62f, 0.95f, 1};
constexpr Color kCrownFill{0.98f, 0.74f, 0.16f, 1};
constexpr Color kStarMark{0.98f, 0.74f, 0.16f, 1};
constexpr float kBarRowY = 930;
constexpr float kBarHeight = 18;
constexpr float kProgressWidth = 1000;
constexpr float kCrownWidth = 310;
constexpr std::array<float, 3> kStarMarks = {0.3f, 0.75f, 0.98f};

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
    image(track, kTrack).shape = engine::DrawShape::Rounded;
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

// A celebration group: a word that pops and fades, and for two of the four a burst of sparks.
GameObject& celebration(engine::Engine& e, GameObject& canvas, int index) {
    static constexpr std::array<const char*, 4> kWords = {"Great!", "Nice!", "Super!", "Amazing!"};
    static constexpr std::array<Color, 4> kColors = {
        Color{0.16f, 0.62f, 0.95f, 1}, Color{0.2f, 0.75f, 0.45f, 1}, Color{0.98f, 0.6f, 0.12f, 1},
        Color{0.62f, 0.35f, 0.92f, 1}};
    // Each in a place of its own: two may play in the same frame.
    static constexpr std::array<Vec3, 4> kPlaces = {Vec3{-250, 330, 0}, Vec3{250, 330, 0},
                                                    Vec3{-250, 140, 0}, Vec3{250, 140, 0}};
    GameObject& group = uiObject(e, ("Celebration" + std::to_string(index)).c_str(), &canvas,
                                 {520, 160}, kPlaces[index]);
    engine::Text& word =
        uiLabel(e, "Word", &group, {520, 140}, {}, kWords[index], 84, kColors[index]);
    auto& fade = tween(word.gameObject(), engine::TweenKind::Fade, 1.1, false);
    fade.fromAlpha = 1;
    fade.toAlpha = 0;
    fade.ease = engine::Ease::InQuad;
    if (index >= 2) {
        GameObject& sparks = uiObject(e, "Sparks", &group, {10, 10});
        burst(sparks, kColors[index], 40, false);
    }
    group.setActive(false);
    return group;
}

GameObject& announcement(engine::Engine& e, GameObject& canvas, int stage) {
    static constexpr std::array<const char*, 3> kTexts = {
        "Song complete!\nEndless stage 1", "Endless stage 2\nFaster!", "Final stage\nFastest!"};
    engine::Text& text = uiLabel(e, ("EndlessText" + std::to_string(stage)).c_str(), &canvas,
                                 {1000, 260}, {0, 150}, kTexts[stage - 1], 84, kScoreColor);
    auto& pop = tween(text.gameObject(), engine::TweenKind::Scale, 0.5, false);
    pop.from = Vec3{0.4f, 0.4f, 1};
    pop.to = {1, 1, 1};
    pop.ease = engine::Ease::OutBack;
    text.gameObject().setActive(false);
    return text.gameObject();
}

// One total of the head-up row: a small caption over its value.
engine::Text& total(engine::Engine& e, GameObject& row, const char* name, const char* caption,
                    float x) {
    GameObject& cell = uiObject(e, name, &row, {250, 90}, {x, 0});
    uiLabel(e, "Caption", &cell, {250, 34}, {0, 24}, caption, 26, {kInk.r, kInk.g, kInk.b, 0.65f});
    return uiLabel(e, "Value", &cell, {250, 50}, {0, -14}, "0", 42);
}

}  // namespace

void buildRunHud(engine::Engine& engine, const BoardParts& board) {
    GameObject* canvas = board.canvas.get();
    TolvekGameUIController* controller = board.controller.get();
    if (!canvas || !controller) return;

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
    controller->pg = progressGroup.ref();
    controller->barobject = progressObj.ref();
    controller->progressBar = progressFill.ref<engine::Image>();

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
    controller->hats1 = crownBars[0];
    controller->hats2 = crownBars[1];
    controller->hats3 = crownBars[2];
    controller->hatsfiller1 = crownFills[0];
    controller->hatsfiller2 = crownFills[1];
    controller->hatsfiller3 = crownFills[2];
    if (MovePanel* panel = board.movePanel.get()) {
        panel->hatsfiller1 = crownFills[0];
        panel->hatsfiller2 = crownFills[1];
        panel->hatsfiller3 = crownFills[2];
    }

    // Head-up totals.
    GameObject& totals = uiObject(engine, "Totals", canvas, {1080, 90}, {0, 800});
    // The lives regenerate during play too; at none the label shows the countdown.
    engine::Text& lives = total(engine, totals, "Lives", "LIVES", -405);
    controller->lives = lives.ref<engine::Text>();
    addLivesTimer(lives);
    controller->totalDiamonds = total(engine, totals, "Gems", "GEMS", -135).ref<engine::Text>();
    controller->totalStars = total(engine, totals, "Stars", "STARS", 135).ref<engine::Text>();
    controller->totalHats = total(engine, totals, "Crowns", "CROWNS", 405).ref<engine::Text>();

    // The score, punched on every scoring press.
    engine::Text& score =
        uiLabel(engine, "Score", canvas, {800, 180}, {0, 650}, "0", 150, kScoreColor);
    auto& punch = tween(score.gameObject(), engine::TweenKind::PunchScale, 0.22, false);
    punch.to = {0.25f, 0.25f, 0};
    punch.vibrato = 6;
    controller->scoretext = score.gameObject().ref();
    auto& sorvik = engine.createObject("SorvikManager").addComponent<SorvikManager>();
    sorvik.ScoreText = score.ref<engine::Text>();

    controller->animsArray.clear();
    for (int i = 0; i < 4; ++i)
        controller->animsArray.push_back(celebration(engine, *canvas, i).ref());
    controller->unblieveabletext = announcement(engine, *canvas, 1).ref();
    controller->unblieveabletext2 = announcement(engine, *canvas, 2).ref();
    controller->unblieveabletext3 = announcement(engine, *canvas, 3).ref();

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
    controller->particlesystem = sparks.ref();

    // The final celebration runs while the game is frozen: in real time.
    GameObject& hooray = uiObject(engine, "Hooray", canvas, {1000, 400}, {0, 150});
    engine::Text& cheer =
        uiLabel(engine, "Cheer", &hooray, {1000, 160}, {0, 40}, "Hooray!", 130, kScoreColor);
    auto& grow = tween(cheer.gameObject(), engine::TweenKind::Scale, 0.6, true);
    grow.from = Vec3{0.3f, 0.3f, 1};
    grow.to = {1, 1, 1};
    grow.ease = engine::Ease::OutBack;
    engine::Text& subline =
        uiLabel(engine, "Subline", &hooray, {1000, 80}, {0, -80}, "Every stage played", 56);
    auto& appear = tween(subline.gameObject(), engine::TweenKind::Fade, 0.8, true);
    appear.fromAlpha = 0;
    appear.toAlpha = 1;
    appear.delay = 0.3;
    GameObject& left = uiObject(engine, "BurstLeft", &hooray, {10, 10}, {-300, -100});
    burst(left, kCrownFill, 80, true);
    GameObject& right = uiObject(engine, "BurstRight", &hooray, {10, 10}, {300, -100});
    burst(right, kProgressFill, 80, true);
    hooray.setActive(false);
    controller->hooray = hooray.ref();

    // What an endless stage hides, unless the board named its own.
    if (!controller->startbutton) controller->startbutton = board.startTile;
    if (!controller->maintilespannel) controller->maintilespannel = board.lineRoot;
}

}  // namespace com::velut::tolvek
