#pragma once
// A random background: one of several pictures is shown, the others hidden, when the scene starts.
#include <cstdint>
#include <vector>

#include "engine/engine.h"

namespace com::velut::tolvek {

class bgconverter : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> backgrounds;
    std::int32_t bgNo = 0;

    void start() override;
};

}  // namespace com::velut::tolvek
