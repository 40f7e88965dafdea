#pragma once
// The board's background life: after a while it alternates, at random, between four sprites
// gliding from start points to end points and a set of still sprites, in real time.
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace com::velut::tolvek {

class ObjectsMultipleAnim : public engine::Component {
  public:
    static constexpr double kFirstWait = 10;
    static constexpr double kGlidingHold = 30;
    static constexpr double kStaticHold = 40;
    static constexpr float kMinPass = 6, kMaxPass = 9;  // seconds
    static constexpr int kMinPasses = 1, kMaxPasses = 3;
    static constexpr int kGliders = 4;

    std::vector<engine::Ref<engine::GameObject>> objects;      // still sprites, each an Image
    std::vector<engine::Ref<engine::GameObject>> moveObjects;  // gliding sprites
    std::vector<engine::Ref<engine::GameObject>> initial;      // start points (their transforms)
    std::vector<engine::Ref<engine::GameObject>> final;        // end points (their transforms)

    // 1 gliding, 2 still; 0 before the first choice.
    int mode() const { return mode_; }

    void start() override;

  private:
    engine::Routine run();
    void glide();
    void stand();
    void stopGliding();

    std::vector<engine::Tween> glides_;
    int mode_ = 0;
};

}  // namespace com::velut::tolvek
