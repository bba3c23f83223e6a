#pragma once
// The player's vitals: health with the worn armour's defence, stamina spent by running and
// jumping, and thirst and hunger that run down and starve the player once empty.
#include "game/core/Value.h"
#include "game/player/EntityVitals.h"

#include <limits>

namespace ew::game {

class PlayerEventHandler;

// A stat that runs down on its own and hurts once it is empty.
struct StatDepleter {
    float m_DepletionRate = 1.f; // points per second
    float m_Damage = 3.f;        // health points
    float m_DamagePeriod = 3.f;  // seconds between two hurts while empty
    double m_LastDamageTime = 0.0;
};

class PlayerVitals : public EntityVitals {
public:
    static constexpr float kStatMax = 100.f;

    float m_StaminaDepletionRate = 30.f; // per second of running
    StatRegenData m_StaminaRegeneration;
    SoundPlayer m_BreathingHeavyAudio; // out of breath: heard by this player alone
    float m_BreathingHeavyDuration = 11.f; // seconds between two heavy breaths
    float m_JumpStaminaTake = 15.f;
    StatDepleter m_ThirstDepletion;
    StatDepleter m_HungerDepletion;
    double m_LastHeavyBreathTime = -std::numeric_limits<double>::infinity();

    // Sets the health directly (clamped to 0..maximum), without telling anyone: a copy learning
    // its owner's health. False, and nothing changes, for a health that is not a number.
    bool ChangeHealth(float health);
    // Stamina plus delta, kept in 0..100, with listeners.
    void ModifyStamina(float delta);

protected:
    void Awake() override;
    void Step(float deltaTime) override;
    bool Try_ChangeHealth(HealthEventData& data) override;

private:
    PlayerEventHandler* Hub() const;
    bool TryStart_Run();
    void On_JumpStart();
    void BreatheHeavily(float stamina);
    void Deplete(Value<float>& stat, StatDepleter& depleter, float deltaTime);

    mutable Ref<PlayerEventHandler> m_Player; // the entity's hub as a player's, found once
};

} // namespace ew::game
