#pragma once
// Fades a day and a night sound loop with the time of day the game controller publishes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Curve.h"

namespace ew {
class AudioSource;
} // namespace ew

namespace ew::game {

class AmbienceController : public Component {
public:
    // Set where the scene is authored; a missing source is left alone.
    Ref<AudioSource> m_DaySource;
    Ref<AudioSource> m_NightSource;
    // Volume over the normalized time, before the factor.
    Curve m_DayVolCurve;
    Curve m_NightVolCurve;
    float m_DayVolFactor = 0.7f;
    float m_NightVolFactor = 0.7f;

protected:
    void Update() override;
};

} // namespace ew::game
