#pragma once
// A board of the tests' own that implements the play targets, for the runner's tests: four columns
// on an overlay canvas over the whole screen, a start tile near the bottom, and tiles stacked
// upwards from the top edge that scroll down at a fixed speed once the start tile is pressed.
// A press on a tile presses it (a second press does nothing); a press on the empty board is a wrong
// tap; a long tile's bar fills while the primary pointer is held and stops for good when the
// primary pointer is lifted, as the game's does. An unpressed tile with less than a quarter of it
// left on the board is missed. Each press adds to the store's "Score" (1, or 3 for a long tile)
// plus a random bonus, so a replay that lost the seed ends elsewhere.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/play_targets.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace fake {

struct TileSpec {
    int pass = 0;
    int column = 0;
    bool longTile = false;
    bool sameRow = false;  // beside the tile before it, not above it
    float height = 0;      // 0: Board::kShort or Board::kLong
};

class Board : public engine::Component, public engine::PlayTargets {
  public:
    static constexpr float kShort = 300, kLong = 600;
    static constexpr float kSpeed = 1200;  // canvas units a second
    static constexpr float kBarStep = 0.05f;

    struct Tile {
        engine::PlayTile info;
        engine::Ref<engine::GameObject> object;
        float bar = 0;
        bool barDone = false;
        bool missed = false;
    };

    engine::Ref<engine::GameObject> lane, start;
    std::vector<Tile> board;
    bool started = false;
    int startPresses = 0, wrongTaps = 0, pressesOnPressed = 0, missed = 0;

    void press(std::size_t i) {
        Tile& t = board[i];
        if (t.info.pressed) {
            ++pressesOnPressed;
            return;
        }
        t.info.pressed = true;
        auto& store = engine().store();
        store.setInt("Score", store.getInt("Score") + (t.info.longTile ? 3 : 1));
        store.setInt("Bonus", store.getInt("Bonus") + engine::Random::range(0, 1000));
    }

    void update() override {
        if (started)
            lane->transform().setLocalPosition(
                lane->transform().localPosition() -
                engine::Vec3{0, kSpeed * static_cast<float>(engine().time().deltaTime), 0});
        const engine::Input& input = engine().input();
        for (Tile& t : board) {
            if (t.info.longTile && t.info.pressed && !t.barDone) {
                if (input.pointerUp() || !input.pointerHeld()) {
                    t.barDone = true;
                } else if ((t.bar += kBarStep) >= 1) {
                    t.bar = 1;
                    t.barDone = true;
                }
            }
            const engine::Rect r = screenRect(t);
            if (!t.info.pressed && !t.missed && r.yMax - r.height() / 4 < 0) {
                t.missed = true;
                ++missed;
            }
        }
    }

    // Play targets.
    std::optional<engine::Vec2> startPoint() const override {
        if (!start || !start->activeInHierarchy()) return std::nullopt;
        return centreOf(*start->getComponent<engine::Image>());
    }
    std::optional<engine::Vec2> tilePoint(int pass, int index) const override {
        for (const Tile& t : board)
            if (t.info.pass == pass && t.info.index == index && pressable(t))
                return centreOf(*t.object->getComponent<engine::Image>());
        return std::nullopt;
    }
    std::optional<engine::Vec2> columnPoint(int column) const override {
        if (column < 0 || column > 3) return std::nullopt;
        const Tile* lowest = nullptr;
        for (const Tile& t : board)
            if (t.info.column == column && !t.info.pressed && pressable(t) &&
                (!lowest || screenRect(t).yMin < screenRect(*lowest).yMin))
                lowest = &t;
        if (lowest) return centreOf(*lowest->object->getComponent<engine::Image>());
        // The empty board in that column: the first height free of tiles, from the bottom up.
        const float x = columnX(column);
        for (float y = 10; y < static_cast<float>(engine().screenHeight()); y += 10) {
            const bool covered = std::any_of(board.begin(), board.end(), [&](const Tile& t) {
                return t.info.column == column && screenRect(t).contains({x, y});
            });
            if (!covered) return engine::Vec2{x, y};
        }
        return std::nullopt;
    }
    std::optional<engine::Rect> boardRect() const override {
        return engine::Rect{0, 0, static_cast<float>(engine().screenWidth()),
                            static_cast<float>(engine().screenHeight())};
    }
    std::vector<engine::PlayTile> tiles() const override {
        std::vector<engine::PlayTile> out;
        for (const Tile& t : board) {
            engine::PlayTile p = t.info;
            p.local = t.object->transform().localPosition().xy();
            p.barFull = t.bar >= 1;
            p.pressable = pressable(t);
            p.screen = centreOf(*t.object->getComponent<engine::Image>());
            out.push_back(p);
        }
        return out;
    }

