/*
 * Builds the gameplay board's decorations and hands them to the components that run them. Notes
 * and sparkles go under one holder inside the background; their two animators are created
 * disabled, and the dead land keeps handles to them so that it can start them with play. The
 * pointer marker goes on the canvas, and the score text gains a row of digit sprites that follows
 * it. The dead land instance must exist before this runs.
 */
#include "effects/BoardEffectsBuilder.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/BoardGeometry.h"
#include "common/UiObject.h"
#include "effects/NumericSprite.h"
#include "effects/ObjectsMultipleAnim.h"
#include "effects/PrticleObjectMovement.h"
#include "effects/ShortTileFeedback.h"
#include "effects/SpriteScore.h"
#include "effects/TouchEffect.h"
#include "engine/particle_system.h"
#include "engine/sprite_renderer.h"
#include "fail/DeadLandTouchScript.h"
#include "field/TolvekGameUIController.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

// The board is light and its tiles dark: what lives behind them stays faint.
constexpr Color kFaintNote{0.16f, 0.3f, 0.62f, 0.1f};
constexpr Color kGlidingNote{0.16f, 0.3f, 0.62f, 0.13f};
constexpr Color kSparkle{0.98f, 0.74f, 0.16f, 0.45f};
constexpr Color kMarker{0.16f, 0.62f, 0.95f, 0.35f};
constexpr float kLineToCanvas = 1.5f;  // the line root's columns in canvas units
constexpr int kScoreSlots = 5;
constexpr float kDigitWidth = 96, kDigitHeight = 150;

GameObject& note(engine::Engine& e, const char* name, GameObject* parent, float size, Vec3 pos,
                 Color color) {
    GameObject& o = uiObject(e, name, parent, {size, size}, pos);
    uiImage(o, color).sprite = "note";
    return o;
}

// Still notes and notes that glide up the columns, against the tiles' fall.
void buildBackgroundLife(engine::Engine& e, GameObject& holder, float halfHeight,
                         DeadLandTouchScript& deadLand) {
    auto& life = holder.addComponent<ObjectsMultipleAnim>();
    // Heights are fractions of the half height, so the spread follows the board: at a half height
    // of 960 the notes sit at 528, 192, -288 and -624.
    const std::array<Vec3, 4> still = {{{-300, halfHeight * 0.55f, 0},
                                        {320, halfHeight * 0.2f, 0},
                                        {-200, -halfHeight * 0.3f, 0},
                                        {260, -halfHeight * 0.65f, 0}}};
    for (const Vec3& p : still)
        life.objects.push_back(note(e, "StillNote", &holder, 150, p, kFaintNote).ref());
    // Start point, end point and glider share an index across the three lists, one set per column.
    // Start and end have the same x, so the path is vertical.
    for (int i = 0; i < 4; ++i) {
        const float x = kColumnCentres[static_cast<std::size_t>(i)] * kLineToCanvas;
        life.initial.push_back(uiObject(e, "GlideFrom", &holder, {1, 1}, {x, -halfHeight}).ref());
        life.final.push_back(uiObject(e, "GlideTo", &holder, {1, 1}, {x, halfHeight}).ref());
        GameObject& glider = note(e, "GlidingNote", &holder, 110, {x, -halfHeight}, kGlidingNote);
        // Inactive from the start, so no note rests at the bottom edge before its first glide.
        glider.setActive(false);
        life.moveObjects.push_back(glider.ref());
    }
    life.setEnabled(false);  // the dead land starts it with play
    deadLand.oMA = life.ref<engine::Component>();
}

// Sparkles blown in from one of the board's corners at a time.
void buildWanderingSparkles(engine::Engine& e, GameObject& holder, engine::Vec2 half,
                            DeadLandTouchScript& deadLand) {
    GameObject& sparkles = uiObject(e, "Sparkles", &holder, {10, 10});
    auto& ps = sparkles.addComponent<engine::ParticleSystem>();
    ps.emissionRate = 7;
    ps.lifetime = 2.5f;
    ps.startSpeed = 260;
    ps.startSize = 14;
    ps.startColor = kSparkle;
    ps.spreadAngle = 30;
    ps.realTime = true;  // like the rest of the background life, it goes on while frozen
    ps.sprite = "star";
    auto& wander = sparkles.addComponent<PrticleObjectMovement>();
    const std::array<Vec3, 4> corners = {
        {{-half.x, -half.y, 0}, {half.x, -half.y, 0}, {-half.x, half.y, 0}, {half.x, half.y, 0}}};
    // Each points into the board.
    const std::array<float, 4> turns = {-45, 45, -135, 135};
    // Place and turn are pushed together because they are matched by index. A turn is
    // counter-clockwise from straight up: -45 at the bottom left aims up and right, 135 at the top
    // right aims down and left.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        wander.pos.push_back(uiObject(e, "SparklePlace", &holder, {1, 1}, corners[i]).ref());
        wander.rot.push_back({0, 0, turns[i]});
    }
    wander.setEnabled(false);
    deadLand.pOM = wander.ref<engine::Component>();
}

