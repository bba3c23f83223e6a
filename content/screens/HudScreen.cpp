/*
 * Builds the interface objects of the display and connects them to the game components through
 * Refs. BuildHudScreen makes the HUD node, lets BuildVitals and BuildCrosshair fill it and record
 * their components in the shared HudScreen, then adds the fader beside it. The returned struct
 * holds plain pointers into the scene, which owns the objects. BuildDurabilityBar stands apart
 * from this path and is called once for each item slot.
 */
#include "content/screens/HudScreen.h"

#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/math/Curve.h"
#include "engine/ui/Ui.h"
#include "game/frontend/CrosshairManager.h"
#include "game/frontend/DurabilityBar.h"
#include "game/frontend/PlayerStatsGUI.h"
#include "game/frontend/PlayerVitalsGUI.h"
#include "game/frontend/ScreenFader.h"

#include <array>

namespace ew::content {

using namespace menu;

namespace {

constexpr float kBarHeight = 12.f;
constexpr float kRowStep = 20.f;
constexpr float kBarLeft = 44.f; // room for the row's letters
constexpr Color kBarBack{0.05f, 0.05f, 0.06f, 0.6f};

// One row of the panel: the name of the bar's object, the short text at its left and the colour
// both share.
struct VitalRow {
    const char* name;
    const char* letters;
    Color color;
};

// A bar as wide as its value, growing to the right from the row's left edge.
RectNode& VitalBar(SceneObject& panel, const VitalRow& row, float y) {
    Text& letters = Label(panel, std::string(row.name) + " Letters", row.letters, {0.f, 0.f}, {36.f, kRowStep}, 14.f,
                          TextAnchor::MiddleLeft);
    Pin(letters.GetObject(), {0.f, 1.f}, {10.f, y});
    letters.SetColor(row.color);
    // The bar is 8 units shorter than its row, so it sits 4 lower to be centred: a row at y = -6
    // puts it at -10.
    SceneObject& back = Pin(Node(panel, std::string(row.name) + " Back", {0.f, 0.f}, {100.f, kBarHeight}), {0.f, 1.f},
                            {kBarLeft, y - (kRowStep - kBarHeight) * 0.5f});
    AddImage(back, "UI/Bar", kBarBack, false);
    // Same place and size as the back, so a bar at its full width of 100 covers it exactly.
    SceneObject& bar = Pin(Node(panel, row.name, {0.f, 0.f}, {100.f, kBarHeight}), {0.f, 1.f},
                           {kBarLeft, y - (kRowStep - kBarHeight) * 0.5f});
    AddImage(bar, "UI/Bar", row.color, false);
    return EnsureRectNode(bar);
}

// All four bars are made at the centre; the SetDistance call in BuildCrosshair gives them their
// spread.
Image& CrosshairBar(SceneObject& parent, const char* name, Vector2 size) {
    SceneObject& o = Node(parent, name, {0.f, 0.f}, size);
    return AddImage(o, "", Color::white, false);
}

// A line of text on a dark strip, hidden until there is something to say.
SceneObject& Prompt(SceneObject& parent, const char* name, Vector2 at, Vector2 size, Text*& text) {
    SceneObject& strip = Panel(parent, name, at, size, Color{0.05f, 0.05f, 0.06f, 0.55f});
    // The strip is only for reading, so it must not catch presses meant for what lies behind it.
    strip.GetComponent<Image>()->SetRaycastTarget(false);
    Text& label = Label(strip, "Text", "", {0.f, 0.f}, size, 20.f);
    EnsureRectNode(label.GetObject()).Stretch();
    // Hands the label back through the parameter, so the caller can set its words or keep a Ref to
    // it.
    text = &label;
    strip.SetActive(false);
    return strip;
}

void BuildVitals(SceneObject& hud, HudScreen& screen) {
    // The order matters: the bars are matched to the component's fields by index further down, so
    // moving a row here means moving its line there.
    const std::array<VitalRow, 4> rows{{{"Health Bar", "HP", Color{0.86f, 0.2f, 0.18f, 0.95f}},
                                        {"Stamina Bar", "ST", Color{0.95f, 0.82f, 0.25f, 0.95f}},
                                        {"Hunger Bar", "FD", Color{0.86f, 0.55f, 0.22f, 0.95f}},
                                        {"Thirst Bar", "WT", Color{0.3f, 0.62f, 0.95f, 0.95f}}}};
    // Four bars and the defense line make five rows: 20 * 5 + 12 = 112, which leaves 6 units free
    // above the first row and below the last.
    const float height = kRowStep * static_cast<float>(rows.size() + 1) + 12.f;
    // Bottom left, between the movement stick and the message list above it.
    SceneObject& panel = Pin(Panel(hud, "Vitals", {0.f, 0.f}, {kBarLeft + 112.f, height}, Color{0.08f, 0.09f, 0.1f, 0.45f}),
                             {0.f, 0.f}, {24.f, 296.f});
    panel.GetComponent<Image>()->SetRaycastTarget(false);
    auto& vitals = panel.AddComponent<game::PlayerVitalsGUI>();
    std::array<RectNode*, 4> bars{};
    // Rows go down from the panel's top edge, at -6, -26, -46 and -66.
    for (std::size_t i = 0; i < rows.size(); ++i) bars[i] = &VitalBar(panel, rows[i], -6.f - kRowStep * static_cast<float>(i));
    vitals.m_HealthBar = Ref<RectNode>(bars[0]);
    vitals.m_StaminaBar = Ref<RectNode>(bars[1]);
    vitals.m_HungerBar = Ref<RectNode>(bars[2]);
    vitals.m_ThirstBar = Ref<RectNode>(bars[3]);
    screen.vitals = &vitals;

    // The fifth row, right under the bars: -6 - 20 * 4 = -86.
    const float y = -6.f - kRowStep * static_cast<float>(rows.size());
    Text& shield = Label(panel, "Defense Letters", "DEF", {0.f, 0.f}, {36.f, kRowStep}, 14.f, TextAnchor::MiddleLeft);
    Pin(shield.GetObject(), {0.f, 1.f}, {10.f, y});
    shield.SetColor(Color{0.7f, 0.78f, 0.86f, 1.f});
    // The first text comes from the component's own label function, so its wording matches what
    // that function gives for other values.
    Text& defense = Label(panel, "Defense", game::PlayerStatsGUI::DefenseLabel(0), {0.f, 0.f}, {100.f, kRowStep}, 16.f,
                          TextAnchor::MiddleLeft);
    Pin(defense.GetObject(), {0.f, 1.f}, {kBarLeft, y});
    auto& stats = panel.AddComponent<game::PlayerStatsGUI>();
    stats.m_DefenseText = Ref<Text>(defense);
    screen.stats = &stats;
}

void BuildCrosshair(SceneObject& hud, HudScreen& screen) {
    SceneObject& centre = Node(hud, kCrosshairName, {0.f, 0.f}, {0.f, 0.f});
    auto& manager = centre.AddComponent<game::CrosshairManager>();
    screen.crosshair = &manager;

    // The default: four bars that spread with the movement.
    SceneObject& bars = Node(centre, "Dynamic Crosshair", {0.f, 0.f}, {0.f, 0.f});
    auto& dynamic = bars.AddComponent<game::DynamicCrosshair>();
    dynamic.m_Left = Ref<Image>(CrosshairBar(bars, "Left", {12.f, 3.f}));
    dynamic.m_Right = Ref<Image>(CrosshairBar(bars, "Right", {12.f, 3.f}));
    dynamic.m_Down = Ref<Image>(CrosshairBar(bars, "Down", {3.f, 12.f}));
    dynamic.m_Up = Ref<Image>(CrosshairBar(bars, "Up", {3.f, 12.f}));
    // A reference, so the lines below fill the manager's own data. The on-entity colour must be
    // set before the loop further down, which copies it into each custom crosshair.
    game::CrosshairData& normal = manager.m_DefaultCrosshair;
    normal.m_Type = game::CrosshairType::Dynamic;
    normal.m_NormalColor = Color{1.f, 1.f, 1.f, 0.9f};
    normal.m_OnEntityColor = Color{0.95f, 0.15f, 0.1f, 0.95f};
    normal.m_Crosshair = Ref<game::DynamicCrosshair>(dynamic);
    // Comes after the four image Refs are filled, so the bars start at the spread they have at
    // rest.
    dynamic.SetDistance(normal.m_IdleDistance);
    dynamic.SetActive(false);

    // Bows and spears: one dot, kept while aiming, for the arc is judged from it.
    SceneObject& dotObject = Node(centre, "Dot Crosshair", {0.f, 0.f}, {7.f, 7.f});
    Image& dot = AddImage(dotObject, "UI/Dot", Color::white, false);
    // One image serves all four items below, and it starts switched off, like the dynamic
    // crosshair.
    dot.SetEnabled(false);
    // Entries are told apart by item name, so these strings must match the names of the items.
    for (const char* item : {"Wooden Bow", "Hunting Bow", "Wooden Spear", "Stone Spear"}) {
        game::CrosshairData custom;
        custom.m_ItemName = item;
        custom.m_HideWhenAiming = false;
        custom.m_NormalColor = Color{1.f, 1.f, 1.f, 0.9f};
        custom.m_OnEntityColor = normal.m_OnEntityColor;
        custom.m_Type = game::CrosshairType::Simple;
        custom.m_Image = Ref<Image>(dot);
        manager.m_CustomCrosshairs.push_back(custom);
    }

    Text* openText = nullptr;
    SceneObject& open = Prompt(centre, kOpenMessageName, {0.f, -56.f}, {120.f, 30.f}, openText);
    openText->SetText("Open");
    manager.m_OpenMessage = Ref<SceneObject>(open);
    Text* grabText = nullptr;
    // Placed 36 units below the open prompt, more than either strip's height (30 and 32), so both
    // can show at once without overlapping. Its text stays empty here; the manager gets the label
    // as well as the strip.
    SceneObject& grab = Prompt(centre, kGrabMessageName, {0.f, -92.f}, {380.f, 32.f}, grabText);
    manager.m_GrabMessage.m_Root = Ref<SceneObject>(grab);
    manager.m_GrabMessage.m_Text = Ref<Text>(*grabText);
}

} // namespace

HudScreen BuildHudScreen(SceneObject& parent) {
    HudScreen screen;
    SceneObject& hud = FullNode(parent, kHudName);
    screen.root = &hud;
    BuildVitals(hud, screen);
    BuildCrosshair(hud, screen);

    SceneObject& fade = FullNode(parent, kScreenFaderName);
    Image& black = AddImage(fade, "", Color{0.f, 0.f, 0.f, 0.f}, false);
    // Switched off as well as transparent, so the view starts uncovered.
    black.SetEnabled(false);
    auto& fader = fade.AddComponent<game::ScreenFader>();
    fader.m_Image = Ref<Image>(black);
    screen.fader = &fader;
    return screen;
}

// The component sits on the dark strip itself, which is also its m_Background; the coloured fill
// is a child of that strip.
game::DurabilityBar& BuildDurabilityBar(SceneObject& slot) {
    SceneObject& back = slot.GetScene().CreateObject("Durability", &slot);
    RectNode& backNode = EnsureRectNode(back);
    backNode.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    backNode.SetPivot({0.5f, 0.f});
    // The anchors span the slot's bottom edge, so the width is relative: a slot of 64 gives a
    // strip 64 - 8 = 56 wide, 4 high and 3 above the edge.
    backNode.SetSizeDelta({-8.f, 4.f});
    backNode.SetAnchoredPosition({0.f, 3.f});
    AddImage(back, "UI/Bar", Color{0.f, 0.f, 0.f, 0.55f}, false);

    SceneObject& fill = slot.GetScene().CreateObject("Bar", &back);
    EnsureRectNode(fill).Stretch();
    Image& image = AddImage(fill, "UI/DurabilityBar", Color::white, false);
    // A filled image shows a part of itself from one side, so the fill's rectangle can stay
    // stretched over the strip at any value.
    image.SetType(Image::Type::Filled);
    image.SetFillMethod(Image::FillMethod::Horizontal);

    auto& bar = back.AddComponent<game::DurabilityBar>();
    bar.m_Background = Ref<SceneObject>(back);
    bar.m_Bar = Ref<Image>(image);
    // Keys run from 0 to 1: red at 0, yellow at 0.5 and green at 1. The second list is left empty,
    // as only colours are keyed.
    bar.m_ColorGradient.SetKeys({{Color{0.85f, 0.16f, 0.12f, 1.f}, 0.f},
                                 {Color{0.92f, 0.78f, 0.2f, 1.f}, 0.5f},
                                 {Color{0.35f, 0.85f, 0.3f, 1.f}, 1.f}},
                                {});
    return bar;
}

} // namespace ew::content
