/*
 * Answers where the start tile, the tiles and the free spots of the board lie on the screen, and
 * sounds a tile's notes ahead of its press. An object's corners go through the canvas to a screen
 * rect, seen turns a tile and that rect into a PlayTile, and placed gathers these for the tile
 * queries, which filter them. Nothing is kept between calls: positions are worked out afresh from
 * the scene each time, so an answer holds only until the tiles next move. A missing canvas or a
 * hidden background leaves no board rect, and the queries then come back empty or false.
 */
#include "field/BoardPlayTargets.h"

#include <algorithm>

#include "common/BoardGeometry.h"
#include "common/StoredKeys.h"
#include "field/MovePanel.h"
#include "field/NoteMulti.h"
#include "field/NoteSimple.h"
#include "field/TileButton.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

namespace {

// A value outside the listed ones also reads as "Empty", the word that seen gives a note without
// data.
const char* typeName(TileType t) {
    switch (t) {
        case TileType::Empty:
            return "Empty";
        case TileType::Normal:
            return "Normal";
        case TileType::Tapped:
            return "Tapped";
        case TileType::Bonus:
            return "Bonus";
        case TileType::Heart:
            return "Heart";
        case TileType::Error:
            return "Error";
        case TileType::LongNoteHead:
            return "LongNoteHead";
        case TileType::LongNote:
            return "LongNote";
        case TileType::LongNoteTapped:
            return "LongNoteTapped";
        case TileType::Dual:
            return "Dual";
        case TileType::Big:
            return "Big";
    }
    return "Empty";
}

// A tile takes presses while at least this share of it lies on the board.
constexpr float kPressableShare = 0.25f;

}  // namespace

// The upright box around the object's four transformed corners, so scale, and a turn if there is
// one, are taken in. None without a canvas.
std::optional<engine::Rect> BoardPlayTargets::screenRect(const engine::GameObject& o) const {
    const engine::Canvas* c = canvas.get();
    if (!c) return std::nullopt;
    const engine::Rect r = engine::localRect(o.transform());
    // Starts inside out, with the minimums huge and the maximums hugely negative, so the first
    // corner replaces all four sides and the later ones can only widen the box.
    engine::Rect out{1e30f, 1e30f, -1e30f, -1e30f};
    for (engine::Vec2 corner : {engine::Vec2{r.xMin, r.yMin}, engine::Vec2{r.xMax, r.yMin},
                                engine::Vec2{r.xMin, r.yMax}, engine::Vec2{r.xMax, r.yMax}}) {
        const engine::Vec2 p =
            c->worldToScreen(o.transform().transformPoint({corner.x, corner.y, 0}));
        out.xMin = std::min(out.xMin, p.x);
        out.yMin = std::min(out.yMin, p.y);
        out.xMax = std::max(out.xMax, p.x);
        out.yMax = std::max(out.yMax, p.y);
    }
    return out;
}

std::optional<engine::Rect> BoardPlayTargets::boardRect() const {
    const engine::GameObject* b = background.get();
    if (!b || !b->activeInHierarchy()) return std::nullopt;
    return screenRect(*b);
}

// None once the start tile has nothing left to start or its centre is off the board, so a caller
// can take a point as leave to press.
std::optional<engine::Vec2> BoardPlayTargets::startPoint() const {
    const engine::GameObject* face = startFace.get();
    if (!face || !face->activeInHierarchy()) return std::nullopt;
    // Once play runs the start tile scrolls away with the tiles and starts nothing more.
    if (const engine::GameObject* root = lineRoot.get())
        if (const MovePanel* panel = root->getComponent<MovePanel>(); panel && panel->gameStarted)
            return std::nullopt;
    const std::optional<engine::Rect> r = screenRect(*face);
    const std::optional<engine::Rect> board = boardRect();
    // A start tile scrolled off the board (the board stopped for a revive) is not shown.
    if (!r || !board || !board->contains(r->center())) return std::nullopt;
    return r->center();
}