void buildPointerMarker(engine::Engine& e, GameObject& canvas) {
    GameObject& marker = uiObject(e, "TouchMarker", &canvas, {130, 130});
    uiImage(marker, kMarker).sprite = "disc";
    // The component sits on an object of its own, so hiding the marker does not stop the code that
    // must show it again.
    auto& touch = e.createObject("TouchEffect", &canvas).addComponent<TouchEffect>();
    touch.effect = marker.ref();
}

void buildScoreDigits(engine::Engine& e, GameObject& score) {
    auto* text = score.getComponent<engine::Text>();
    if (!text) return;
    std::vector<std::string> glyphs;
    for (char c = '0'; c <= '9'; ++c) glyphs.emplace_back(1, c);
    GameObject& row = uiObject(e, "Digits", &score, {kDigitWidth * kScoreSlots, kDigitHeight});
    // The glyph names go in through the constructor because the shared glyph map is filled as the
    // component is created; the slots can follow.
    auto& digits = score.addComponent<NumericSprite>(glyphs);
    for (int i = 0; i < kScoreSlots; ++i) {
        // Centres the slots on the row: for indices 0 to 4, x is -192, -96, 0, 96 and 192.
        const float x = (static_cast<float>(i) - (kScoreSlots - 1) * 0.5f) * kDigitWidth;
        GameObject& slot = uiObject(e, "Digit", &row, {kDigitWidth, kDigitHeight}, {x, 0});
        auto& sprite = slot.addComponent<engine::SpriteRenderer>();
        sprite.size = {kDigitWidth, kDigitHeight};
        digits.spriteObjects.push_back(sprite.ref<engine::SpriteRenderer>());
    }
    // Only after the loop, since the colour is applied to the slots and there are none before it.
    digits.setColor(text->color);
    auto& follow = score.addComponent<SpriteScore>();
    follow.source = text->ref<engine::Text>();
    follow.digits = digits.ref<NumericSprite>();
    follow.row = row.ref();
    follow.pitch = kDigitWidth;
    // Disabled rather than removed: the digits still read their number from this text.
    text->setEnabled(false);
}

}  // namespace

void buildBoardEffects(engine::Engine& e, const BoardParts& board,
                       const engine::Ref<GameObject>& scoreText) {
    // Every short tile is copied from the template once the song is set up, after this part.
    if (TolvekGameUIController* ctl = board.controller.get())
        ctl->prefabNoteSimple = withShortTileFeedback(std::move(ctl->prefabNoteSimple));

    // The template was wrapped above this check, so short tiles get their feedback even when the
    // rest cannot be built.
    GameObject* canvas = board.canvas.get();
    GameObject* background = board.background.get();
    DeadLandTouchScript* deadLand = DeadLandTouchScript::instance.get();
    if (!canvas || !background || !deadLand) return;

    // Over the three backgrounds and under the column lines (and so under every tile).
    const std::vector<GameObject*> above = background->children();
    const engine::Vec2 size = background->transform().rectSize();
    GameObject& holder = uiObject(e, "BackgroundLife", background, size);
    holder.transform().stretchToParent = true;
    buildBackgroundLife(e, holder, size.y * 0.5f, *deadLand);
    buildWanderingSparkles(e, holder, size * 0.5f, *deadLand);
    // The child list was taken before the holder was added, so the holder is not in it. Moving
    // each child not named as a background to the end, in order, turns backgrounds, lines, holder
    // into backgrounds, holder, lines.
    for (GameObject* o : above)
        if (o->name().rfind("BoardBackground", 0) != 0) o->transform().setAsLastSibling();

    buildPointerMarker(e, *canvas);
    if (GameObject* score = scoreText.get()) buildScoreDigits(e, *score);
}

}  // namespace com::velut::tolvek
