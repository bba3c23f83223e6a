/*
 * Plays one crafting session after another by tapping on-screen buttons. While it waits, Update
 * asks ReadyToStart, which also fills the list of orders through PlanOrders. Update then walks the
 * steps: open the inventory, open the crafting window, choose category, recipe and amount for an
 * order, tap craft, and close. A step looks at the state of the screen and moves on once that is
 * as wanted; otherwise it taps again on a later frame. An order counts as taken when the inventory
 * controller's CraftItem message raises m_Accepted. Go resets what belongs to a single step, and
 * Stop ends the session and sets when the next may begin.
 */
#include "content/bot/BotCrafting.h"

#include "content/bot/BotBuilding.h"
#include "content/bot/BotScreens.h"
#include "content/screens/CraftingScreen.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GUIController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/crafting/CraftingCategory.h"
#include "game/crafting/CraftingGUI.h"
#include "game/crafting/CraftingMenu.h"
#include "game/crafting/CraftData.h"
#include "game/crafting/RecipeInspector.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"

#include <algorithm>
#include <climits>
#include <map>

namespace ew::content {
namespace {

constexpr int kCraftTapFinger = 41; // the other halves use 7-12, 21-22 and 31-34
constexpr float kCraftSettleSeconds = 3.f;
// Counted from the moment the last tap went down, not from when it was lifted.
constexpr double kCraftTapGap = 0.25;
constexpr float kCraftStepTimeout = 6.f;
constexpr float kBetweenSessions = 25.f;
constexpr int kMostPerOrder = 3;
// Compared with the names of the menu entries, so it has to match one exactly for the second pass
// of PlanOrders to find anything.
constexpr const char* kBasics = "Resources";

template <typename T>
T* Find(App& app) {
    return game::MonoSingleton<T>::Instance(app);
}

bool Shown(App& app, const std::string& objectName) { return app.Scenes().ActiveScene().FindObject(objectName) != nullptr; }

} // namespace

// The accepted count is noted on entry, so Craft reacts to an order taken since it began and not
// to an earlier one. Clearing m_CraftTapped gives the next order its own tap.
void BotCrafting::Go(Step step) {
    m_Step = step;
    m_InStep = 0.f;
    m_CraftTapped = false;
    m_AcceptedBefore = m_Accepted;
}

void BotCrafting::On_CraftAccepted(const std::shared_ptr<game::CraftData>&) { ++m_Accepted; }

void BotCrafting::ListenToCrafting(game::InventoryController& inventory) {
    // OpenInventory comes here on every frame it runs. A second listener on the same controller
    // would count each order twice; a new controller gets a listener of its own.
    if (m_ListeningTo.Get() == &inventory) return;
    m_ListeningTo = Ref<game::InventoryController>(inventory);
    inventory.CraftItem.AddListener(game::Callback<std::shared_ptr<game::CraftData>>(*this, &BotCrafting::On_CraftAccepted));
}

// Ends the session without touching the screen. An empty reason is the normal end and is not
// logged. The pause runs on the m_Playing clock: stopped at 40 seconds, it may try again from 65.
void BotCrafting::Stop(const std::string& why) {
    if (!why.empty()) GetLog().Info("[BotCrafting] - {}", why);
    LiftFinger();
    m_Orders.clear();
    m_Step = Step::Waiting;
    m_InStep = 0.f;
    m_NextTry = m_Playing + kBetweenSessions;
}

void BotCrafting::OnDisable() {
    // LiftFinger goes through the input service, which may already be gone when the component is
    // disabled.
    if (GetApp().Service<Input>()) LiftFinger();
}

bool BotCrafting::CanTap() const { return m_TapFrames < 0 && Time().Time() - m_LastTap > kCraftTapGap; }

// True means that the touch began. On false nothing has changed, so a step can simply call it
// again next frame.
bool BotCrafting::Tap(const std::string& objectName) {
    if (!CanTap()) return false;
    SceneObject* o = GetApp().Scenes().ActiveScene().FindObject(objectName);
    auto* node = o ? o->GetComponent<RectNode>() : nullptr;
    if (!node || !GetInput(GetApp()).BeginTouch(kCraftTapFinger, node->ScreenCenter())) return false;
    m_TapFrames = 0;
    m_LastTap = Time().Time();
    return true;
}

void BotCrafting::LiftFinger() {
    if (m_TapFrames >= 0) GetInput(GetApp()).EndTouch(kCraftTapFinger);
    m_TapFrames = -1;
}

std::vector<BotCrafting::Order> BotCrafting::PlanOrders() const {
    App& app = GetApp();
    const game::InventoryController* controller = Find<game::InventoryController>(app);
    const game::GUIController* gui = Find<game::GUIController>(app);
    const game::ItemContainer* inventory = gui ? gui->FindContainer("Inventory") : nullptr;
    if (!controller || !controller->Database() || !inventory) return {};
    // Filled on first asking, then lowered by each order. With 10 wood, a first order of 2 pieces
    // at 3 wood each leaves 4 for the second.
    std::map<std::string, int> left; // what earlier orders have not spoken for
    auto have = [&](const std::string& name) -> int& {
        auto it = left.find(name);
        if (it == left.end()) it = left.emplace(name, inventory->GetItemCount(name)).first;
        return it->second;
    };
    // Takes the first item in menu and database order that can be made at least once, and sets its
    // materials aside before returning it.
    auto firstAffordable = [&](bool basics) -> std::optional<Order> {
        for (const CraftingCategoryEntry& entry : CraftingCategoryEntries()) {
            if ((entry.name == kBasics) != basics) continue;
            for (const game::ItemCategory& category : controller->Database()->Categories()) {
                if (std::find(entry.itemCategories.begin(), entry.itemCategories.end(), category.Name()) ==
                    entry.itemCategories.end())
                    continue;
                for (const auto& item : category.Items()) {
                    if (!item->m_IsCraftable || !item->m_Recipe || item->m_Recipe->m_RequiredItems.empty()) continue;
                    // Recipes without ingredients were skipped above, so the loop below always
                    // brings this down to a real number.
                    int affordable = INT_MAX;
                    for (const game::RequiredItem& r : item->m_Recipe->m_RequiredItems)
                        affordable = std::min(affordable, have(r.m_Name) / r.m_Amount);
                    // With 10 wood and 4 stone, a recipe of 3 wood and 1 stone allows min(3, 4) =
                    // 3 pieces; a stack size of 1 cuts that to 1.
                    const int amount = std::min({affordable, item->m_StackSize, kMostPerOrder});
                    if (amount < 1) continue;
                    for (const game::RequiredItem& r : item->m_Recipe->m_RequiredItems) have(r.m_Name) -= r.m_Amount * amount;
                    return Order{entry.name, item, amount};
                }
            }
        }
        return std::nullopt;
    };
    // Something to use first, then some basic material.
    std::vector<Order> orders;
    for (bool basics : {false, true})
        if (auto order = firstAffordable(basics)) orders.push_back(*order);
    return orders;
}

// Called each frame while waiting. It also keeps the play clock and, when it returns true, has
// left at least one order in m_Orders.
bool BotCrafting::ReadyToStart(float dt) {
    App& app = GetApp();
    const game::PlayerEventHandler* player = game::GameStatics::Of(app).LocalPlayer.Get();
    const game::InventoryController* inventory = Find<game::InventoryController>(app);
    if (!player || player->Health.Get() <= 0.f || !inventory || !Find<game::CraftingGUI>(app) ||
        !Shown(app, ControlButtonObject("Inventory"))) {
        // Both go back together, because m_NextTry is a time on the m_Playing clock. A leftover
        // 425 would hold up a new life for 425 seconds.
        m_Playing = 0.f;
        m_NextTry = 0.f;
        return false;
    }
    // Counted before the checks below, so time spent waiting for the other parts counts toward the
    // pause.
    m_Playing += dt;
    // The builder needs the starting wood: crafting waits until it is done with it.
    if (const auto* building = GetComponent<BotBuilding>(); building && building->CurrentStep() != BotBuilding::Step::Done)
        return false;
    // One part at a time on the screen.
    if (ScreenHolder(GetObject(), this)) return false;
    // The look at the map and the pause screen comes a while into the game; the wandering bot has
    // the screen until then, and crafting waits for it.
    if (const auto* screens = GetComponent<BotScreens>(); screens && screens->CurrentStep() != BotScreens::Step::Done)
        return false;
    if (m_Playing < std::max(kCraftSettleSeconds, m_NextTry) || !inventory->IsClosed()) return false;
    m_Orders = PlanOrders();
    m_OrderIndex = 0;
    if (m_Orders.empty()) {
        // Without this pause the whole plan would be worked out again every frame while materials
        // are short.
        m_NextTry = m_Playing + kBetweenSessions;
        return false;
    }
    return true;
}

void BotCrafting::Update() {
    App& app = GetApp();
    const float dt = Time().DeltaTime();
    // A tap lasts two frames: down seen at the start of one, up at the start of the next.
    if (m_TapFrames >= 0 && ++m_TapFrames >= 2) LiftFinger();

    if (m_Step == Step::Waiting) {
        if (!ReadyToStart(dt)) return;
        for (const Order& order : m_Orders) GetLog().Info("[BotCrafting] - Crafting {} x{}", order.item->m_Name, order.amount);
        Go(Step::OpenInventory);
        return;
    }
    game::InventoryController* inventory = Find<game::InventoryController>(app);
    game::CraftingGUI* gui = Find<game::CraftingGUI>(app);
    if (!inventory || !gui || !game::GameStatics::Of(app).LocalPlayer.Get()) return Stop("the screen went away");
    // ReadyToStart advances this clock only while waiting, so it has to go on here during a
    // session.
    m_Playing += dt;
    m_InStep += dt;
    // A stuck step leads to Close, so that the screen is not left open. Close itself has nowhere
    // further to go and stops instead.
    if (m_InStep > kCraftStepTimeout) {
        if (m_Step == Step::Close) return Stop("could not close the crafting screen");
        GetLog().Info("[BotCrafting] - Step {} took too long", static_cast<int>(m_Step));
        return Go(Step::Close);
    }
    // Null once the index is past the last order; the steps that need an order then go to Close.
    const Order* order = m_OrderIndex < m_Orders.size() ? &m_Orders[m_OrderIndex] : nullptr;
    auto* inspector = Find<game::RecipeInspector>(app);
    switch (m_Step) {
    case Step::Waiting:
        return;
    case Step::OpenInventory:
        ListenToCrafting(*inventory);
        if (!inventory->IsClosed()) return Go(Step::OpenCrafting);
        if (m_InStep > 0.1f) Tap(ControlButtonObject("Inventory"));
        return;
    case Step::OpenCrafting:
        if (gui->IsActive()) return Go(order ? Step::Category : Step::Close);
        if (m_InStep > 0.3f) Tap("CraftButton");
        return;
    case Step::Category: {
        if (!order) return Go(Step::Close);
        const auto* menu = Find<game::CraftingMenu>(app);
        const game::CraftingCategory* selected = menu ? menu->SelectedCategory.Get().Get() : nullptr;
        // The selected category alone is not enough: the recipe's slot must be there too before
        // the next step can tap it.
        if (selected && selected->m_DisplayName == order->category && Shown(app, "Recipe Slot (" + order->item->m_Name + ")"))
            return Go(Step::Recipe);
        if (m_InStep > 0.2f) Tap(CraftingCategoryButtonName(order->category));
        return;
    }
    case Step::Recipe:
        if (!order || !inspector) return Go(Step::Close);
        if (inspector->InspectedSlot && inspector->InspectedItem() == order->item) return Go(Step::Amount);
        if (m_InStep > 0.2f) Tap("Recipe Slot (" + order->item->m_Name + ")");
        return;
    case Step::Amount:
        if (!order || !inspector) return Go(Step::Close);
        // Compared afresh each frame, with taps at least kCraftTapGap apart. From 1 to an order of
        // 3 takes two taps on plus; an amount that cannot be reached ends in the step timeout.
        if (inspector->DesiredAmount() == order->amount) return Go(Step::Craft);
        Tap(inspector->DesiredAmount() < order->amount ? kCraftPlusButtonName : kCraftMinusButtonName);
        return;
    case Step::Craft: {
        if (m_Accepted > m_AcceptedBefore) {
            ++m_Ordered;
            ++m_OrderIndex;
            return Go(m_OrderIndex < m_Orders.size() ? Step::Category : Step::Close);
        }
        // One tap per order: a second one would order it twice.
        if (!m_CraftTapped) {
            // Stays false if the touch did not begin, so the tap is tried again next frame.
            if (m_InStep > 0.2f) m_CraftTapped = Tap(kCraftStartButtonName);
        } else if (m_InStep > 2.f) {
            GetLog().Info("[BotCrafting] - The queue did not take {} x{}", order ? order->item->m_Name : "?",
                          order ? order->amount : 0);
            return Go(Step::Close);
        }
        return;
    }
    case Step::Close:
        if (!gui->IsActive() && inventory->IsClosed()) return Stop("");
        // The crafting window goes first, then the inventory behind it, each with its own button.
        if (m_InStep > 0.2f) Tap(gui->IsActive() ? kCraftingCloseButtonName : "CloseButton");
        return;
    }
}

// Must share its object with the builder and the screens part: ReadyToStart looks for them there
// and does not wait for one it cannot find.
BotCrafting& StartBotCrafting(Component& bot) { return bot.GetObject().AddComponent<BotCrafting>(); }

} // namespace ew::content
