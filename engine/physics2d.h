#pragma once
// Placeholder until the 2D trigger physics lands.
namespace engine {
class Engine;
class Physics2D {
public:
    explicit Physics2D(Engine& engine) : engine_(engine) {}
    void step(double dt);

private:
    Engine& engine_;
};
}  // namespace engine