std::optional<std::pair<engine::PlayTile, engine::Rect>> BoardPlayTargets::seen(
    const engine::GameObject& child, const NoteSimple& note, const engine::Rect& board) const {
    // A hidden tile is left out altogether, while a shown one that is off the board is still
    // returned, with pressable false.
    if (!child.activeInHierarchy()) return std::nullopt;
    const std::optional<engine::Rect> rect = screenRect(child);
    if (!rect) return std::nullopt;
    engine::PlayTile t;
    t.pass = note.pass;
    t.index = note.tileIndex;
    t.column = note.indexColumn;
    const engine::Vec3 local = child.transform().localPosition();
    t.local = {local.x, local.y};
    t.height = child.transform().rectSize().y;
    t.type = note.data ? typeName(note.data->type) : typeName(TileType::Empty);
    t.tag = child.tag();
    t.longTile = note.isLongNote;
    t.pressed = note.isFinish;
    // Only a tile with a TileButton can report a full bar: either its finishClick is set or its
    // slider has reached 1. Other tiles leave the field at its default.
    if (const TileButton* bar = child.getComponent<TileButton>()) {
        const engine::Slider* slider = bar->tileSlider.get();
        t.barFull = bar->finishClick || (slider && slider->value() >= 1);
    }
    // The height shared by tile and board, negative when they lie apart. A tile 400 pixels tall
    // with 300 of them below the board has 100 left, just the quarter needed; at 99 it is no
    // longer pressable. The height test keeps out a flat rect, for which 0 >= 0 would pass.
    const float onBoard = std::min(rect->yMax, board.yMax) - std::max(rect->yMin, board.yMin);
    t.pressable = rect->height() > 0 && onBoard >= rect->height() * kPressableShare;
    t.screen = rect->center();
    return std::pair{std::move(t), *rect};
}

std::vector<std::pair<engine::PlayTile, engine::Rect>> BoardPlayTargets::placed(
    bool nearView) const {
    std::vector<std::pair<engine::PlayTile, engine::Rect>> out;
    const engine::GameObject* root = lineRoot.get();
    const std::optional<engine::Rect> board = boardRect();
    if (!root || !root->activeInHierarchy() || !board) return out;
    const TolvekGameUIController* controller = TolvekGameUIController::Instance();
    // No span comes back when the caller wants all tiles, when there is no controller, or when the
    // controller has none to give. The walk over the line root below then serves a nearView caller
    // too, who may get tiles far from the view.
    const auto span = nearView && controller ? controller->ViewSpan() : std::nullopt;
    if (span) {
        for (const NoteSimple* note : controller->TilesBetween(span->first, span->second))
            if (auto t = seen(note->gameObject(), *note, *board)) out.push_back(std::move(*t));
        return out;
    }
    // The line root also holds children that are no tiles, such as its base object and the start
    // tile; lacking a NoteSimple, they are passed over.
    for (const engine::GameObject* child : root->children()) {
        if (!child) continue;
        const NoteSimple* note = child->getComponent<NoteSimple>();
        if (!note) continue;
        if (auto t = seen(*child, *note, *board)) out.push_back(std::move(*t));
    }
    return out;
}

std::vector<engine::PlayTile> BoardPlayTargets::reachableTiles() const {
    std::vector<engine::PlayTile> out;
    for (auto& [t, rect] : placed(true)) out.push_back(std::move(t));
    return out;
}

// Stops at the first active tile and measures none, so it costs less than asking tiles() for a
// list. A tile counts even when it is off the board or already pressed.
bool BoardPlayTargets::hasTiles() const {
    const engine::GameObject* root = lineRoot.get();
    if (!root || !root->activeInHierarchy() || !boardRect()) return false;
    // Lowest first: the tiles on the board are usually found at once.
    for (const engine::GameObject* child : root->children())
        if (child && child->activeInHierarchy() && child->getComponent<NoteSimple>()) return true;
    return false;
}

