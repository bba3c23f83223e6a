/*
 * Builds the whole map interface under one sleeping root: windows, slot grids, hotbar, buttons,
 * message list and the controllers that run them. The small builders at the top nest: a window
 * gets a content child, a container goes into that content, and each of its slots is filled by
 * FillSlot. BuildInventoryScreen calls them in order of need, since later parts take references to
 * earlier ones, and wakes the root last. The public Build functions lend the same builders to
 * other screens, so their slots, windows and buttons match these.
 */
#include "content/screens/InventoryScreen.h"

#include "content/audio/Synth.h"
#include "content/player/PlayerTemplate.h"
#include "content/screens/CraftingScreen.h"
#include "content/screens/ItemInspectorScreen.h"
#include "content/screens/StationScreens.h"
#include "content/screens/HudScreen.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/GUIController.h"
#include "game/frontend/DurabilityBar.h"
#include "game/items/CharacterEquipment.h"
#include "game/items/Hotbar.h"
#include "game/items/StartupItems.h"
#include "game/frontend/LogTemplate.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/ItemDragHandler.h"
#include "game/items/Slot.h"
#include "game/items/Window.h"

namespace ew::content {

namespace {

constexpr float kSlotSize = 64.f;
// Distance between slot centres; with slots of 64 it leaves a gap of 6.
constexpr float kSlotStep = 70.f;
constexpr int kInventoryColumns = 6;
constexpr int kInventorySlots = 24;
constexpr int kHotbarSlots = 6;
constexpr int kLootColumns = 5;
constexpr int kLootSlots = 20;

// Leaves the anchors and pivot as they are by default; callers that need the node to follow its
// parent's size call Stretch afterwards.
SceneObject& InventoryNode(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position, Vector2 size) {
    SceneObject& o = scene.CreateObject(name, &parent);
    RectNode& node = EnsureRectNode(o);
    node.SetAnchoredPosition(position);
    node.SetSizeDelta(size);
    return o;
}

// Serves both as the body of SlotTemplate and as a direct call from Container, so slots made
// either way have the same parts. A change here reaches every grid, the hotbar and the equipment
// places.
void FillSlot(SceneObject& root) {
    Scene& scene = root.GetScene();
    RectNode& node = EnsureRectNode(root);
    node.SetSizeDelta({kSlotSize, kSlotSize});
    auto& background = root.AddComponent<Image>();
    background.SetSprite("UI/Slot");
    auto& slot = root.AddComponent<game::Slot>();
    slot.SetTargetGraphic(&background);

    SceneObject& icon = scene.CreateObject("Icon", &root);
    EnsureRectNode(icon).Stretch();
    auto& iconImage = icon.AddComponent<Image>();
    // The icon covers the whole slot, so it must let the pointer through to the background, the
    // slot's target graphic. The stack text does the same.
    iconImage.SetRaycastTarget(false);
    iconImage.SetPreserveAspect(true);
    slot.m_ItemIcon = Ref<Image>(iconImage);

    SceneObject& stack = scene.CreateObject("Stack", &root);
    RectNode& stackNode = EnsureRectNode(stack);
    stackNode.SetAnchors({0.f, 0.f}, {1.f, 0.f});
    stackNode.SetPivot({0.5f, 0.f});
    // Stretched along the bottom edge and 6 narrower than the slot, so the number keeps 3 units
    // from either side.
    stackNode.SetSizeDelta({-6.f, 20.f});
    auto& stackText = stack.AddComponent<Text>();
    stackText.SetRaycastTarget(false);
    stackText.SetFontSize(14.f);
    stackText.SetAlignment(TextAnchor::LowerRight);
    slot.m_StackDisplayer = Ref<Text>(stackText);

    slot.m_DurabilityBar = Ref<game::DurabilityBar>(BuildDurabilityBar(root));

    // Runs after the icon, the stack text and the durability bar are connected, so that the new
    // slot's look is brought up to date with all of them in place.
    slot.Refresh();
}

// A container with `count` slots laid out in rows of `columns`, the first at `origin`.
game::ItemContainer& Container(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position,
                               int count, int columns, const std::vector<std::string>& categories = {}) {
    // Rounds up, so a part-filled last row still counts: 24 slots in 6 columns give 29 / 6 = 4
    // rows, and 7 in 5 would give 11 / 5 = 2. The column count must not be zero.
    const int rows = (count + columns - 1) / columns;
    const Vector2 size{columns * kSlotStep, rows * kSlotStep};
    SceneObject& object = InventoryNode(scene, name, parent, position, size);
    auto& container = object.AddComponent<game::ItemContainer>();
    container._Name = name;
    // The container gets the template and the count, though its slots are also made right here by
    // the loop below.
    container.m_SlotTemplate = SlotTemplate();
    container.m_PreviewSize = count;
    container.m_RequiredCategories = categories;
    SceneObject& slots = InventoryNode(scene, "Slots", object, {0.f, 0.f}, size);
    container.m_SlotsParent = Ref<SceneObject>(slots);
    const ObjectTemplate slotTemplate = SlotTemplate();
    for (int i = 0; i < count; ++i) {
        const int column = i % columns, row = i / columns;
        // Centres the grid on its parent, with row 0 at the top. For 6 columns and 4 rows, slot 0
        // lands at (-2.5 * 70, 1.5 * 70) = (-175, 105) and slot 23 at (175, -105); a single slot
        // lands at (0, 0).
        const Vector2 at{(column - (columns - 1) * 0.5f) * kSlotStep, ((rows - 1) * 0.5f - row) * kSlotStep};
        SceneObject& slotObject = InventoryNode(scene, "Slot " + std::to_string(i), slots, at, {kSlotSize, kSlotSize});
        FillSlot(slotObject);
        // Each slot gets the same category list as its container; for plain grids that list is
        // empty.
        slotObject.GetComponent<game::Slot>()->m_RequiredCategories = categories;
    }
    return container;
}

// The Window component sits on the outer object and the panel image on the Content child. Callers
// put their widgets under Content(), so that these sleep with it when the window closes; what must
// stay awake goes on the outer object instead.
game::Window& WindowObject(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position, Vector2 size,
                           game::Window::OpenTrigger trigger, game::ET::InventoryState state) {
    SceneObject& object = InventoryNode(scene, name, parent, position, size);
    auto& window = object.AddComponent<game::Window>();
    window.m_OpenTrigger = trigger;
    window.m_StateTrigger = state;
    SceneObject& content = InventoryNode(scene, "Content", object, {0.f, 0.f}, size);
    EnsureRectNode(content).Stretch();
    content.AddComponent<Image>().SetSprite("UI/Panel");
    return window;
}

Button& InventoryTextButton(Scene& scene, const std::string& name, const std::string& label, SceneObject& parent,
                   Vector2 position, Vector2 size) {
    SceneObject& object = InventoryNode(scene, name, parent, position, size);
    auto& image = object.AddComponent<Image>();
    image.SetSprite("UI/Button");
    // Dark under its white label, like the on-screen controls.
    image.SetColor(Color(0.16f, 0.18f, 0.2f, 0.9f));
    auto& button = object.AddComponent<Button>();
    button.SetTargetGraphic(&image);
    SceneObject& text = InventoryNode(scene, "Label", object, {0.f, 0.f}, size);
    EnsureRectNode(text).Stretch();
    auto& labelText = text.AddComponent<Text>();
    labelText.SetText(label);
    // The label lies over the whole button, so it must let presses through to the image below.
    labelText.SetRaycastTarget(false);
    labelText.SetAlignment(TextAnchor::MiddleCenter);
    return button;
}

// Cloth rustles for putting a piece on.
game::SoundPlayer EquipSounds() {
    game::SoundPlayer set;
    // Three variants, 0.22, 0.25 and 0.28 long, each with its own name and its own last argument,
    // so that they differ from one another.
    for (int i = 0; i < 3; ++i)
        set.m_Sounds.push_back(SynthClip("UI/Equip " + std::to_string(i + 1),
                                         {.length = 0.22f + 0.03f * static_cast<float>(i), .smoothing = 0.12f,
                                          .decay = 0.08f, .gain = 0.5f},
                                         0xE0u + static_cast<std::uint32_t>(i)));
    set.m_VolumeRange = {0.8f, 1.f};
    set.m_PitchRange = {0.95f, 1.05f};
    return set;
}

// The inventory opens with a rising blip and closes with a falling one.
AudioClipPtr InventoryClip(bool open) {
    // The two tones swap places: opening slides from 520 up to 780, closing from 780 down to 520.
    // The rest of the voice is shared, so the two sound like a pair.
    const SynthVoice voice{.length = 0.12f, .smoothing = 0.3f, .tone = open ? 520.f : 780.f,
                           .toneEnd = open ? 780.f : 520.f, .toneMix = 0.85f, .decay = 0.06f, .gain = 0.5f};
    return SynthClip(open ? "UI/Inventory Open" : "UI/Inventory Close", voice, open ? 0x0Bu : 0x0Cu);
}

// Shows worn armour on the player's body: one piece per armour model but the underwear, by id.
game::CharacterEquipment& AddCharacterEquipment(SceneObject& root) {
    auto& equipment = root.AddComponent<game::CharacterEquipment>();
    const std::vector<std::string> models = PlayerEquipmentNames();
    // Stops one short of the end, as the last name is left out: five names give ids 0 to 3.
    // Writing id + 1 < size() also keeps an empty list right, where size() - 1 would wrap round to
    // a huge number.
    for (std::size_t id = 0; id + 1 < models.size(); ++id)
        equipment.m_EquipmentPieces.push_back({.m_ItemID = static_cast<std::int32_t>(id), .m_ItemName = models[id]});
    return equipment;
}

} // namespace

// Each name is used as the container's name and as the one item category it takes, and the list
// also goes to the inventory controller. The order is the order on screen, from the top down.
std::vector<std::string> EquipmentContainerNames() { return {"Headgear", "Torso", "Legwear", "Footwear"}; }

// Opens the file's own Container to other screens, without a category list.
game::ItemContainer& BuildSlotContainer(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position,
                                        int count, int columns) {
    return Container(scene, name, parent, position, count, columns);
}

// Fixes the trigger to SpecificState, so the state passed in decides when the window opens.
game::Window& BuildStateWindow(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position,
                               Vector2 size, game::ET::InventoryState state) {
    return WindowObject(scene, name, parent, position, size, game::Window::OpenTrigger::SpecificState, state);
}

Button& BuildTextButton(Scene& scene, const std::string& name, const std::string& label, SceneObject& parent,
                        Vector2 position, Vector2 size) {
    return InventoryTextButton(scene, name, label, parent, position, size);
}

ObjectTemplate SlotTemplate() { return ObjectTemplate{"UI/Slot", "Slot", &FillSlot}; }

// One line of the message list. The root carries the layout element and the log component, while
// the text and its opacity group sit on a stretched child, so fading the group leaves the line's
// place in the layout alone.
ObjectTemplate MessageLineTemplate() {
    return ObjectTemplate{"UI/LogLine", "LogLine", [](SceneObject& root) {
                              RectNode& node = EnsureRectNode(root);
                              node.SetSizeDelta({600.f, 16.f});
                              root.AddComponent<LayoutElement>();
                              root.AddComponent<game::LogTemplate>();
                              SceneObject& text = root.GetScene().CreateObject("Text", &root);
                              EnsureRectNode(text).Stretch();
                              auto& label = text.AddComponent<Text>();
                              label.SetRaycastTarget(false);
                              label.SetFontSize(14.f);
                              text.AddComponent<OpacityGroup>().SetBlocksRaycasts(false);
                          }};
}

InventoryScreen BuildInventoryScreen(Scene& scene, std::shared_ptr<const game::ItemDatabase> itemDatabase) {
    using game::ET;
    using Trigger = game::Window::OpenTrigger;
    InventoryScreen screen;
    SceneObject& root = scene.CreateObject("GameUI");
    // Asleep until every field is set: the controllers wake together at the end.
    root.SetActive(false);
    screen.root = &root;
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetReferenceResolution({1280.f, 720.f});
    screen.gui = &root.AddComponent<game::GUIController>();

    // The player's own inventory: the grid and the equipment places beside it.
    game::Window& inventoryWindow = WindowObject(scene, "InventoryWindow", root, {-120.f, 40.f}, {700.f, 420.f},
                                                 Trigger::InventoryOpened, ET::InventoryState::Normal);
    SceneObject& inventoryContent = *inventoryWindow.Content();
    // The grid is 420 wide and moved 100 to the left, so in the root's units its right edge is at
    // -120 - 100 + 210 = -10. That leaves the window's right part free for the equipment column at
    // 150.
    game::ItemContainer& inventoryGrid =
        Container(scene, "Inventory", inventoryContent, {-100.f, 0.f}, kInventorySlots, kInventoryColumns);
    inventoryGrid.m_Window = Ref<Window>(inventoryWindow);
    const auto equipment = EquipmentContainerNames();
    // The equipment places, at the grid's right, open and close with it. Their panel stays awake
    // while closed (only its content sleeps), so it hears every change of the places.
    game::Window& equipmentWindow = WindowObject(scene, "EquipmentPanel", root, {150.f, 40.f}, {kSlotStep, 300.f},
                                                 Trigger::InventoryOpened, ET::InventoryState::Normal);
    SceneObject& equipmentPanel = equipmentWindow.GetObject();
    for (size_t i = 0; i < equipment.size(); ++i) {
        // Four places at 105, 35, -35 and -105: one slot step apart and centred in the panel.
        const Vector2 at{0.f, 105.f - static_cast<float>(i) * kSlotStep};
        Container(scene, equipment[i], *equipmentWindow.Content(), at, 1, 1, {equipment[i]}).m_Window =
            Ref<Window>(equipmentWindow);
    }
    auto& equipSource = equipmentPanel.AddComponent<AudioSource>();
    // An interface sound: it should not grow fainter or shift with the listener's place in the
    // world.
    equipSource.SetSpatial(false);
    auto& equipmentHandler = equipmentPanel.AddComponent<game::CharacterEquipmentHandler>();
    equipmentHandler.m_AudioSource = Ref<AudioSource>(equipSource);
    equipmentHandler.m_EquipAudio = EquipSounds();

    // A storage box or a creature's loot, beside the inventory.
    game::Window& lootWindow = WindowObject(scene, "LootWindow", root, {420.f, 40.f}, {360.f, 300.f},
                                            Trigger::SpecificState, ET::InventoryState::Loot);
    game::ItemContainer& loot = Container(scene, "Loot", *lootWindow.Content(), {0.f, 0.f}, kLootSlots, kLootColumns);
    loot.m_Window = Ref<Window>(lootWindow);
    // Takes the loot container, so it has to come after the loot window is built.
    BuildStationScreens(scene, root, loot);
    screen.itemInspector = &BuildItemInspector(root);

    // The hotbar is always on screen (hidden only while building or dead).
    SceneObject& hotbarPanel = InventoryNode(scene, "HotbarPanel", root, {0.f, -310.f}, {kHotbarSlots * kSlotStep, kSlotStep});
    // As many columns as slots gives a single row, 6 * 70 = 420 wide, the same as the panel.
    game::ItemContainer& hotbarContainer = Container(scene, "Hotbar", hotbarPanel, {0.f, 0.f}, kHotbarSlots, kHotbarSlots);
    // Sits on the container's own object, next to the ItemContainer; the inventory controller is
    // given the panel around it.
    screen.hotbar = &hotbarContainer.GetObject().AddComponent<game::Hotbar>();
    screen.hotbar->m_FrameSprite = kHotbarFrameSprite;

    Button& closeButton = InventoryTextButton(scene, "CloseButton", "X", root, {600.f, 320.f}, {60.f, 60.f});
    // Starts hidden, like the craft button; the inventory controller gets a Ref to both further
    // down.
    closeButton.GetObject().SetActive(false);
    Button& craftButton = InventoryTextButton(scene, "CraftButton", "Craft", root, {520.f, 320.f}, {90.f, 60.f});
    craftButton.GetObject().SetActive(false);
    // The on-screen controls (stick, look area, action buttons) live under this group.
    SceneObject& controlButtons = InventoryNode(scene, "ControlButtons", root, {0.f, 0.f}, {1280.f, 720.f});
    EnsureRectNode(controlButtons).Stretch();
    // Needs the grid, the craft button and the controls group, so all three are made first. The
    // root is still asleep here, as the crafting screen requires.
    screen.crafting = BuildCraftingScreen(root, inventoryGrid, craftButton, controlButtons).gui;

    SceneObject& messageList = InventoryNode(scene, "MessageList", root, {-330.f, 200.f}, {600.f, 300.f});
    auto& layout = messageList.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(2.f);
    screen.messages = &messageList.AddComponent<game::MessageDisplayer>();
    // Lines are made from this template as children for the vertical layout, which stacks them 2
    // units apart.
    screen.messages->m_LogTemplate = MessageLineTemplate();

    screen.dragHandler = &root.AddComponent<game::ItemDragHandler>();

    screen.gui->m_InventoryOpenClip = InventoryClip(true);
    screen.gui->m_InventoryCloseClip = InventoryClip(false);
    screen.characterEquipment = &AddCharacterEquipment(root);
    auto& startup = root.AddComponent<game::StartupItems>();
    // Item names with their amounts; the names must match those in the item database.
    startup.m_HotbarItems = {{"Stone Axe", 1}, {"Torch", 1}, {"Building Plan", 1}};
    // Enough for a first shelter before the player has gathered anything.
    startup.m_InventoryItems = {{"Wood", 30}};

    auto& inventory = root.AddComponent<game::InventoryController>();
    // The shared pointer came in by value and is moved on here, so itemDatabase must not be used
    // after this line.
    inventory.m_ItemDatabase = std::move(itemDatabase);
    // The same list that named the equipment containers above, so the controller's names and the
    // built objects agree.
    inventory.m_EquipmentList = equipment;
    inventory.hotbar = Ref<SceneObject>(hotbarPanel);
    inventory.closeButton = Ref<Button>(closeButton);
    inventory.craftButton = Ref<Button>(craftButton);
    inventory.controlButtons = Ref<SceneObject>(controlButtons);
    screen.inventory = &inventory;
    root.SetActive(true);
    return screen;
}

} // namespace ew::content
