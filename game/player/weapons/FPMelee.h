#pragma once
// Melee weapons and tools in first person. An attack starts a swing, whose animation sends Woosh
// as it cuts the air and Hit as it lands; the hit lands on what the crosshair's interaction ray
// touches then, whatever the reach said when the swing began.
#include "game/player/SoundPlayer.h"
#include "game/player/weapons/FPObject.h"
#include "game/player/weapons/ToolHitTarget.h"

#include <vector>

namespace ew::game {

class WeaponManager;

// Sends the swing animation's events as messages; on the object with the first-person animator.
class FPMeleeEventHandler : public Component {
public:
    static constexpr const char* kHitEvent = "Hit";
    static constexpr const char* kWooshEvent = "Woosh";

    Message<> Hit;
    Message<> Woosh;

protected:
    void Awake() override;
};

class FPMelee : public FPWeaponBase {
public:
    Ref<FPMeleeEventHandler> m_EventHandler; // on this object when not set
    float m_MaxReach = 0.5f;
    float m_TimeBetweenAttacks = 0.85f;
    float m_DamagePerHit = 15.f;
    float m_ImpactForce = 15.f;
    SoundPlayer m_AttackAudio;
    SoundType m_SoundType = SoundType::Hit;
    Ref<WeaponManager> m_WeaponManager; // found among the parents when not set
    // True when the swing will land (something within reach under the crosshair).
    Message<bool> m_MeleeAttack;
    Message<> m_Miss;
    Message<> m_Hit;

    // The aim ray reaches as far as the weapon does.
    void On_Draw(std::shared_ptr<SavableItem> item) override;
    bool TryAttackOnce(Camera& camera) override;
    bool TryAttackContinuously(Camera& camera) override;
    double NextUseTime() const { return m_NextUseTime; }

    // The swing lands: sound and effect of the surface, damage to what has a hit box, wear.
    virtual void On_Hit();
    void On_Woosh();

protected:
    void Awake() override;
    WeaponManager* Manager() const;

private:
    double m_NextUseTime = 0.0;
};

class FPTool : public FPMelee {
public:
    std::vector<ToolPurpose> m_ToolPurposes;
    float m_Efficiency = 0.5f;

    // After the melee hit, an object the tool can work takes the tool's hit.
    void On_Hit() override;
};

} // namespace ew::game
