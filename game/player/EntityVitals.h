#pragma once
// The vitals of a living thing: falls hurt it, and it flinches when it loses health.
#include "game/player/GenericVitals.h"

namespace ew {
class Animator;
}

namespace ew::game {

class EntityVitals : public GenericVitals {
public:
    static constexpr const char* kGetHitAmountParameter = "Get Hit Amount";
    static constexpr const char* kGetHitTrigger = "Get Hit";

    float m_MinFallSpeed = 4.f;  // m/s: slower landings do not hurt
    float m_MaxFallSpeed = 15.f; // m/s: landing this fast costs 100 points before defence and resistance
    Ref<Animator> m_Animator;    // or none
    float m_GetHitMax = 30.f;    // a loss this large flinches fully

    // Health lost by landing at this speed, before defence and resistance (0 below the least speed).
    float FallDamage(float landSpeed) const;

protected:
    void Awake() override;

private:
    void On_Land(const float& landSpeed);
    void OnChanged_Health();
};

} // namespace ew::game
