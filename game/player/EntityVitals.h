#pragma once
// The vitals of a living thing: falls hurt it, and it flinches and cries out when it loses health.
#include "game/player/GenericVitals.h"
#include "game/player/SoundPlayer.h"

#include <limits>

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
    SoundPlayer m_HurtAudio;     // on every copy, at most once per m_TimeBetweenScreams
    float m_TimeBetweenScreams = 1.f;
    SoundPlayer m_FallDamageAudio; // a landing that hurts
    Ref<Animator> m_Animator;    // or none
    float m_GetHitMax = 30.f;    // a loss this large flinches fully
    double m_NextTimeCanScream = -std::numeric_limits<double>::infinity(); // the first hurt always cries out

    // Health lost by landing at this speed, before defence and resistance (0 below the least speed).
    float FallDamage(float landSpeed) const;

protected:
    void Awake() override;

private:
    void On_Land(const float& landSpeed);
    void OnChanged_Health();
};

} // namespace ew::game
