#pragma once
// A particle effect: while playing it emits particles from its object's world position, in a cone
// around the object's up direction, and each particle flies, falls with gravity and fades out over
// its lifetime. Particles live in world space, so moving the emitter leaves them where they are.
// The system draws them as quads (or the named sprite) of their size, in world units.
//
// play() starts (or restarts) the emission: an optional burst at once, then emissionRate per second
// for `duration` seconds, for ever while looping. stop() ends the emission and lets the live
// particles finish; stop(true) also removes them. Hiding the object clears the effect and stops it.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"

namespace engine {

class ParticleSystem : public Component, public Renderable {
  public:
    struct Particle {
        Vec3 position;  // world
        Vec3 velocity;  // world units per second
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;
    };

    float duration = 5;  // seconds of emission per cycle
    bool looping = true;
    bool playOnStart = false;  // plays before the object's first frame
    float emissionRate = 10;   // particles per second
    int burstCount = 0;        // emitted at once when play starts
    float lifetime = 1;        // seconds
    float startSpeed = 5;      // world units per second
    float startSize = 1;       // world units
    Color startColor = Color::white();
    float gravity = 0;       // world units per second squared, pulling down (world -y)
    float spreadAngle = 25;  // degrees either side of the object's up
    bool fadeOut = true;     // alpha falls to 0 over the lifetime
    int maxParticles = 1000;
    bool realTime = false;  // ignore the time scale
    std::string sprite;     // empty: round dots
    DrawShape shape = DrawShape::Circle;

    void play();
    void stop(bool clearParticles = false);
    void clear() { particles_.clear(); }
    // Playing from play() until stop(), or until a non-looping cycle has ended and its last
    // particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // One step of the simulation; the frame calls it from update() with the frame time.
    void simulate(double dt);

    int sortingOrder() const override { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    void start() override;
    void update() override;
    void onDisable() override;
    void draw(DrawContext& ctx) const override;

  private:
    void emit(int count);

    std::vector<Particle> particles_;
    double cycleTime_ = 0;
    double emitCarry_ = 0;  // fraction of a particle owed by the emission rate
    bool playing_ = false;
    bool emitting_ = false;
    int sortingOrder_ = 0;
};

}  // namespace engine
