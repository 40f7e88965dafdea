#pragma once
// A contact probe: a press or a pointer entering its object acts by the object's tag. "Tile" is
// destroyed by a press, "LongTileStart" loses its collider, "LongTile" counts, and "LongTileEnd"
// freezes the whole game (time scale 0) as soon as a pointer passes over it.
#include <cstdint>

#include "engine/engine.h"
#include "engine/ui_events.h"

namespace com::velut::tolvek {

class ClickDetection : public engine::Component, public engine::PointerHandler {
  public:
    static constexpr std::int32_t kLongTileCount = 10;

    std::int32_t counter = 0;

    unsigned pointerKinds() const override { return engine::kPointerDown | engine::kPointerEnter; }
    void onPointerDown(const engine::PointerEvent&) override;
    void onPointerEnter(const engine::PointerEvent&) override;
};

}  // namespace com::velut::tolvek
