/*
 * Keeps a light's numbers in range, testing for NaN first because std::clamp would pass it on and
 * std::max would make it 0.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <cmath>

namespace ew {

void Light::SetIntensity(float intensity) {
    if (!std::isnan(intensity)) m_Intensity = std::max(0.f, intensity);
}
void Light::SetRange(float range) {
    if (!std::isnan(range)) m_Range = std::max(0.f, range);
}
void Light::SetSpotAngle(float degrees) {
    if (!std::isnan(degrees)) m_SpotAngle = std::clamp(degrees, 1.f, 179.f);
}

} // namespace ew
