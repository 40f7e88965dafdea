/*
 * Each update ages and moves the live particles, drops the expired ones and emits new ones;
 * drawing then turns the survivors into quads without changing them. update() picks scaled or
 * unscaled frame time for simulate(), which reads the flags and counters that play() and stop()
 * set. The opening burst and the steady rate both go through emit(), which holds the list to
 * maxParticles.
 */
#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/random.h"

namespace engine {

// Particles still alive from an earlier run are kept and count towards maxParticles, so a restart
// may get a smaller burst.
void ParticleSystem::play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    if (burstCount > 0) emit(burstCount);
}

void ParticleSystem::stop(bool clearParticles) {
    playing_ = false;
    emitting_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const float baseAngle = t.rotationZ();
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    // With a limit of 1000 and 990 alive, a request for 25 makes 10; the other 15 are dropped, not
    // postponed.
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        const float spread = std::max(0.0f, spreadAngle);
        const Vec3 dir = rotateZ({0, 1, 0}, baseAngle + Random::range(-spread, spread));
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        // The floor keeps draw() from dividing by zero.
        p.lifetime = std::max(0.001f, lifetime);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(double dt) {
    if (dt <= 0) return;
    const float fdt = static_cast<float>(dt);
    for (Particle& p : particles_) {
        p.age += fdt;
        p.velocity.y -= gravity * fdt;
        p.position += p.velocity * fdt;
    }
    // Removing the dead before emitting frees their room for this step's new particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        // Emit only for the part of the step that lies inside the cycle.
        double active = dt;
        if (!looping) active = std::clamp(duration - cycleTime_, 0.0, dt);
        cycleTime_ += dt;
        if (looping && duration > 0)
            cycleTime_ = std::fmod(cycleTime_, static_cast<double>(duration));
        emitCarry_ += std::max(0.0f, emissionRate) * active;
        // At 10 per second, a step of 0.25 s brings an empty carry to 2.5: two particles leave now
        // and 0.5 waits.
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= n;
        emit(n);
        if (!looping && cycleTime_ >= duration) emitting_ = false;
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::start() {
    if (playOnStart) play();
}

void ParticleSystem::update() {
    const TimeState& time = engine().time();
    simulate(realTime ? time.unscaledDeltaTime : time.deltaTime);
}

void ParticleSystem::onDisable() {
    stop(true);
}

void ParticleSystem::draw(DrawContext& ctx) const {
    for (const Particle& p : particles_) {
        Color c = p.color;
        if (fadeOut) c.a *= 1 - std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        if (c.a <= 0) continue;
        const float h = p.size / 2;
        ctx.addQuad({p.position + Vec3{-h, -h}, p.position + Vec3{h, -h}, p.position + Vec3{h, h},
                     p.position + Vec3{-h, h}},
                    c, sprite, shape);
    }
}

}  // namespace engine
