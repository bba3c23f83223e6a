#pragma once
// The bot at a campfire: a while after the builder has built its shelter it places a campfire from its hotbar, walks up
// to it, opens it with the Use button, drags sticks into the fuel place and wood into the input,
// closes the inventory and steps back to watch it burn for a while. It plays through the on-screen controls
// alone; only its kit (the campfire and the sticks) is put in its pockets when it starts.
#include "content/bot/BotHands.h"
#include "content/bot/BotPart.h"
#include "engine/core/Object.h"

namespace ew::game {
class SmeltingStation;
}

namespace ew::content {

enum class BotStationsStep : int { Waiting, Equip, Aim, Place, Placed, Approach, Open, Fuel, Input, Close, StepBack, Watch, Done };

class BotStations final : public BotSteps<BotStationsStep> {
public:
    BotStations();

    // Campfires it lit.
    int Lit() const { return m_Lit; }

protected:
    void Update() override;
    void OnGo(Step step) override;
    void OnStop() override;

private:
    game::SmeltingStation* NearestCampfire() const;

    BotHands m_Hands;
    float m_Settled = 0.f;
    bool m_KitGiven = false;
    int m_TallyBefore = 0;
    int m_Lit = 0;
    Ref<game::SmeltingStation> m_Station;
};

// Put beside the wandering bot, on its object.
BotStations& StartBotStations(Component& bot);

} // namespace ew::content
