#pragma once
// The bot at a storage box: once the campfire is done it places a box from its hotbar, walks up to
// it, opens it with the Use button, drags one stack from its inventory into the box, drags it back
// out again and closes the inventory. It plays through the on-screen controls alone; only its kit
// (the box) is put in its pockets when it starts.
#include "content/bot/BotHands.h"
#include "content/bot/BotPart.h"
#include "engine/core/Object.h"

#include <string>

namespace ew::game {
class LootObject;
class Slot;
} // namespace ew::game

namespace ew::content {

enum class BotStorageStep : int { Waiting, Equip, Aim, Place, Placed, Approach, Open, PutIn, Look, TakeOut, Close, Done };

class BotStorage final : public BotSteps<BotStorageStep> {
public:
    static constexpr const char* kBox = "Storage Box";
    // Seconds after the campfire before it fetches the box.
    static constexpr float kStartAfter = 5.f;

    BotStorage();

    // Boxes it opened, put a stack into and took it out of again.
    int Stored() const { return m_Stored; }

protected:
    void Update() override;
    void OnDisable() override;
    void OnGo(Step step) override;
    void OnStop() override;

private:
    game::LootObject* NearestBox() const;
    // The inventory's slots that hold an item, and the first empty one.
    game::Slot* FirstInventorySlot(bool filled) const;
    game::Slot* FirstLootSlot() const;
    // Gives up once the box's screen is closed again: an open screen would keep the others off.
    void CloseAndStop(std::string why);

    BotHands m_Hands;
    float m_Settled = 0.f;
    bool m_KitGiven = false;
    int m_TallyBefore = 0;
    std::string m_Why;     // why it gives up, once the screen is closed
    std::string m_Carried; // the name of the stack it puts in
    int m_CarriedCount = 0;
    Ref<game::LootObject> m_Box;
    int m_Stored = 0;
};

// Put beside the wandering bot, on its object.
BotStorage& StartBotStorage(Component& bot);

} // namespace ew::content
