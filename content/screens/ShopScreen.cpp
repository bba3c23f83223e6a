/*
 * Builds the item shop as a tree of scene objects and joins its parts through Refs. The rows, the
 * confirm buttons and the button to open the shop pass their presses to game components, which
 * hold references to the texts, images and panels they work on. The shop's tree is assembled under
 * an inactive root and activated as the last step, so a reference added later must still be set
 * before that point. The components that manage something hidden at first sit on the shop root
 * rather than on the hidden object itself. The menu's coin balance is a separate, smaller build
 * that shares only the coin label with the shop.
 */
#include "content/screens/ShopScreen.h"

#include "content/screens/InventoryScreen.h"
#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/CategoryButton.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/MessageTemplate.h"
#include "game/items/InventoryController.h"
#include "game/items/Window.h"
#include "game/shop/BuyWindow.h"
#include "game/shop/MoneyManager.h"
#include "game/shop/PurchaseSlot.h"
#include "game/shop/PurchasesList.h"
#include "game/shop/PurchasesManager.h"
#include "game/shop/PurchasesMenu.h"

#include <string>
#include <vector>

namespace ew::content {
namespace {

using namespace menu;

constexpr Color kGold{1.f, 0.8f, 0.2f, 1.f};
constexpr Color kShopEmber{0.95f, 0.55f, 0.22f, 1.f};
constexpr Color kOfferColor{0.2f, 0.22f, 0.26f, 0.95f};
constexpr Color kControlColor{0.16f, 0.18f, 0.2f, 0.85f};
constexpr Color kWindowColor{0.10f, 0.12f, 0.15f, 1.f};
constexpr Vector2 kShopWindowSize{940.f, 540.f};
constexpr Vector2 kOfferSize{640.f, 64.f};
constexpr Vector2 kCategorySize{200.f, 56.f};
// The 56 height of a button plus a gap of 10.
constexpr float kCategoryStep = 66.f;

// Plain data for one button. It is not the component game::CategoryButton, which BuildCategories
// fills from it, so the qualifier matters wherever either name is used here.
struct CategoryButton {
    const char* label;
    std::vector<std::string> categories; // of the item database
};

// Which item database categories each button stands for; the first is selected at start.
std::vector<CategoryButton> CategoryButtons() {
    return {
        {"WEAPONS", {"Melee", "Bow", "Throwable", "Gun"}},
        {"AMMO", {"Ammunition"}},
        {"TOOLS", {"Tools"}},
        {"SUPPLIES", {"Food", "Drinks", "Medical"}},
        {"ARMOUR", {"Headgear", "Torso", "Legwear", "Footwear"}},
        {"MATERIALS", {"Resources", "Building", "Placeable"}},
    };
}

// A gold coin beside a number.
Text& CoinLabel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 position, float fontSize) {
    // The coin takes the right end of the group and the number is right-aligned beside it, so a
    // longer balance grows to the left and the coin stays put.
    SceneObject& group = Pin(Node(parent, name + " Group", {0.f, 0.f}, {200.f, 40.f}), anchor, position);
    SceneObject& coin = Pin(Node(group, "Coin", {0.f, 0.f}, {fontSize, fontSize}), {1.f, 0.5f}, {0.f, 0.f});
    AddImage(coin, "UI/Coin Circle", kGold, false);
    Text& label = Label(group, name, "0", {0.f, 0.f}, {160.f, 40.f}, fontSize, TextAnchor::MiddleRight);
    // Moves the number clear of the coin, which is as wide as the font size: at size 22 the number
    // ends 30 from the group's right edge, leaving a gap of 8.
    Pin(label.GetObject(), {1.f, 0.5f}, {-(fontSize + 8.f), 0.f});
    label.SetColor(kGold);
    return label;
}

// Builder for one offer row, given to the list's purchase template in BuildShopScreen. It makes
// the row's parts and hands the slot its icon, name and price; the texts and icon it creates are
// only placeholders. It must not depend on anything outside `root`, since the template passes it
// nothing else.
void BuildOffer(SceneObject& root) {
    EnsureRectNode(root).SetSizeDelta(kOfferSize);
    // The rows' layout group stacks the offers by height, so the row states its own 64 here.
    root.AddComponent<LayoutElement>().SetPreferredHeight(kOfferSize.y);
    Image& background = AddImage(root, "UI/Button", kOfferColor);
    Button& button = root.AddComponent<Button>();
    button.SetTargetGraphic(&background);
    auto& slot = root.AddComponent<game::PurchaseSlot>();
    // The handler keeps a Ref and checks it on each press instead of holding a bare reference, so
    // it does nothing once the slot is gone.
    const Ref<game::PurchaseSlot> slotRef(slot);
    button.onClick.AddListener([slotRef] {
        if (game::PurchaseSlot* s = slotRef.Get()) s->Select();
    });
    SceneObject& icon = Pin(Node(root, "Icon", {0.f, 0.f}, {52.f, 52.f}), {0.f, 0.5f}, {8.f, 0.f});
    Image& iconImage = AddImage(icon, "", Color::white, false);
    // Item icons that are not square keep their shape inside the 52 by 52 box.
    iconImage.SetPreserveAspect(true);
    slot.m_IconHolder = Ref<Image>(iconImage);
    Text& name = Label(root, "Name", "", {0.f, 0.f}, {400.f, 40.f}, 22.f, TextAnchor::MiddleLeft);
    // The icon covers 8 to 60 from the left edge, so the name starts 14 after it.
    Pin(name.GetObject(), {0.f, 0.5f}, {74.f, 0.f});
    slot.m_PurchaseName = Ref<Text>(name);
    slot.m_PriceHolder = Ref<Text>(CoinLabel(root, "Price", {1.f, 0.5f}, {-16.f, 0.f}, 22.f));
}

// Builder for one refusal box, given to the message manager's template. The button gets an empty
// handler here; the MessageTemplate component receives a reference to it, along with the title and
// description.
void BuildShopMessageBox(SceneObject& root) {
    EnsureRectNode(root).SetSizeDelta({480.f, 220.f});
    AddImage(root, "UI/Panel", kPanelColor);
    auto& box = root.AddComponent<game::MessageTemplate>();
    Text& title = Label(root, "Title", "", {0.f, 70.f}, {440.f, 40.f}, 26.f);
    title.SetColor(Color{0.95f, 0.4f, 0.32f, 1.f});
    box.title = Ref<Text>(title);
    box.description = Ref<Text>(Label(root, "Description", "", {0.f, 10.f}, {440.f, 60.f}, 20.f));
    box.closeButton = Ref<Button>(TextButton(root, "Close", "OK", {0.f, -70.f}, {180.f, 52.f}, {}));
}

// Lays the category buttons out in a column and puts the menu component on that column. The
// returned menu is not complete: BuildShopScreen still has to set its category name text and its
// items list before the shop wakes.
game::PurchasesMenu& BuildCategories(SceneObject& content) {
    SceneObject& column = Pin(Node(content, "Categories", {0.f, 0.f}, {220.f, 420.f}), {0.f, 1.f}, {20.f, -80.f});
    SceneObject& buttons = FullNode(column, "Buttons");
    std::vector<game::CategoryButton*> made;
    // Down from the column's top to the middle of the first button: 28 for half its height and 4
    // of margin give -32. The next ones follow at -98, -164 and so on; the sixth is at -362 and
    // ends at -390, inside the column's 420. A seventh would not fit.
    float y = -(kCategorySize.y * 0.5f + 4.f);
    for (const CategoryButton& entry : CategoryButtons()) {
        SceneObject& o = Pin(Node(buttons, std::string(entry.label) + " Category", {0.f, 0.f}, kCategorySize),
                             {0.5f, 1.f}, {0.f, 0.f});
        RectNode& node = EnsureRectNode(o);
        // The y above is measured to a button's middle, so the pivot has to be central; with a
        // pivot on the top edge every button would hang 28 too low.
        node.SetPivot({0.5f, 0.5f});
        node.SetAnchoredPosition({0.f, y});
        y -= kCategoryStep;
        Image& image = AddImage(o, "UI/Button", kQuietButtonColor);
        o.AddComponent<Button>().SetTargetGraphic(&image);
        auto& category = o.AddComponent<game::CategoryButton>();
        category.m_DisplayName = entry.label;
        category.m_CorrespondingCategories = entry.categories;
        Text& caption = Label(o, "Label", entry.label, {0.f, 0.f}, kCategorySize, 20.f);
        EnsureRectNode(caption.GetObject()).Stretch();
        made.push_back(&category);
    }
    auto& menu = column.AddComponent<game::PurchasesMenu>();
    // The first entry of the table is the one selected, so the table must not be empty.
    menu.m_FirstSelected = Ref<game::CategoryButton>(made.front());
    // The highlight is 210 by 66, which leaves a rim of 5 around a 200 by 56 button when centred
    // on it.
    menu.m_SelectionHighlight = ObjectTemplate{"UI/Shop Highlight", "Highlight", [](SceneObject& root) {
                                                   EnsureRectNode(root).SetSizeDelta(kCategorySize + Vector2(10.f));
                                                   AddImage(root, "UI/Round Panel", kShopEmber, false);
                                               }};
    return menu;
}

} // namespace

