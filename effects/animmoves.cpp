/*
 * Moves the object each frame towards the waypoint its four flags encode, and on arrival draws the
 * next leg and writes it back to the flags. setLeg and leg mirror each other, so the flags alone
 * carry the route from frame to frame.
 */
#include "effects/animmoves.h"

#include <array>

#include "engine/random.h"
#include "engine/time.h"

namespace com::velut::tolvek {

namespace {

// The next waypoint by the one reached (rows) and the draw r = 1, 2, 3 (columns).
constexpr std::array<std::array<int, 3>, 4> kNextLeg = {{
    {2, 3, 4},
    {1, 3, 4},
    {2, 4, 2},
    {2, 3, 1},
}};

}  // namespace

int animmoves::leg() const {
    // A clear T1 means waypoint 1, whatever the other flags say.
    if (!T1) return 1;
    if (T2) return 2;
    if (T3) return 3;
    if (T4) return 4;
    return 0;  // T1 alone names no leg (the wanderer never writes it): it stays where it is
}

void animmoves::setLeg(int waypoint) {
    // T1 is inverted: waypoint 3 sets T1 and T3 and clears the rest.
    T1 = waypoint != 1;
    T2 = waypoint == 2;
    T3 = waypoint == 3;
    T4 = waypoint == 4;
}

void animmoves::start() {
    // All flags clear makes the first leg head for waypoint 1.
    T1 = T2 = T3 = T4 = false;
}

void animmoves::update() {
    const int heading = leg();
    if (heading == 0) return;
    const std::array<engine::GameObject*, 4> targets = {target1.get(), target2.get(), target3.get(),
                                                        target4.get()};
    engine::GameObject* target = targets[static_cast<std::size_t>(heading - 1)];
    if (!target) return;
    const engine::Vec3 goal = target->transform().position();
    engine::Transform& self = transform();
    const engine::Vec3 here = self.position();
    const engine::Vec3 toGoal = goal - here;
    const float gap = toGoal.length();
    const float step = movementSpeed * engine::Time::unscaledDeltaTime();
    // Lands on the goal when the step would reach or pass it, which also avoids dividing by a zero
    // gap. With a gap of 10 and a step of 2, it covers a fifth of the way.
    const engine::Vec3 now = gap <= step || gap == 0 ? goal : here + toGoal * (step / gap);
    self.setPosition(now);
    if (engine::distance(now, goal) < reachDistance) {
        const int r = engine::Random::range(1, 4);
        // Both indices count from 0: reaching waypoint 3 with a draw of 2 reads row 2, column 1,
        // and heads for 4.
        setLeg(kNextLeg[static_cast<std::size_t>(heading - 1)][static_cast<std::size_t>(r - 1)]);
    }
}

}  // namespace com::velut::tolvek
