/*
 * Works out one frame of finger events from the board's reachable tiles. It first gathers the
 * presses that are due, then decides which held fingers to let go, because a new long press can
 * keep older fingers down. Ups are appended before downs. held_ carries the fingers from one plan
 * to the next, and tried_ keeps the plan in which each tile was last pressed.
 */
#include "harness/autoplayer.h"

#include <algorithm>

namespace engine {

namespace {

using TileKey = std::pair<int, int>;

TileKey keyOf(const PlayTile& t) {
    return {t.pass, t.index};
}

}  // namespace

void Autoplayer::plan(const PlayTargets* targets, bool running, double timestamp,
                      std::vector<InputEvent>& out) {
    ++plans_;
    std::vector<PlayTile> tiles;
    if (targets) tiles = targets->reachableTiles();
    std::sort(tiles.begin(), tiles.end(),
              [](const PlayTile& a, const PlayTile& b) { return keyOf(a) < keyOf(b); });
    auto tileOf = [&](const TileKey& key) -> const PlayTile* {
        // The binary search relies on the sort above using the same key.
        auto it =
            std::lower_bound(tiles.begin(), tiles.end(), key,
                             [](const PlayTile& t, const TileKey& k) { return keyOf(t) < k; });
        return it != tiles.end() && keyOf(*it) == key ? &*it : nullptr;
    };
    auto heldOn = [&](const TileKey& key) {
        return std::any_of(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.tile && *h.tile == key; });
    };

    // What goes down in the coming frame.
    struct Press {
        Vec2 point;
        std::optional<TileKey> tile;
        bool longTile = false;
    };
    std::vector<Press> presses;
    // The start tile starts the clock itself, so it is pressed at any time scale.
    const bool on = enabled_ && targets;
    if (const std::optional<Vec2> start = on ? targets->startPoint() : std::nullopt) {
        // A held finger without a tile is the one on the start tile; while it is down the start
        // tile is not pressed again.
        const bool startHeld =
            std::any_of(held_.begin(), held_.end(), [](const Held& h) { return !h.tile; });
        if (targets->hasTiles() && !startHeld) presses.push_back({*start, std::nullopt, false});
    } else if (on && running) {
        if (const std::optional<Rect> board = targets->boardRect()) {
            // For a board from 0 to 1920 the line is at 640, and a tile is due once its centre is
            // at 640 or lower.
            const float line = board->yMin + board->height() / 3;
            for (const PlayTile& t : tiles) {
                const TileKey key = keyOf(t);
                if (t.pressed || !t.pressable || t.screen.y > line || missed_.count(key) ||
                    heldOn(key))
                    continue;
                // A tile pressed in plan 10 is passed over in plan 11 and may be pressed again in
                // plan 12.
                if (auto tried = tried_.find(key);
                    tried != tried_.end() && plans_ - tried->second < kRetryFrames)
                    continue;
                presses.push_back({t.screen, key, t.longTile});
            }
        }
    }

    // A long tile stays held while its bar fills; it is let go once the bar is full, the tile is
    // off the board, or its press was taken away (the press was seen in the frame since).
    auto filling = [&](const Held& h) {
        if (!h.longTile || !h.tile) return false;
        const PlayTile* t = tileOf(*h.tile);
        return t && t->pressable && t->pressed && !t->barFull;
    };
    const bool longPressNow =
        std::any_of(presses.begin(), presses.end(), [](const Press& p) { return p.longTile; });
    std::vector<Held> keep;
    for (const Held& h : held_) {
        bool release = !enabled_ || !targets || !filling(h);
        if (release && enabled_ && targets) {
            // A long press made this frame gets a higher order than every held finger, so it keeps
            // them all down. Otherwise a finger of order 4 stays while one of order 5 fills its
            // bar.
            const bool laterBarFills =
                longPressNow || std::any_of(held_.begin(), held_.end(), [&](const Held& o) {
                    return o.order > h.order && filling(o);
                });
            release = !laterBarFills;
        }
        if (release)
            out.push_back({InputEvent::Kind::Up, h.finger, h.point, timestamp});
        else
            keep.push_back(h);
    }
    held_ = std::move(keep);

    for (const Press& p : presses) {
        const int finger = nextFinger_++;
        out.push_back({InputEvent::Kind::Down, finger, p.point, timestamp});
        held_.push_back({finger, p.point, p.tile, p.longTile, presses_++});
        if (p.tile) tried_[*p.tile] = plans_;
    }
}

}  // namespace engine