    engine::Rect screenRect(const Tile& t) const {
        const auto c = t.object->getComponent<engine::Image>()->screenCorners();
        return {c[0].x, c[0].y, c[2].x, c[2].y};
    }
    bool pressable(const Tile& t) const {
        const engine::Rect r = screenRect(t);
        const float h = static_cast<float>(engine().screenHeight());
        const float shown = std::min(r.yMax, h) - std::max(r.yMin, 0.0f);
        return shown >= r.height() / 4;
    }
    float columnX(int column) const {
        return (static_cast<float>(column) + 0.5f) * static_cast<float>(engine().screenWidth()) / 4;
    }
    static engine::Vec2 centreOf(const engine::Graphic& g) {
        const auto c = g.screenCorners();
        return (c[0] + c[2]) * 0.5f;
    }
};

inline engine::GameObject& rectObject(engine::Engine& e, const std::string& name,
                                      engine::GameObject* parent, engine::Vec2 size,
                                      engine::Vec2 position = {}) {
    engine::GameObject& o = e.createObject(name, parent);
    o.transform().isRect = true;
    o.transform().sizeDelta = size;
    o.transform().setLocalPosition({position.x, position.y, 0});
    return o;
}

// The board on a canvas of the 1080 x 1920 reference (canvas units, origin at the centre), with a
// "Retry" button and two song buttons bound to "gameplaytoplay" (the clicks land in `clicks`).
inline Board& buildBoard(engine::Engine& e, const std::vector<TileSpec>& specs,
                         std::vector<std::string>* clicks = nullptr) {
    engine::GameObject& canvasObj = e.createObject("Canvas");
    canvasObj.addComponent<engine::Canvas>();
    auto& board = canvasObj.addComponent<Board>();
    engine::GameObject& background = rectObject(e, "Background", &canvasObj, {1080, 1920});
    background.addComponent<engine::Image>();
    background.addComponent<engine::EventTrigger>().addPress([&board] { ++board.wrongTaps; });

    engine::GameObject& lane = rectObject(e, "Lane", &canvasObj, {1080, 10});
    board.lane = lane.ref();
    float bottom = 960;  // the top edge of the screen
    int index[4] = {0, 0, 0, 0};
    float rowBottom = bottom;
    for (const TileSpec& s : specs) {
        const float h = s.height > 0 ? s.height : s.longTile ? Board::kLong : Board::kShort;
        if (!s.sameRow) rowBottom = bottom;
        engine::GameObject& o =
            rectObject(e, "Tile", &lane, {260, h},
                       {-405.0f + 270.0f * static_cast<float>(s.column), rowBottom + h / 2});
        o.setTag(s.longTile ? "LongTile" : "Tile");
        o.addComponent<engine::Image>();
        const std::size_t at = board.board.size();
        o.addComponent<engine::EventTrigger>().addPress([&board, at] { board.press(at); });
        Board::Tile t;
        t.info.pass = s.pass;
        t.info.index = index[s.pass]++;
        t.info.column = s.column;
        t.info.height = h;
        t.info.longTile = s.longTile;
        t.info.type = s.longTile ? "LongNote" : "Normal";
        t.info.tag = o.tag();
        t.object = o.ref();
        board.board.push_back(t);
        bottom = std::max(bottom, rowBottom + h);
    }

    engine::GameObject& start = rectObject(e, "StartTile", &canvasObj, {260, 300}, {-135, -700});
    start.addComponent<engine::Image>();
    start.addComponent<engine::EventTrigger>().addPress([&board] {
        ++board.startPresses;
        board.started = true;
        board.start->setActive(false);
    });
    board.start = start.ref();

    engine::GameObject& retry = rectObject(e, "RetryButton", &canvasObj, {200, 100}, {300, 800});
    retry.addComponent<engine::Image>();
    retry.addComponent<engine::Button>().onClick.add(
        [clicks] {
            if (clicks) clicks->push_back("Retry");
        },
        "Retry");
    for (const char* key : {"twinkle", "moonlight"}) {
        engine::GameObject& song = rectObject(e, std::string("Song-") + key, &canvasObj, {200, 100},
                                              {-300, key[0] == 't' ? 800.0f : 650.0f});
        song.addComponent<engine::Image>();
        song.addComponent<engine::Button>().onClick.add(
            [clicks, key] {
                if (clicks) clicks->push_back(std::string("gameplaytoplay ") + key);
            },
            "gameplaytoplay", key);
    }
    e.setPlayTargets(board.ref<engine::Component>());
    return board;
}

}  // namespace fake
