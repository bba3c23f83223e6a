#include "content/scenes/GameControls.h"

#include "engine/core/Core.h"
#include "engine/math/Color.h"
#include "engine/ui/Ui.h"

namespace ew::content {
namespace {

void AddLabel(Scene& scene, SceneObject& parent, const std::string& text, float size) {
    SceneObject& o = scene.CreateObject(parent.Name() + " Label", &parent);
    EnsureRectNode(o).Stretch();
    Text& t = o.AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(TextAnchor::MiddleCenter);
    t.SetRaycastTarget(false);
    t.SetColor(Color{1.f, 1.f, 1.f, 0.95f});
}

// Round buttons, anchored at the bottom-right corner: position and diameter in canvas units.
struct RoundButton {
    const char* name;
    const char* label;
    Vector2 at;
    float size;
    Color color;
};

constexpr Color kDark{0.16f, 0.18f, 0.2f, 0.85f};
const RoundButton kRoundButtons[] = {
    {"Attack", "Attack", {-150.f, 200.f}, 150.f, Color{0.78f, 0.22f, 0.16f, 0.9f}},
    {"Jump", "Jump", {-300.f, 110.f}, 110.f, kDark},
    {"Interact", "Use", {-110.f, 380.f}, 100.f, kDark},
    {"Run", "Run", {-330.f, 260.f}, 90.f, kDark},
    {"Crouch", "Crouch", {-450.f, 190.f}, 90.f, kDark}, // above the hotbar
    {"Aim", "Aim", {-250.f, 400.f}, 90.f, kDark},
};
constexpr const char* kInventoryButton = "Inventory";

} // namespace

std::string ControlButtonObject(const std::string& buttonName) { return buttonName + " Button"; }

std::vector<std::string> ControlButtonNames() {
    std::vector<std::string> names;
    for (const RoundButton& b : kRoundButtons) names.emplace_back(b.name);
    names.emplace_back(kInventoryButton);
    return names;
}

GameControls BuildGameControls(Scene& scene, SceneObject& parent) {
    GameControls controls;
    controls.root = &parent;

    // Everything not covered by another control turns the view.
    SceneObject& look = scene.CreateObject(kLookAreaName, &parent);
    PlaceRect(look, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    AddImage(look, "", Color::clear);
    controls.lookArea = &look.AddComponent<OnScreenLookArea>();
    controls.lookArea->SetSensitivity(0.12f);

    SceneObject& stick = scene.CreateObject(kStickName, &parent);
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

    for (const RoundButton& entry : kRoundButtons) {
        SceneObject& b = scene.CreateObject(ControlButtonObject(entry.name), &parent);
        PlaceRect(b, {1.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, entry.at, {entry.size, entry.size});
        AddImage(b, "UI/Button Circle", entry.color);
        b.AddComponent<OnScreenButton>().SetButtonName(entry.name);
        AddLabel(scene, b, entry.label, entry.size > 120.f ? 26.f : 19.f);
    }
    SceneObject& inventory = scene.CreateObject(ControlButtonObject(kInventoryButton), &parent);
    PlaceRect(inventory, {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-24.f, -24.f}, {150.f, 56.f});
    AddImage(inventory, "UI/Round Panel", kDark);
    inventory.AddComponent<OnScreenButton>().SetButtonName(kInventoryButton);
    AddLabel(scene, inventory, "Inventory", 20.f);

    // Crosshair: four short bars round the centre; they take no pointer.
    SceneObject& cross = scene.CreateObject("Crosshair", &parent);
    PlaceRect(cross, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {64.f, 64.f});
    const Vector2 bars[4][2] = {{{-18.f, 0.f}, {14.f, 3.f}}, {{18.f, 0.f}, {14.f, 3.f}},
                                {{0.f, -18.f}, {3.f, 14.f}}, {{0.f, 18.f}, {3.f, 14.f}}};
    for (const auto& bar : bars) {
        SceneObject& o = scene.CreateObject("Bar", &cross);
        PlaceRect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, bar[0], bar[1]);
        AddImage(o, "", Color{1.f, 1.f, 1.f, 0.9f}, false);
    }
    return controls;
}

} // namespace ew::content
