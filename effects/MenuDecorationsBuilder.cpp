#include "effects/MenuDecorationsBuilder.h"

#include <array>
#include <string>
#include <vector>

#include "common/UiObject.h"
#include "effects/ChangeScale.h"
#include "effects/ClickDetection.h"
#include "effects/animmoves.h"
#include "effects/animrotate.h"
#include "effects/bgconverter.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Faint tints of the menu's page: whichever is chosen, the rows and texts read the same.
constexpr std::array<Color, 3> kTints = {Color{0.62f, 0.74f, 0.98f, 0.16f},
                                         Color{0.98f, 0.7f, 0.78f, 0.14f},
                                         Color{0.72f, 0.92f, 0.8f, 0.16f}};

struct Popup {
    const char* sprite;
    Vec3 position;
    Color color;
};
// In the strips the rows leave free: beside the settings row, left and right of the list's top,
// and beside the links. Full size 300 units; they show at 0.15 to 0.4 of it.
constexpr std::array<Popup, 4> kPopups = {{
    {"star", {-470, 640, 0}, {0.98f, 0.74f, 0.16f, 0.9f}},
    {"heart", {470, 640, 0}, {0.86f, 0.16f, 0.27f, 0.8f}},
    {"note", {-470, -790, 0}, {0.58f, 0.36f, 0.92f, 0.8f}},
    {"crown", {470, -790, 0}, {0.98f, 0.74f, 0.16f, 0.9f}},
}};
constexpr float kPopupSize = 300;

// The wanderers' four waypoints, one near each corner of the list.
constexpr std::array<Vec3, 4> kWaypoints = {
    {{-440, 600, 0}, {440, 600, 0}, {440, -720, 0}, {-440, -720, 0}}};
// Designed in canvas units: a slow drift across the page.
constexpr float kWanderSpeed = 60;
constexpr float kWanderReach = 0.5f;

GameObject& picture(engine::Engine& e, const char* name, GameObject* parent, const char* sprite,
                    float size, Vec3 pos, Color color, bool takesPresses = false) {
    GameObject& o = uiObject(e, name, parent, {size, size}, pos);
    uiImage(o, color, takesPresses).sprite = sprite;
    return o;
}

}  // namespace

void buildMenuDecorations(engine::Engine& e, GameObject& menuPanel) {
    const std::vector<GameObject*> above = menuPanel.children();
    GameObject& decor = uiObject(e, "Decorations", &menuPanel, engine::kReferenceResolution);
    decor.transform().stretchToParent = true;

    GameObject& tints = uiObject(e, "Backgrounds", &decor, engine::kReferenceResolution);
    tints.transform().stretchToParent = true;
    auto& backgrounds = tints.addComponent<bgconverter>();
    for (std::size_t i = 0; i < kTints.size(); ++i) {
        GameObject& bg = uiObject(e, ("Background" + std::to_string(i)).c_str(), &tints,
                                  engine::kReferenceResolution);
        bg.transform().stretchToParent = true;
        uiImage(bg, kTints[i]);
        backgrounds.backgrounds.push_back(bg.ref());
    }

    for (const Popup& p : kPopups) {
        GameObject& o = picture(e, "Popup", &decor, p.sprite, kPopupSize, p.position, p.color);
        // Hidden until its first appearance.
        o.transform().setLocalScale({0, 0, 0});
        o.addComponent<ChangeScale>();
    }

    std::array<engine::Ref<GameObject>, 4> waypoints;
    for (std::size_t i = 0; i < kWaypoints.size(); ++i)
        waypoints[i] = uiObject(e, "Waypoint", &decor, {1, 1}, kWaypoints[i]).ref();
    // The world's units are the canvas's scaled by the camera: the drift is given in canvas units.
    const float worldPerUnit = menuPanel.transform().lossyScale().y;
    const std::array<Color, 2> wanderColors = {Color{0.16f, 0.62f, 0.95f, 0.35f},
                                               Color{0.58f, 0.36f, 0.92f, 0.3f}};
    for (std::size_t i = 0; i < wanderColors.size(); ++i) {
        GameObject& o =
            picture(e, "Wanderer", &decor, "circle", 90, kWaypoints[i * 2], wanderColors[i], true);
        // A tap pops it: the probe destroys what is tagged "Tile" and nothing here freezes.
        o.setTag("Tile");
        o.addComponent<ClickDetection>();
        auto& wander = o.addComponent<animmoves>();
        wander.target1 = waypoints[0];
        wander.target2 = waypoints[1];
        wander.target3 = waypoints[2];
        wander.target4 = waypoints[3];
        wander.movementSpeed = kWanderSpeed * worldPerUnit;
        wander.reachDistance = kWanderReach * worldPerUnit;
    }

    for (const float x : {-500.0f, 500.0f}) {
        GameObject& o =
            picture(e, "Spinner", &decor, "star", 56, {x, 681, 0}, {0.98f, 0.74f, 0.16f, 0.85f});
        o.addComponent<animrotate>();
    }

    // Under all the panel held before: the totals, settings and links stay on top.
    for (GameObject* o : above) o->transform().setAsLastSibling();
}

}  // namespace com::velut::tolvek
