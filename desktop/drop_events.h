#pragma once
// SDL's drop events -> the engine's platform events: a file dropped on the window reaches the game
// as PlatformEvent::FileDropped, so the game never sees SDL. Header only, and it calls no SDL
// function, so it is tested without SDL running; the event pump frees the name (SDL_free).
#include <SDL2/SDL_events.h>

#include <optional>

#include "engine/platform_events.h"

namespace desktop {

// The platform event of an SDL event, or none: only a dropped file (not text, not the begin and
// complete markers around a drop) is one.
inline std::optional<engine::PlatformEvent> platformEventOf(const SDL_Event& e) {
    if (e.type != SDL_DROPFILE || !e.drop.file || !*e.drop.file) return std::nullopt;
    return engine::PlatformEvent{engine::PlatformEvent::Kind::FileDropped, e.drop.file};
}

}  // namespace desktop