// Needs `screen.root`, which is used unchecked, while `screen.inventory` may be null. The item
// database is shared and ends up in the purchases list. The returned manager belongs to the scene
// object it sits on.
game::PurchasesManager& BuildShopScreen(const InventoryScreen& screen, std::shared_ptr<const game::ItemDatabase> items) {
    SceneObject& uiRoot = *screen.root;
    SceneObject& root = FullNode(uiRoot, "Shop");
    // Asleep until every reference is set; everything wakes together at the end.
    root.SetActive(false);
    // Added before the rest because the list, the question and the buttons all take a Ref to it.
    auto& shop = root.AddComponent<game::PurchasesManager>();
    const Ref<game::PurchasesManager> shopRef(shop);
    // Turns a member function of the manager into a button handler. The manager is looked up at
    // the time of the press, so the handler does nothing if it no longer exists.
    auto call = [shopRef](void (game::PurchasesManager::*action)()) {
        return [shopRef, action] {
            if (game::PurchasesManager* s = shopRef.Get()) (s->*action)();
        };
    };

    // Between the buttons along the top and the hotbar.
    SceneObject& windowObject = Node(root, kShopWindowName, {0.f, -5.f}, kShopWindowSize);
    auto& window = windowObject.AddComponent<game::Window>();
    window.m_OpenTrigger = game::Window::OpenTrigger::Manual;
    // What the window shows goes under Content, and the window object itself carries just the
    // component.
    SceneObject& content = FullNode(windowObject, "Content");
    AddImage(content, "UI/Panel", kWindowColor);
    Text& title = Label(content, "Title", "SHOP", {0.f, 0.f}, {300.f, 44.f}, 30.f, TextAnchor::MiddleLeft);
    Pin(title.GetObject(), {0.f, 1.f}, {28.f, -14.f});
    title.SetColor(kShopEmber);

    // The wallet stays awake with the shop, so the balance is read at the start of the game
    // whether or not the window was ever opened.
    auto& wallet = root.AddComponent<game::MoneyManager>();
    wallet.UIMoney = Ref<Text>(CoinLabel(content, kShopCoinsName, {1.f, 1.f}, {-28.f, -16.f}, 28.f));

    game::PurchasesMenu& menu = BuildCategories(content);
    Text& categoryName = Label(content, "Category Name", "", {0.f, 0.f}, {400.f, 36.f}, 22.f, TextAnchor::MiddleLeft);
    Pin(categoryName.GetObject(), {0.f, 1.f}, {264.f, -76.f});
    menu.m_CategoryName = Ref<Text>(categoryName);

    // The offers: rows in a masked, scrolling view.
    SceneObject& view = Pin(Node(content, kShopOffersName, {0.f, 0.f}, {kOfferSize.x + 20.f, 400.f}), {0.f, 1.f},
                            {254.f, -118.f});
    AddImage(view, "UI/Panel", Color{0.06f, 0.07f, 0.09f, 0.9f});
    view.AddComponent<RectMask>();
    // The rows begin with no height and hang from the top of the view; the layout group then fits
    // the height to its content. Five offers need 20 + 5 * 64 + 4 * 6 = 364 and fit the 400 high
    // view, six need 434 and must be scrolled.
    SceneObject& rows = Pin(Node(view, "Rows", {0.f, 0.f}, {kOfferSize.x, 0.f}), {0.5f, 1.f}, {0.f, 0.f});
    auto& layout = rows.AddComponent<VerticalLayoutGroup>();
    layout.SetPadding({.top = 10.f, .bottom = 10.f});
    layout.SetSpacing(6.f);
    layout.SetFitHeightToContent(true);
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.SetContent(&EnsureRectNode(rows));
    scroll.SetHorizontal(false);
    // The menu is given the whole view, while the list below gets the rows object inside it, where
    // the offers belong.
    menu.itemsList = Ref<SceneObject>(view);

    auto& list = root.AddComponent<game::PurchasesList>();
    list.m_ItemDatabase = std::move(items);
    list.m_PurchasesManager = shopRef;
    list.m_PurchasesMenu = Ref<game::PurchasesMenu>(menu);
    list.m_ListTransform = Ref<RectNode>(EnsureRectNode(rows));
    list.m_PurchaseTemplate = ObjectTemplate{"UI/Purchase Slot", "Purchase Slot", BuildOffer};

    // The question, over the offers.
    SceneObject& question = Panel(content, "Buy Question", {0.f, 0.f}, {560.f, 230.f},
                                  Color{0.13f, 0.15f, 0.19f, 1.f});
    // The component sits on the root and not on the question, because the question is switched off
    // below and would put its own components to sleep.
    auto& confirm = root.AddComponent<game::BuyWindow>();
    const Ref<game::BuyWindow> confirmRef(confirm);
    Text& description = Label(question, "Description", "-", {0.f, 40.f}, {520.f, 100.f}, 22.f);
    description.SetWrap(true);
    TextButton(question, kShopYesName, "YES", {-120.f, -70.f}, {200.f, 56.f}, [confirmRef] {
        if (game::BuyWindow* c = confirmRef.Get()) c->Buy();
    });
    TextButton(question, kShopNoName, "NO", {120.f, -70.f}, {200.f, 56.f}, [confirmRef] {
        if (game::BuyWindow* c = confirmRef.Get()) c->Hide();
    }, kQuietButtonColor);
    question.SetActive(false);
    confirm.purchasesManager = shopRef;
    confirm.description = Ref<Text>(description);
    confirm.message = Ref<SceneObject>(question);

    // Refusals, over everything in the window.
    auto& boxes = root.AddComponent<game::MessageManager>();
    SceneObject& stack = FullNode(content, "Boxes");
    AddImage(stack, "", Color{0.f, 0.f, 0.f, 0.45f});
    stack.SetActive(false);
    boxes.messageRect = Ref<SceneObject>(stack);
    boxes.messageTemplate = ObjectTemplate{"UI/Shop Message", "MessageBox", BuildShopMessageBox};

    // Beside the close button while the shop is open: straight on to the inventory.
    Button& toInventory = TextButton(root, kShopInventoryButtonName, "Inventory", {510.f, 320.f}, {110.f, 60.f}, {},
                                     kQuietButtonColor);
    game::InventoryController* inventory = screen.inventory;
    const Ref<game::InventoryController> inventoryRef(inventory);
    // The shop closes before the inventory's action runs. If the screen has no inventory
    // controller, its Ref is empty and the press just closes the shop.
    toInventory.onClick.AddListener([shopRef, inventoryRef] {
        if (game::PurchasesManager* s = shopRef.Get()) s->Close();
        if (game::InventoryController* i = inventoryRef.Get()) i->InventoryAction();
    });
    toInventory.GetObject().SetActive(false);

    shop.window = Ref<ew::Window>(window);
    shop.moneyManager = Ref<game::MoneyManager>(wallet);
    shop.m_PurchasesList = Ref<game::PurchasesList>(list);
    shop.m_PurchasesMenu = Ref<game::PurchasesMenu>(menu);
    shop.m_BuyWindow = confirmRef;
    shop.message = Ref<game::MessageManager>(boxes);
    shop.inventoryButton = Ref<Button>(toInventory);
    // Without an inventory controller these three stay unset, and the block below then adds no
    // Shop button.
    if (inventory) {
        shop.closeButton = inventory->closeButton;
        shop.craftingButton = inventory->craftButton;
        shop.controlButtons = inventory->controlButtons;
    }

    // The shop's button sits with the on-screen action buttons along the top, left of the players,
    // map and pause buttons: it goes when they go (the inventory or the shop open, or building).
    if (SceneObject* controls = shop.controlButtons.Get()) {
        // Falls back to the control buttons object itself if it has no child of this name.
        Transform* actions = controls->GetTransform().Find("ActionButtons");
        Button& open = TextButton(actions ? actions->GetObject() : *controls, kShopButtonName, "Shop", {0.f, 0.f}, {110.f, 56.f},
                                  call(&game::PurchasesManager::Open), kControlColor);
        Pin(open.GetObject(), {1.f, 1.f}, {-542.f, -24.f});
    }
    // The message list, which tells of each purchase, stays above the shop.
    if (Transform* messages = uiRoot.GetTransform().Find("MessageList")) messages->SetAsLastSibling();
    root.SetActive(true);
    return shop;
}

// The wallet component and its label live on different objects, so switching the top bar off hides
// the number without putting the wallet to sleep.
void BuildMenuWallet(SceneObject& menuRoot, SceneObject& topPanel) {
    auto& wallet = FullNode(menuRoot, "Wallet").AddComponent<game::MoneyManager>();
    wallet.UIMoney = Ref<Text>(CoinLabel(topPanel, kMenuCoinsName, {1.f, 0.5f}, {-40.f, 0.f}, 28.f));
}

} // namespace ew::content
