#include "engine/render/ParticleEffect.h"

#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace ew {

void ParticleEffect::SetDuration(float seconds) {
    if (!std::isnan(seconds)) m_Duration = std::max(0.f, seconds);
}

void ParticleEffect::Play() {
    if (!IsActiveAndEnabled()) return;
    m_Playing = true;
    m_StartTime = Component::Time().Time();
    ++m_PlayCount;
}

bool ParticleEffect::IsPlaying() const {
    if (!m_Playing || !IsActiveAndEnabled()) return false;
    // Frame times add up with rounding; a hair short of the duration counts as over.
    return m_Loop || Time() + 1e-5f < m_Duration;
}

float ParticleEffect::Time() const {
    return m_Playing || m_PlayCount > 0 ? static_cast<float>(Component::Time().Time() - m_StartTime) : 0.f;
}

void ParticleEffect::OnEnable() {
    if (m_PlayOnAwake) Play();
}

} // namespace ew
