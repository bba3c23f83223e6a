/*
 * Builds the crafting screen: category buttons, a scrolling recipe list, an inspector for the
 * chosen recipe and the queue of items being made. The menu is handed to the list, the list to the
 * inspector, and the inspector and the queue both get the same inventory, so the parts must be
 * built in that order. The menu, list, inspector and overall GUI components sit on the window
 * object, while most of what the player sees hangs under its content node. The queue hangs
 * directly on the window.
 */
#include "content/screens/CraftingScreen.h"

#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/crafting/CraftingCategory.h"
#include "game/crafting/CraftingGUI.h"
#include "game/crafting/CraftingList.h"
#include "game/crafting/CraftingMenu.h"
#include "game/crafting/CraftingQueue.h"
#include "game/crafting/QueueElement.h"
#include "game/crafting/RecipeInspector.h"
#include "game/crafting/RecipeSlot.h"
#include "game/crafting/RequiredItemRow.h"
#include "game/items/ItemContainer.h"
#include "game/items/Window.h"

namespace ew::content {
namespace {

using menu::Label;
using menu::Node;

// Positions are measured from the centre of the parent. The window is 1160 wide, so its edges lie
// at -580 and 580, and the columns below have to fit between them.
constexpr Vector2 kWindowSize{1160.f, 520.f};
constexpr Vector2 kWindowAt{0.f, 20.f};
constexpr float kColumnTop = 165.f;   // top of the three columns, in the window
constexpr float kColumnHeight = 390.f;
// The three columns must not overlap. The list covers -570 to -250, the recipe panel -230 to 210
// and the queue 260 to 560, so widening one means moving its neighbours.
constexpr float kListX = -410.f, kListWidth = 320.f;
constexpr float kPanelX = -10.f, kPanelWidth = 440.f;
constexpr float kQueueX = 410.f, kQueueWidth = 300.f;
constexpr Vector2 kRecipeSize{296.f, 54.f};
constexpr Vector2 kEntrySize{280.f, 44.f};
// How many ingredient rows the inspector is given. More rows would need room, since the amount
// buttons follow closely below the last one.
constexpr int kRequiredRows = 4;
constexpr Color kColumnColor{0.06f, 0.07f, 0.09f, 0.85f};
constexpr Color kMuted{0.62f, 0.64f, 0.68f, 1.f};
constexpr Color kAccent{0.95f, 0.62f, 0.2f, 1.f};

// Runs `action` on the component while it lives.
template <typename T>
std::function<void()> Call(T& component, void (T::*action)()) {
    // Takes a Ref rather than a plain pointer because the button may outlive the component; the
    // callback then does nothing.
    return [target = Ref<T>(component), action] {
        if (T* c = target.Get()) (c->*action)();
    };
}

// Nodes are placed by their centre, so the shared top edge is turned into one: 165 - 390 * 0.5 =
// -30.
float ColumnCentreY() { return kColumnTop - kColumnHeight * 0.5f; }

// Fills one row of the recipe list. The preferred height repeats the size because the list's
// layout group arranges rows by it.
void FillRecipeSlot(SceneObject& root) {
    EnsureRectNode(root).SetSizeDelta(kRecipeSize);
    root.AddComponent<LayoutElement>().SetPreferredHeight(kRecipeSize.y);
    Image& background = AddImage(root, "UI/Button", menu::kQuietButtonColor);
    auto& slot = root.AddComponent<game::RecipeSlot>();
    // The slot tints this image to show its state, so the selected colour below appears on the
    // row's background.
    slot.SetTargetGraphic(&background);
    ColorBlock colors;
    colors.selectedColor = Color{1.f, 0.78f, 0.5f, 1.f};
    slot.SetColors(colors);
    // Offsets start from the row's left edge: -148 + 28 = -120, so the 44 wide icon ends at -98.
    // The name, 216 wide round 32, begins at -76 and clears it.
    SceneObject& icon = Node(root, "Icon", {-kRecipeSize.x * 0.5f + 28.f, 0.f}, {44.f, 44.f});
    slot.m_Icon = Ref<Image>(AddImage(icon, "", Color::white, false));
    slot.m_RecipeName = Ref<Text>(Label(root, "Name", "", {32.f, 0.f}, {kRecipeSize.x - 80.f, 40.f}, 18.f, TextAnchor::MiddleLeft));
}

void FillQueueEntry(SceneObject& root) {
    EnsureRectNode(root).SetSizeDelta(kEntrySize);
    root.AddComponent<LayoutElement>().SetPreferredHeight(kEntrySize.y);
    AddImage(root, "UI/Panel", Color{0.17f, 0.2f, 0.24f, 1.f});
    auto& element = root.AddComponent<game::QueueElement>();
    // The icon covers -134 to -98, the time and the progress bar -75 to 75, and the cancel button
    // 98 to 134, so the three fit side by side in the 280 wide entry.
    SceneObject& icon = Node(root, "Icon", {-kEntrySize.x * 0.5f + 24.f, 0.f}, {36.f, 36.f});
    element.m_Icon = Ref<Image>(AddImage(icon, "", Color::white, false));
    element.m_RemainedTime = Ref<Text>(Label(root, "Time", "", {0.f, 5.f}, {150.f, 24.f}, 16.f, TextAnchor::MiddleLeft));
    SceneObject& bar = Node(root, "Progress", {0.f, -13.f}, {150.f, 6.f});
    Image& fill = AddImage(bar, "UI/ProgressBar", kAccent, false);
    // A filled image shows progress by uncovering part of itself, so the bar's node keeps its
    // size. It starts at 0, which is empty.
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    fill.SetFillAmount(0.f);
    element.m_ProgressBar = Ref<Image>(fill);
    // Bound to this entry's own element, so each cancel button acts on its own place in the queue.
    menu::TextButton(root, kQueueCancelButtonName, "X", {kEntrySize.x * 0.5f - 24.f, 0.f}, {36.f, 36.f},
                     Call(element, &game::QueueElement::CancelCrafting), Color{0.62f, 0.2f, 0.16f, 1.f});
}

// A dark column with a heading above it when given one; returns the column.
SceneObject& Column(SceneObject& parent, const std::string& name, const std::string& heading, float x, float width) {
    SceneObject& column = menu::Panel(parent, name, {x, ColumnCentreY()}, {width, kColumnHeight}, kColumnColor);
    // The heading is a child of the parent and not of the column, because it lies above the
    // column's rectangle, at 165 + 22 = 187.
    if (!heading.empty())
        Label(parent, name + " Heading", heading, {x, kColumnTop + 22.f}, {width, 30.f}, 20.f).SetColor(kMuted);
    return column;
}

// The menu and the list live on the window itself, which is awake from the start: the recipes are
// made and the first category chosen before the screen first opens.
game::CraftingMenu& BuildMenu(SceneObject& window, SceneObject& content) {
    SceneObject& bar = Node(content, "Categories", {90.f, 222.f}, {kWindowSize.x - 180.f, 54.f});
    auto& menu = window.AddComponent<game::CraftingMenu>();
    const std::vector<CraftingCategoryEntry> entries = CraftingCategoryEntries();
    const float step = 160.f;
    // Centres the row of buttons on the bar. Six entries give -160 * 5 * 0.5 = -400, so they stand
    // at -400, -240, -80, 80, 240 and 400. The size is unsigned, so the entries must not be empty.
    const float first = -step * static_cast<float>(entries.size() - 1) * 0.5f;
    for (size_t i = 0; i < entries.size(); ++i) {
        Button& button = menu::TextButton(bar, CraftingCategoryButtonName(entries[i].name), entries[i].name,
                                          {first + step * static_cast<float>(i), 0.f}, {150.f, 44.f}, {},
                                          menu::kQuietButtonColor);
        auto& category = button.GetObject().AddComponent<game::CraftingCategory>();
        category.m_DisplayName = entries[i].name;
        category.m_CorrespondingCategories = entries[i].itemCategories;
        // The first entry of the table is the category the menu starts with, so reordering the
        // table changes the opening category too.
        if (i == 0) menu.m_FirstSelected = Ref<game::CraftingCategory>(category);
    }
    // A frame round the selected button, peeking out behind it.
    menu.m_SelectionHighlight = ObjectTemplate{"UI/CategoryHighlight", "Highlight", [](SceneObject& root) {
                                                   // The frame measures 160 by 54 against the button's
                                                   // 150 by 44, which leaves a border of 5 on each
                                                   // side.
                                                   EnsureRectNode(root).SetSizeDelta({160.f, 54.f});
                                                   AddImage(root, "UI/Round Panel", kAccent, false);
                                               }};
    return menu;
}

game::CraftingList& BuildList(SceneObject& window, SceneObject& content, game::CraftingMenu& menu) {
    SceneObject& view = Column(content, "Recipes", "", kListX, kListWidth);
    // The list's heading says which category it shows.
    menu.m_CategoryName = Ref<Text>(Label(content, "Category Name", "", {kListX, kColumnTop + 22.f}, {kListWidth, 30.f}, 20.f));
    // Cuts off the rows that are scrolled beyond the column.
    view.AddComponent<RectMask>();
    SceneObject& rows = Node(view, "Recipe List", {0.f, -4.f}, {kRecipeSize.x, 0.f});
    RectNode& rowsNode = EnsureRectNode(rows);
    // Anchored and pivoted at the top centre, so the node grows downwards from the column's top
    // edge as recipes are added. With a centred pivot it would spread both ways.
    rowsNode.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
    rowsNode.SetPivot({0.5f, 1.f});
    auto& layout = rows.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(4.f);
    layout.SetPadding({0.f, 0.f, 8.f, 8.f});
    // The node starts with height 0 and takes the height of its rows, which tells the scroll view
    // how far it can move.
    layout.SetFitHeightToContent(true);
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.SetContent(&rowsNode);
    scroll.SetHorizontal(false);
    auto& list = window.AddComponent<game::CraftingList>();
    list.m_CraftingMenu = Ref<game::CraftingMenu>(menu);
    list.m_ListTransform = Ref<RectNode>(rowsNode);
    list.m_RecipeTemplate = ObjectTemplate{"UI/RecipeSlot", "RecipeSlot", &FillRecipeSlot};
    return list;
}

// The x positions of the four texts are those of the header labels in BuildInspector. Move a
// column in both places or the headings no longer stand over their values.
game::RequiredItemRow& RequiredRow(SceneObject& parent, int index, float y) {
    SceneObject& row = Node(parent, "Required " + std::to_string(index), {0.f, y}, {kPanelWidth - 30.f, 28.f});
    auto& required = row.AddComponent<game::RequiredItemRow>();
    required.m_Amount = Ref<Text>(Label(row, "Amount", "", {-175.f, 0.f}, {50.f, 26.f}, 17.f));
    required.m_Type = Ref<Text>(Label(row, "Type", "", {-40.f, 0.f}, {200.f, 26.f}, 17.f, TextAnchor::MiddleLeft));
    required.m_Total = Ref<Text>(Label(row, "Total", "", {105.f, 0.f}, {60.f, 26.f}, 17.f));
    required.m_Have = Ref<Text>(Label(row, "Have", "", {170.f, 0.f}, {60.f, 26.f}, 17.f));
    required.m_DontHaveEnoughColor = Color{1.f, 0.35f, 0.3f, 1.f};
    return required;
}

game::RecipeInspector& BuildInspector(SceneObject& window, SceneObject& content, game::CraftingList& list,
                                      game::ItemContainer& inventory) {
    // The dark column is a separate object from the recipe panel's window, so the background
    // remains when that window closes.
    Column(content, "Recipe", "Recipe", kPanelX, kPanelWidth);
    SceneObject& panelObject = Node(content, "RecipePanel", {kPanelX, ColumnCentreY()}, {kPanelWidth, kColumnHeight});
    auto& panel = panelObject.AddComponent<game::Window>();
    // The panel opens and closes on request, not by a trigger of its own.
    panel.m_OpenTrigger = game::Window::OpenTrigger::Manual;
    SceneObject& inner = menu::FullNode(panelObject, "Content");

    // On the window itself, which stays awake while the screen is closed: its closing check runs then.
    auto& inspector = window.AddComponent<game::RecipeInspector>();
    inspector.m_Window = Ref<ew::Window>(panel);
    inspector.m_CraftingList = Ref<game::CraftingList>(list);
    inspector.m_Inventory = Ref<game::ItemContainer>(inventory);
    SceneObject& icon = Node(inner, "Icon", {-150.f, 140.f}, {80.f, 80.f});
    inspector.m_Icon = Ref<Image>(AddImage(icon, "", Color::white, false));
    inspector.m_ItemName = Ref<Text>(Label(inner, "Item Name", "", {50.f, 160.f}, {300.f, 34.f}, 24.f, TextAnchor::MiddleLeft));
    Text& description = Label(inner, "Description", "", {50.f, 115.f}, {300.f, 56.f}, 16.f, TextAnchor::UpperLeft);
    description.SetWrap(true);
    inspector.m_Description = Ref<Text>(description);

    SceneObject& header = Node(inner, "Required Header", {0.f, 70.f}, {kPanelWidth - 30.f, 24.f});
    // The text is a plain character pointer, so it is compared as a std::string to test its
    // content and not its address. Only the Item heading is wide and left aligned, matching the
    // item names under it.
    for (const auto& [text, x] : {std::pair{"Need", -175.f}, std::pair{"Item", -40.f}, std::pair{"Total", 105.f},
                                  std::pair{"Have", 170.f}})
        Label(header, text, text, {x, 0.f}, {text == std::string("Item") ? 200.f : 60.f, 22.f}, 15.f,
              text == std::string("Item") ? TextAnchor::MiddleLeft : TextAnchor::MiddleCenter)
            .SetColor(kMuted);
    // The rows stand 30 apart at 40, 10, -20 and -50. Each is 28 high, which leaves a gap of 2
    // between them.
    for (int i = 0; i < kRequiredRows; ++i)
        inspector.m_RequiredItemsTable.emplace_back(RequiredRow(inner, i, 40.f - 30.f * static_cast<float>(i)));

    menu::TextButton(inner, kCraftMinusButtonName, "-", {-150.f, -110.f}, {56.f, 48.f},
                     Call(inspector, &game::RecipeInspector::TryDecreaseAmount), menu::kQuietButtonColor);
    // The amount stands between its two buttons: minus ends at -122, the text covers -120 to -40,
    // and plus begins at -38.
    inspector.m_DesiredAmount = Ref<Text>(Label(inner, "Desired Amount", "", {-80.f, -110.f}, {80.f, 40.f}, 22.f));
    menu::TextButton(inner, kCraftPlusButtonName, "+", {-10.f, -110.f}, {56.f, 48.f},
                     Call(inspector, &game::RecipeInspector::TryIncreaseAmount), menu::kQuietButtonColor);
    inspector.m_TotalTime =
        Ref<Text>(Label(inner, "Total Time", "", {120.f, -110.f}, {150.f, 40.f}, 18.f, TextAnchor::MiddleLeft));
    menu::TextButton(inner, kCraftStartButtonName, "CRAFT", {0.f, -165.f}, {200.f, 50.f},
                     Call(inspector, &game::RecipeInspector::Try_StartCrafting));
    return inspector;
}

game::CraftingQueue& BuildQueue(SceneObject& window, game::ItemContainer& inventory) {
    // Not under the content: see the header.
    SceneObject& queueObject = Node(window, kCraftingQueueName, {kQueueX, ColumnCentreY()}, {kQueueWidth, kColumnHeight});
    Label(queueObject, "Heading", "Queue", {0.f, kColumnHeight * 0.5f + 22.f}, {kQueueWidth, 30.f}, 20.f).SetColor(kMuted);
    AddImage(queueObject, "UI/Panel", kColumnColor, false);
    SceneObject& entries = Node(queueObject, "Entries", {0.f, -6.f}, {kEntrySize.x, 0.f});
    RectNode& entriesNode = EnsureRectNode(entries);
    // As with the recipe list, the top anchor and pivot let the queue grow downwards from its top
    // while the layout group sets the height.
    entriesNode.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
    entriesNode.SetPivot({0.5f, 1.f});
    auto& layout = entries.AddComponent<VerticalLayoutGroup>();
    layout.SetSpacing(4.f);
    layout.SetFitHeightToContent(true);
    auto& queue = queueObject.AddComponent<game::CraftingQueue>();
    // The same container the inspector was given, so both work on one stock of items.
    queue.m_Inventory = Ref<game::ItemContainer>(inventory);
    queue.m_QueueParent = Ref<SceneObject>(entries);
    queue.m_QueueElementTemplate = ObjectTemplate{"UI/QueueElement", "QueueElement", &FillQueueEntry};
    return queue;
}

} // namespace

// The table behind the category buttons, in their order on the bar. The first text is the name
// shown, and the list holds the item categories gathered under it, so Tools shows Melee as well.
// These texts have to match the categories used by the items exactly.
std::vector<CraftingCategoryEntry> CraftingCategoryEntries() {
    return {{"Resources", {"Resources"}},
            {"Tools", {"Tools", "Melee"}},
            {"Weapons", {"Bow", "Throwable", "Gun", "Ammunition"}},
            {"Survival", {"Food", "Drinks", "Medical"}},
            {"Clothing", {"Headgear", "Torso", "Legwear", "Footwear"}},
            {"Building", {"Building", "Placeable"}}};
}

// The one place that forms the name, so code looking for a button finds the one BuildMenu made:
// Tools gives "Category Tools".
std::string CraftingCategoryButtonName(const std::string& category) { return "Category " + category; }

// Returns plain pointers to components that belong to the scene's objects. The caller does not own
// them and must not use them after those objects are destroyed.
CraftingScreen BuildCraftingScreen(SceneObject& root, game::ItemContainer& inventory, Button& craftButton,
                                   SceneObject& controlButtons) {
    CraftingScreen screen;
    SceneObject& windowObject = Node(root, kCraftingWindowName, kWindowAt, kWindowSize);
    auto& window = windowObject.AddComponent<game::Window>();
    // Like the recipe panel, the window waits to be opened by code; here the craft button's
    // listener starts that through CraftingGUI.
    window.m_OpenTrigger = game::Window::OpenTrigger::Manual;
    SceneObject& content = menu::FullNode(windowObject, "Content");
    AddImage(content, "UI/Panel", menu::kPanelColor);
    Label(content, "Title", "CRAFTING", {-490.f, 222.f}, {160.f, 40.f}, 24.f).SetFontStyle(FontStyle::Bold);

    screen.menu = &BuildMenu(windowObject, content);
    screen.list = &BuildList(windowObject, content, *screen.menu);
    screen.inspector = &BuildInspector(windowObject, content, *screen.list, inventory);
    screen.queue = &BuildQueue(windowObject, inventory);

    auto& gui = windowObject.AddComponent<game::CraftingGUI>();
    gui.window = Ref<ew::Window>(window);
    gui.recipeInspector = Ref<game::RecipeInspector>(*screen.inspector);
    gui.controlButtons = Ref<SceneObject>(controlButtons);
    // Where the inventory's own close button is, and left of the players list's button.
    gui.closeButton = Ref<Button>(menu::TextButton(root, kCraftingCloseButtonName, "X", {600.f, 320.f}, {60.f, 60.f}, {}));
    Button& inventoryButton = menu::TextButton(root, kCraftingInventoryButtonName, "Inventory", {0.f, 0.f}, {150.f, 56.f},
                                               {}, menu::kQuietButtonColor);
    Pin(inventoryButton.GetObject(), {1.f, 1.f}, {-330.f, -24.f});
    gui.inventoryButton = Ref<Button>(inventoryButton);
    // The craft button comes from the caller and may outlive this screen, in which case the
    // listener finds no GUI and does nothing.
    craftButton.onClick.AddListener(Call(gui, &game::CraftingGUI::Show));
    screen.gui = &gui;
    return screen;
}

} // namespace ew::content