bool BoardPlayTargets::soundPressNow(engine::Vec2 point) {
    // Only while a run is playing: a paused board, a start tile or a menu sounds nothing early.
    if (engine().time().timeScale <= 0 || readInt(engine().store(), StoredKeys::Sound) != 1)
        return false;
    const TolvekGameUIController* controller = TolvekGameUIController::Instance();
    const TolvekGamePlay* logic = controller ? controller->gameplay.get() : nullptr;
    auto* piano = engine().findObjectOfType<MidiPlayer>();
    const engine::GameObject* root = lineRoot.get();
    const std::optional<engine::Rect> board = boardRect();
    if (!controller || !controller->gameStarted || !logic || !piano || !root ||
        !root->activeInHierarchy() || !board)
        return false;
    // The tiles over the board, found by height as the hands find them: a press between frames
    // must not wait for a walk over every tile of a long song.
    std::vector<NoteSimple*> near;
    if (const auto span = controller->ViewSpan()) {
        near = controller->TilesBetween(span->first, span->second);
    } else {
        for (engine::GameObject* child : root->children())
            if (NoteSimple* note = child ? child->getComponent<NoteSimple>() : nullptr)
                near.push_back(note);
    }
    // The first tile that passes every test decides the answer: if the piano returns false for it,
    // no other tile is tried. The tile is only read here, not marked as pressed.
    for (const NoteSimple* note : near) {
        const auto t = seen(note->gameObject(), *note, *board);
        if (!t || !t->first.pressable || t->first.pressed || !t->second.contains(point) ||
            !note->data || !note->isClickable)
            continue;
        return piano->PlayPianoNotesAhead(note->data->notes, logic->speedRatio,
                                          note->data->soundDelay);
    }
    return false;
}

std::vector<engine::PlayTile> BoardPlayTargets::tiles() const {
    std::vector<engine::PlayTile> out;
    for (auto& [t, rect] : placed()) out.push_back(std::move(t));
    return out;
}

// Pass and index must both match. A tile already pressed still gives its point, unlike in
// columnPoint.
std::optional<engine::Vec2> BoardPlayTargets::tilePoint(int pass, int index) const {
    for (const auto& [t, rect] : placed(true))
        if (t.pass == pass && t.index == index && t.pressable) return t.screen;
    return std::nullopt;
}

// Prefers the column's lowest unpressed tile that can be pressed, and otherwise looks for a bare
// spot in that column.
std::optional<engine::Vec2> BoardPlayTargets::columnPoint(int column) const {
    const std::optional<engine::Rect> board = boardRect();
    if (!board || column < 0 || column >= kColumnCount) return std::nullopt;
    // Held in a local because lowest points into it; the loop below binds by reference for the
    // same reason.
    const auto all = placed(true);
    const engine::PlayTile* lowest = nullptr;
    for (const auto& [t, rect] : all)
        if (t.column == column && t.pressable && !t.pressed &&
            (!lowest || t.screen.y < lowest->screen.y))
            lowest = &t;
    if (lowest) return lowest->screen;

    // The empty board: the lowest point of the column's middle that no tile (pressed or not) and
    // no start tile covers.
    const float columnWidth = board->width() / static_cast<float>(kColumnCount);
    // The middle of the column: on a board 1080 pixels wide with four columns, column 2 lies 270 *
    // 2.5 = 675 pixels from the left edge.
    const float x = board->xMin + columnWidth * (static_cast<float>(column) + 0.5f);
    std::vector<engine::Rect> covers;
    for (const auto& [t, rect] : all) covers.push_back(rect);
    if (const engine::GameObject* face = startFace.get(); face && face->activeInHierarchy())
        if (const std::optional<engine::Rect> r = screenRect(*face)) covers.push_back(*r);
    constexpr int kSteps = 32;
    // Tries heights from the bottom up in steps of 1/32 of the board, leaving out both edges: on
    // 1920 pixels that is 60, 120 and so on to 1860. If tiles cover all 31 points, there is no
    // answer.
    for (int i = 1; i < kSteps; ++i) {
        const engine::Vec2 p{x, board->yMin + board->height() * static_cast<float>(i) / kSteps};
        if (std::none_of(covers.begin(), covers.end(),
                         [&](const engine::Rect& r) { return r.contains(p); }))
            return p;
    }
    return std::nullopt;
}

}  // namespace com::velut::tolvek
