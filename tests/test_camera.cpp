// The orthographic camera: conversions between screen pixels and world points, rays, the main
// camera.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// The engine owns the object and its camera, so the returned reference is good only while the
// engine lives and the object is not destroyed. The name is not a tag: a camera made here is not
// tagged as the main one.
engine::Camera& makeCamera(engine::Engine& e, const char* name, Vec3 at, float size,
                           float rotation = 0) {
    auto& o = e.createObject(name);
    o.transform().setPosition(at);
    o.transform().setLocalRotationZ(rotation);
    auto& c = o.addComponent<engine::Camera>();
    c.orthographicSize = size;
    return c;
}

// The three cameras differ in screen shape, position, size and rotation, so a conversion that
// ignores one of them, or undoes them in the wrong order, fails at least one case.
TEST(Camera, ScreenWorldScreenRoundTrip) {
    struct Case {
        int w, h;
        Vec3 at;
        float size, rotation;
    } cases[] = {
        {1080, 1920, {0, 0, -10}, 5, 0},
        {1080, 2340, {3.5f, -120, -10}, 960, 0},
        {720, 1280, {10, 20, 0}, 2.5f, 30},
    };
    for (const Case& c : cases) {
        engine::Engine e({.screenWidth = c.w, .screenHeight = c.h});
        auto& cam = makeCamera(e, "cam", c.at, c.size, c.rotation);
        for (Vec2 p : {Vec2{0, 0}, Vec2{float(c.w), float(c.h)}, Vec2{123.5f, 987.25f}}) {
            // The third coordinate is the distance in front of the camera, so the world z is the
            // camera's z plus 10, and the way back must return the 10.
            const Vec3 world = cam.screenToWorldPoint({p.x, p.y, 10});
            EXPECT_NEAR(world.z, c.at.z + 10, 1e-4f);
            const Vec3 back = cam.worldToScreenPoint(world);
            EXPECT_NEAR(back.x, p.x, 1e-2f) << c.w << "x" << c.h;
            EXPECT_NEAR(back.y, p.y, 1e-2f) << c.w << "x" << c.h;
            EXPECT_NEAR(back.z, 10, 1e-4f);
        }
    }
}

TEST(Camera, ViewSpansTwiceTheOrthographicSizeInHeight) {
    engine::Engine e({.screenWidth = 1080, .screenHeight = 1920});
    auto& cam = makeCamera(e, "cam", {2, 3, -10}, 8);
    const Vec3 centre = cam.screenToWorldPoint({540, 960, 0});
    EXPECT_NEAR(centre.x, 2, 1e-5f);
    EXPECT_NEAR(centre.y, 3, 1e-5f);
    const Vec3 topRight = cam.screenToWorldPoint({1080, 1920, 0});
    EXPECT_NEAR(topRight.y, 3 + 8, 1e-4f);
    // Half the height is 8 units and half the width 8 x 1080 / 1920 = 4.5, so the top right corner
    // lies at (6.5, 11) for a camera at (2, 3).
    EXPECT_NEAR(topRight.x, 2 + 8 * 1080.0f / 1920.0f, 1e-4f);
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5625f);
}

TEST(Camera, RayStartsUnderThePointAndLooksAlongZ) {
    engine::Engine e;
    // A size of 9.6 shows 19.2 units over 1920 pixels, or 0.01 a pixel. 100 pixels right of the
    // centre is therefore 1.0 and 50 below it -0.5.
    auto& cam = makeCamera(e, "cam", {0, 0, -10}, 9.6f);
    const engine::Ray ray = cam.screenPointToRay({540 + 100, 960 - 50});
    EXPECT_NEAR(ray.origin.x, 1.0f, 1e-4f);
    EXPECT_NEAR(ray.origin.y, -0.5f, 1e-4f);
    EXPECT_NEAR(ray.origin.z, -10, 1e-4f);
    EXPECT_EQ(ray.direction, (Vec3{0, 0, 1}));
}

// An enabled camera with the tag wins over one made earlier; without it an untagged one serves.
// Disabling, deactivating and destroying each take effect at once, with no frame run in between.
TEST(Camera, MainPrefersTheTaggedEnabledCamera) {
    engine::Engine e;
    EXPECT_EQ(engine::Camera::main(), nullptr);
    auto& first = makeCamera(e, "first", {}, 5);
    EXPECT_EQ(engine::Camera::main(), &first);
    auto& tagged = makeCamera(e, "tagged", {}, 5);
    tagged.gameObject().setTag("MainCamera");
    EXPECT_EQ(engine::Camera::main(), &tagged);
    tagged.setEnabled(false);
    EXPECT_EQ(engine::Camera::main(), &first);
    tagged.setEnabled(true);
    // With the first camera's object inactive, the only fallback left once the tagged one is
    // destroyed is the later camera.
    first.gameObject().setActive(false);
    auto& later = makeCamera(e, "later", {}, 5);
    EXPECT_EQ(engine::Camera::main(), &tagged);
    e.destroy(tagged.gameObject());
    EXPECT_EQ(engine::Camera::main(), &later) << "a destroyed camera is not found";
    EXPECT_EQ(e.mainCamera(), &later);
}

}  // namespace
