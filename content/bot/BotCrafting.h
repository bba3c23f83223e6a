#pragma once
// The bot's crafter: once the builder is done, and again now and then, it crafts what its
// materials allow. It opens the inventory, taps Craft, and for each order taps the menu category,
// the recipe, plus until the amount is right and CRAFT; then it closes the screen and lets the
// queue work. It plays only through the on-screen controls, like the other halves of the bot.
#include "content/bot/BotPart.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ew::game {
class InventoryController;
struct CraftData;
struct ItemData;
} // namespace ew::game

namespace ew::content {

class BotCrafting final : public BotPart {
public:
    enum class Step : int {
        Waiting,       // for a settled player, a finished builder and something it can craft
        OpenInventory, // tap the inventory button
        OpenCrafting,  // tap Craft
        Category,      // tap the order's menu category
        Recipe,        // tap the order's recipe
        Amount,        // tap plus up to the order's amount
        Craft,         // tap CRAFT
        Close,         // tap the screen's close button
    };

    struct Order {
        std::string category; // the menu category showing the recipe
        std::shared_ptr<const game::ItemData> item;
        int amount = 0;
    };

    // Busy: the other halves keep their fingers off the screen.
    bool Busy() const { return m_Step != Step::Waiting; }
    bool HasScreen() const override { return Busy(); }
    // It plays in the inventory's crafting window.
    bool WorksControls() const override { return false; }
    Step CurrentStep() const { return m_Step; }
    // Orders the queue took.
    int Ordered() const { return m_Ordered; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Go(Step step);
    void Stop(const std::string& why);
    bool ReadyToStart(float dt);
    // What to craft now, from what the inventory holds: at most two orders.
    std::vector<Order> PlanOrders() const;
    bool CanTap() const;
    bool Tap(const std::string& objectName);
    void LiftFinger();
    void ListenToCrafting(game::InventoryController& inventory);
    void On_CraftAccepted(const std::shared_ptr<game::CraftData>& order);

    Step m_Step = Step::Waiting;
    float m_InStep = 0.f;
    float m_Playing = 0.f;   // seconds the device has had a player on screen
    float m_NextTry = 0.f;   // seconds of play before the next session
    std::vector<Order> m_Orders;
    size_t m_OrderIndex = 0;
    int m_Accepted = 0;       // orders the queue took, heard from the inventory controller
    int m_AcceptedBefore = 0;
    int m_Ordered = 0;
    bool m_CraftTapped = false;
    int m_TapFrames = -1;    // frames the finger has been down; -1 when up
    double m_LastTap = -1.0;
    Ref<game::InventoryController> m_ListeningTo;
};

// Put beside the wandering bot, on its object.
BotCrafting& StartBotCrafting(Component& bot);

} // namespace ew::content
