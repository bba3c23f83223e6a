/*
 * Lays out the touch controls from one table of button looks, which also supplies the names and
 * default places used elsewhere. BuildGameControls creates the look area first, then the stick,
 * then the buttons, since later siblings lie over earlier ones and must get the touch before the
 * look area does. It ends by handing the buttons to the layout manager, which wakes only once it
 * has them.
 */
#include "content/scenes/GameControls.h"

#include "engine/core/Core.h"
#include "engine/math/Color.h"
#include "engine/ui/Ui.h"
#include "game/frontend/SetButtonsManager.h"

namespace ew::content {
namespace {

void AddLabel(Scene& scene, SceneObject& parent, const std::string& text, float size) {
    SceneObject& o = scene.CreateObject(parent.Name() + " Label", &parent);
    EnsureRectNode(o).Stretch();
    Text& t = o.AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(TextAnchor::MiddleCenter);
    // The label covers the whole button, so it must let presses through to the image beneath.
    t.SetRaycastTarget(false);
    t.SetColor(Color{1.f, 1.f, 1.f, 0.95f});
}

constexpr Color kDark{0.16f, 0.18f, 0.2f, 0.85f};
// Anchors are fractions of the parent with y pointing up, so 1, 0 is the bottom-right corner.
constexpr Vector2 kBottomRight{1.f, 0.f};
constexpr Vector2 kTopRight{1.f, 1.f};
constexpr Vector2 kScreenCentre{0.5f, 0.5f};
constexpr const char* kInventoryButton = "Inventory";

} // namespace

// The one place where the object name is formed; the map scene finds the buttons again through it.
std::string ControlButtonObject(const std::string& buttonName) { return buttonName + " Button"; }

// Positions are offsets from the anchor to the pivot. On a 1280 x 720 canvas the centre of Attack
// lands at 1130, 200, while the inventory bar, whose pivot is its own top-right corner, has that
// corner at 1256, 696.
std::vector<ControlButtonLook> ControlButtonLooks() {
    // Round buttons at the bottom-right corner, the inventory's bar at the top-right one.
    return {
        {"Attack", "Attack", kBottomRight, kScreenCentre, {-150.f, 200.f}, {150.f, 150.f}, Color{0.78f, 0.22f, 0.16f, 0.9f}},
        {"Jump", "Jump", kBottomRight, kScreenCentre, {-300.f, 110.f}, {110.f, 110.f}, kDark},
        {"Interact", "Use", kBottomRight, kScreenCentre, {-110.f, 380.f}, {100.f, 100.f}, kDark},
        {"Run", "Run", kBottomRight, kScreenCentre, {-330.f, 260.f}, {90.f, 90.f}, kDark},
        {"Crouch", "Crouch", kBottomRight, kScreenCentre, {-450.f, 190.f}, {90.f, 90.f}, kDark}, // above the hotbar
        {"Aim", "Aim", kBottomRight, kScreenCentre, {-250.f, 400.f}, {90.f, 90.f}, kDark},
        {kInventoryButton, "Inventory", kTopRight, kTopRight, {-24.f, -24.f}, {150.f, 56.f}, kDark, false},
    };
}

std::vector<std::string> ControlButtonNames() {
    std::vector<std::string> names;
    for (const ControlButtonLook& b : ControlButtonLooks()) names.push_back(b.name);
    return names;
}

SceneObject& BuildControlButton(Scene& scene, SceneObject& parent, const ControlButtonLook& look) {
    SceneObject& b = scene.CreateObject(ControlButtonObject(look.name), &parent);
    PlaceRect(b, look.anchor, look.anchor, look.pivot, look.position, look.size);
    AddImage(b, look.round ? "UI/Button Circle" : "UI/Round Panel", look.color);
    // Font size follows shape and width: Attack, round and 150 wide, gets 26, the smaller round
    // buttons get 19 and the inventory bar gets 20.
    AddLabel(scene, b, look.label, look.size.x > 120.f && look.round ? 26.f : look.round ? 19.f : 20.f);
    return b;
}

GameControls BuildGameControls(Scene& scene, SceneObject& parent) {
    GameControls controls;
    controls.root = &parent;

    // Everything not covered by another control turns the view.
    SceneObject& look = scene.CreateObject(kLookAreaName, &parent);
    // Anchors on opposite corners with a zero size make the node fill its parent at any canvas
    // size.
    PlaceRect(look, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    AddImage(look, "", Color::clear);
    controls.lookArea = &look.AddComponent<OnScreenLookArea>();
    controls.lookArea->SetSensitivity(0.12f);

    SceneObject& stick = scene.CreateObject(kStickName, &parent);
    // Centred 170 from the left and bottom edges and 220 wide, the stick spans 60 to 280 on both
    // axes.
    PlaceRect(stick, {0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, {170.f, 170.f}, {220.f, 220.f});
    AddImage(stick, "UI/Stick Circle", Color{0.08f, 0.09f, 0.1f, 0.35f});
    controls.stick = &stick.AddComponent<OnScreenStick>();
    controls.stick->SetRadius(80.f);
    SceneObject& rim = scene.CreateObject("Rim", &stick);
    PlaceRect(rim, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    AddImage(rim, "UI/Stick Ring", Color{1.f, 1.f, 1.f, 0.55f}, false);
    SceneObject& knob = scene.CreateObject("Knob", &stick);
    RectNode& knobNode = PlaceRect(knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {92.f, 92.f});
    AddImage(knob, "UI/Knob", Color{0.96f, 0.96f, 0.94f, 0.95f}, false);
    controls.stick->SetKnob(&knobNode);

    // Filled in the same pass, so one index means the same button in both lists. That order is
    // also the order of a saved layout, so reordering the table would give saved places to the
    // wrong buttons.
    std::vector<Ref<RectNode>> buttons;
    std::vector<Vector2> defaults;
    for (const ControlButtonLook& entry : ControlButtonLooks()) {
        SceneObject& b = BuildControlButton(scene, parent, entry);
        b.AddComponent<OnScreenButton>().SetButtonName(entry.name);
        // The node is there to dereference because BuildControlButton has just placed the button
        // through it.
        buttons.emplace_back(*b.GetComponent<RectNode>());
        defaults.push_back(entry.position);
    }
    // Asleep until it knows its buttons: waking, it lays them out as the player saved them.
    SceneObject& layout = scene.CreateObject("Button Layout", &parent);
    layout.SetActive(false);
    EnsureRectNode(layout).Stretch();
    controls.layout = &layout.AddComponent<game::SetButtonsManager>();
    // The lists are moved out and empty from here on; the manager holds references to the button
    // nodes, not the buttons themselves.
    controls.layout->m_ButtonsRT = std::move(buttons);
    controls.layout->m_DefaultPos = std::move(defaults);
    layout.SetActive(true);

    return controls;
}

} // namespace ew::content
