#pragma once
// Orthographic 2D camera. Its view is centred on its object's position and may turn about z;
// the whole screen is its viewport. Screen points are pixels, origin bottom left, y up.
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    float orthographicSize = 5;  // half the view height, in world units
    float depth = 0;             // cameras draw in increasing depth
    Color backgroundColor = Color::black();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;  // screen width / height

    // z of the result: the point's distance in front of the camera (world z - camera z).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // z of the screen point: distance in front of the camera of the plane the result lies on.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // 2D: starts on the camera's plane under the screen point and looks along +z.
    Ray screenPointToRay(Vec2 screen) const;

    // World units per screen pixel.
    float unitsPerPixel() const;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();
};

}  // namespace engine
