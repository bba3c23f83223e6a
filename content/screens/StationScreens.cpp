/*
 * Builds the windows for the campfire, furnace and anvil, and adds the opener to the loot window.
 * Each station window is made for one inventory state, filled with slot containers, labels and a
 * progress bar, and then given a GUI component that receives references to the parts it drives.
 * The campfire and furnace share one builder and differ in title, station type and state. Nothing
 * here runs after the build; the GUI components do the work from then on.
 */
#include "content/screens/StationScreens.h"

#include "content/screens/InventoryScreen.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/items/ItemContainer.h"
#include "game/items/Window.h"
#include "game/stations/StationWindows.h"

namespace ew::content {
namespace {

using game::ET;

// The campfire, furnace and anvil windows share this place and size. Offsets in their content are
// measured from the middle: a title at 180 and 30 high ends at 195, which is 15 below the top edge
// at 210.
const Vector2 kStationWindowAt{420.f, 40.f};
const Vector2 kStationWindowSize{360.f, 420.f};
// Dark on the light panels.
const Color kInk{0.12f, 0.12f, 0.13f, 1.f};

SceneObject& StationNode(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position, Vector2 size) {
    SceneObject& o = scene.CreateObject(name, &parent);
    RectNode& node = EnsureRectNode(o);
    node.SetAnchoredPosition(position);
    node.SetSizeDelta(size);
    return o;
}

// Labels are not raycast targets, so one lying near or over a slot or button does not take its
// presses.
Text& StationLabel(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position, Vector2 size,
            const std::string& text, float fontSize) {
    auto& label = StationNode(scene, name, parent, position, size).AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    label.SetColor(kInk);
    return label;
}

// A bar on a dark track, filled from the left.
Image& ProgressBar(Scene& scene, SceneObject& parent, Vector2 position, Vector2 size) {
    SceneObject& track = StationNode(scene, "Progress", parent, position, size);
    auto& back = track.AddComponent<Image>();
    back.SetColor(Color(0.1f, 0.1f, 0.1f, 0.8f));
    back.SetRaycastTarget(false);
    SceneObject& fill = StationNode(scene, "Fill", track, {0.f, 0.f}, size);
    // Stretching ties the fill to the track, so it follows if the track is resized.
    EnsureRectNode(fill).Stretch();
    auto& bar = fill.AddComponent<Image>();
    bar.SetSprite("UI/DurabilityBar");
    bar.SetColor(Color(1.f, 0.62f, 0.15f, 1.f));
    // The fill amount has an effect only on an image of the Filled type.
    bar.SetType(Image::Type::Filled);
    bar.SetFillMethod(Image::FillMethod::Horizontal);
    bar.SetFillAmount(0.f);
    bar.SetRaycastTarget(false);
    return bar;
}

// The title does two jobs: it is shown at the top and, with "Window" added, it names the window
// object. Changing the visible text therefore changes the name that others may look for.
void SmeltingWindow(Scene& scene, SceneObject& root, const std::string& title, game::SmeltingStationType type,
                    ET::InventoryState state) {
    game::Window& window = BuildStateWindow(scene, title + "Window", root, kStationWindowAt, kStationWindowSize, state);
    SceneObject& content = *window.Content();
    StationLabel(scene, "Title", content, {0.f, 180.f}, {320.f, 30.f}, title, 20.f);
    // Input and fuel are given just their window; the container handed to the GUI below is the
    // output.
    BuildSlotContainer(scene, "Input", content, {-110.f, 110.f}, 1, 1).m_Window = Ref<ew::Window>(window);
    BuildSlotContainer(scene, "Fuel", content, {-110.f, -30.f}, 1, 1).m_Window = Ref<ew::Window>(window);
    StationLabel(scene, "Input Label", content, {-110.f, 155.f}, {100.f, 20.f}, "Input", 14.f);
    StationLabel(scene, "Fuel Label", content, {-110.f, -75.f}, {100.f, 20.f}, "Fuel", 14.f);
    game::ItemContainer& output = BuildSlotContainer(scene, "Output", content, {60.f, -110.f}, 6, 3);
    output.m_Window = Ref<ew::Window>(window);

    SceneObject& flames = StationNode(scene, "Flames", content, {-110.f, 40.f}, {40.f, 40.f});
    auto& flamesImage = flames.AddComponent<Image>();
    flamesImage.SetSprite("UI/Flames");
    flamesImage.SetColor(Color(1.f, 0.5f, 0.1f, 1.f));
    flamesImage.SetRaycastTarget(false);

    // The GUI goes on the window object itself, beside the window component, and not on its
    // content.
    auto& gui = window.GetObject().AddComponent<game::SmeltingStationGUI>();
    gui.m_Type = type;
    gui.m_ItemContainer = Ref<game::ItemContainer>(output);
    gui.m_ProgressBar = Ref<Image>(ProgressBar(scene, content, {60.f, 40.f}, {180.f, 16.f}));
    // The icon component gets both the GUI, as its screen, and the image it belongs to.
    auto& icon = flames.AddComponent<game::FlamesIcon>();
    icon.m_Screen = Ref<game::SmeltingStationGUI>(gui);
    icon.m_Image = Ref<Image>(flamesImage);
}

// Built like the smelting windows, but here the GUI is handed the input container instead of the
// output, along with the repair button, which has no handler of its own at this point.
void AnvilWindow(Scene& scene, SceneObject& root) {
    game::Window& window = BuildStateWindow(scene, "AnvilWindow", root, kStationWindowAt, kStationWindowSize, ET::InventoryState::Anvil);
    SceneObject& content = *window.Content();
    StationLabel(scene, "Title", content, {0.f, 180.f}, {320.f, 30.f}, "Anvil", 20.f);
    game::ItemContainer& input = BuildSlotContainer(scene, "Input", content, {-110.f, 110.f}, 1, 1);
    input.m_Window = Ref<ew::Window>(window);
    BuildSlotContainer(scene, "Result", content, {110.f, 110.f}, 1, 1).m_Window = Ref<ew::Window>(window);
    StationLabel(scene, "Input Label", content, {-110.f, 155.f}, {100.f, 20.f}, "Damaged", 14.f);
    StationLabel(scene, "Result Label", content, {110.f, 155.f}, {100.f, 20.f}, "Repaired", 14.f);
    Text& required = StationLabel(scene, "RequiredItems", content, {0.f, -20.f}, {320.f, 160.f}, "", 16.f);
    // The text is a list of varying length, so it starts at the top left and wraps instead of
    // being centred like the other labels.
    required.SetAlignment(TextAnchor::UpperLeft);
    required.SetWrap(true);

    auto& gui = window.GetObject().AddComponent<game::AnvilGUI>();
    gui.m_ItemContainer = Ref<game::ItemContainer>(input);
    gui.m_RequiredItemsText = Ref<Text>(required);
    // Readable on the light panel: amber for enough, red for too few.
    gui.m_HasEnoughColor = Color(0.75f, 0.5f, 0.f, 1.f);
    gui.m_NotEnoughColor = Color(0.85f, 0.1f, 0.1f, 1.f);
    // The bar spans -60 to 60, between the input slot at -110 and the result slot at 110.
    gui.m_ProgressBar = Ref<Image>(ProgressBar(scene, content, {0.f, 110.f}, {120.f, 16.f}));
    gui.m_RepairButton = Ref<Button>(BuildTextButton(scene, "RepairButton", "Repair", content, {0.f, -170.f}, {140.f, 50.f}));
}

} // namespace

void BuildStationScreens(Scene& scene, SceneObject& root, game::ItemContainer& loot) {
    // A loot container without a window gets no opener; the station windows are built either way.
    if (SceneObject* lootWindow = loot.m_Window ? &loot.m_Window->GetObject() : nullptr)
        lootWindow->AddComponent<game::LootContainerOpener>().m_ItemContainer = Ref<game::ItemContainer>(loot);
    SmeltingWindow(scene, root, "Campfire", game::SmeltingStationType::Campfire, ET::InventoryState::Campfire);
    SmeltingWindow(scene, root, "Furnace", game::SmeltingStationType::Furnace, ET::InventoryState::Furnace);
    AnvilWindow(scene, root);
}

} // namespace ew::content
