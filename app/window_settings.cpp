/*
 * Carries the window's size, place and fullscreen state from one run to the next through the
 * key-value store. One function copies the stored values into the options before the window opens;
 * the other fills in the callbacks that read and write the store while it is open. Both apply the
 * same range test, so a size that would be refused on reading is not written either.
 */
#include "app/window_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/StoredKeys.h"

namespace app {

namespace tv = com::velut::tolvek;

namespace {

// What --size accepts; a stored size outside it is not the player's.
constexpr int kSmallestSide = 100;
constexpr int kLargestSide = 10000;

bool plausibleSide(int side) {
    return side >= kSmallestSide && side <= kLargestSide;
}

}  // namespace

void applyStoredWindowSettings(const engine::KeyValueStore& store, desktop::WindowOptions& window,
                               bool sizeGiven) {
    // The store can turn fullscreen on but not off, so --fullscreen holds even when 0 is stored.
    if (!window.fullscreen) window.fullscreen = tv::readInt(store, tv::StoredKeys::Fullscreen) == 1;
    // A given size also leaves the position as the options had it.
    if (sizeGiven) return;
    const int w = tv::readInt(store, tv::StoredKeys::WindowWidth);
    const int h = tv::readInt(store, tv::StoredKeys::WindowHeight);
    // One bad side rejects size and place together: 800 by 0 changes neither.
    if (!plausibleSide(w) || !plausibleSide(h)) return;
    window.width = w;
    window.height = h;
    window.x = tv::readInt(store, tv::StoredKeys::WindowX);
    window.y = tv::readInt(store, tv::StoredKeys::WindowY);
}

void connectWindowSettings(engine::KeyValueStore& store, desktop::WindowOptions& window) {
    // Half the default window: the game's smallest text is still about 10 pixels tall.
    window.minReadableWidth = 270;
    window.minReadableHeight = 480;
    // The names are read from the store at each call, so a changed key shows at the next one.
    window.settings.columnKeys = [&store] {
        std::array<std::string, 4> names;
        for (int c = 0; c < 4; ++c)
            names[static_cast<std::size_t>(c)] = tv::columnKeyName(store, c);
        return names;
    };
    window.settings.fullscreenWanted = [&store] {
        return tv::readInt(store, tv::StoredKeys::Fullscreen) == 1;
    };
    window.settings.placeChanged = [&store](const desktop::WindowPlace& place) {
        // Written only when it changed: each write is a transaction of the store.
        auto keep = [&store](const tv::IntKey& key, int value) {
            if (tv::readInt(store, key) != value) tv::writeInt(store, key, value);
        };
        keep(tv::StoredKeys::Fullscreen, place.fullscreen ? 1 : 0);
        // Fullscreen is already kept by now; an implausible size, such as 50 by 600, leaves the
        // last stored size and place alone.
        if (!plausibleSide(place.width) || !plausibleSide(place.height)) return;
        keep(tv::StoredKeys::WindowX, place.x);
        keep(tv::StoredKeys::WindowY, place.y);
        keep(tv::StoredKeys::WindowWidth, place.width);
        keep(tv::StoredKeys::WindowHeight, place.height);
    };
}

}  // namespace app
