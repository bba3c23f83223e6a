/*
 * Each frame sets both volumes to curve value times factor, so 0.5 on the curve with a factor of
 * 0.7 plays at 0.35.
 */
#include "game/world/AmbienceController.h"

#include "engine/audio/AudioSource.h"
#include "game/core/GameStatics.h"

namespace ew::game {

void AmbienceController::Update() {
    const float t = GameStatics::Of(GetApp()).NormalizedTime;
    if (AudioSource* day = m_DaySource.Get()) day->SetVolume(m_DayVolCurve.Evaluate(t) * m_DayVolFactor);
    if (AudioSource* night = m_NightSource.Get()) night->SetVolume(m_NightVolCurve.Evaluate(t) * m_NightVolFactor);
}

} // namespace ew::game
