#pragma once
// The bot at a campfire: a while after the builder has built its shelter it places a campfire from its hotbar, walks up
// to it, opens it with the Use button, drags sticks into the fuel place and wood into the input,
// closes the inventory and steps back to watch it burn for a while. It plays through the on-screen controls
// alone; only its kit (the campfire and the sticks) is put in its pockets when it starts.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <optional>
#include <string>

namespace ew::game {
class SmeltingStation;
}

namespace ew::content {

class BotStations final : public Component {
public:
    enum class Step : int { Waiting, Equip, Aim, Place, Placed, Approach, Open, Fuel, Input, Close, StepBack, Watch, Done };

    bool Busy() const { return m_Step != Step::Waiting && m_Step != Step::Done; }
    Step CurrentStep() const { return m_Step; }
    // Campfires it lit.
    int Lit() const { return m_Lit; }
    const std::string& GaveUp() const { return m_GaveUp; }

protected:
    void Update() override;

private:
    void Go(Step step);
    void Stop(std::string why);
    bool CanTap() const;
    bool Tap(Vector2 at);
    bool TapObject(const std::string& objectName);
    bool TapHotbarItem(const std::string& item);
    // Drags an item from the first inventory slot holding it onto the first slot of a container;
    // true once the drag has ended.
    bool DragItemTo(const std::string& item, const std::string& container);
    void Look(Vector2 pixels);
    bool LookToPitch(float target);
    void Stick(Vector2 direction);
    void LiftFingers();
    float CameraPitch() const;
    std::optional<Vector2> CenterOf(const std::string& objectName) const;
    game::SmeltingStation* NearestCampfire() const;

    Step m_Step = Step::Waiting;
    float m_InStep = 0.f;
    float m_Settled = 0.f;
    bool m_KitGiven = false;
    int m_TallyBefore = 0;
    int m_Lit = 0;
    float m_GreenFor = 0.f;
    float m_RedFor = 0.f;
    int m_TapFrames = -1;
    double m_LastTap = -1.0;
    bool m_LookDown = false;
    Vector2 m_LookAt{0.f};
    bool m_StickDown = false;
    int m_DragFrame = -1; // frames into a drag; -1 when none
    Vector2 m_DragFrom{0.f};
    Vector2 m_DragTo{0.f};
    Ref<game::SmeltingStation> m_Station;
    std::string m_GaveUp;
};

// Put beside the wandering bot, on its object.
BotStations& StartBotStations(Component& bot);

} // namespace ew::content
