/*
 * Finds or creates the app's one settings object and screens the numbers its setters store,
 * dropping or clamping bad ones.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ew {

RenderSettings& RenderSettings::Of(App& app) {
    if (auto* s = app.Service<RenderSettings>()) return *s;
    return app.SetService(std::make_unique<RenderSettings>(app));
}

bool RenderSettings::SetFogMode(int mode) {
    if (mode < 1 || mode > 3) {
        m_App.GetLog().Warning("[RenderSettings] - {} is not a fog mode.", mode);
        return false;
    }
    m_FogMode = static_cast<FogMode>(mode);
    return true;
}

void RenderSettings::SetFogDensity(float density) {
    // The NaN test has to come first: std::max(0.f, NaN) gives 0, which would silently replace the
    // density.
    if (!std::isnan(density)) m_FogDensity = std::max(0.f, density);
}

void RenderSettings::SetFogDistances(float start, float end) {
    if (std::isnan(start) || std::isnan(end)) return;
    m_FogStart = start;
    // An end nearer than the start is raised to it, so (50, 20) stores 50 and 50.
    m_FogEnd = std::max(start, end);
}

void RenderSettings::SetAmbientIntensity(float intensity) {
    if (!std::isnan(intensity)) m_AmbientIntensity = std::max(0.f, intensity);
}

void RenderSettings::SetTextureLevelsSkipped(int levels) {
    m_TextureLevelsSkipped = std::clamp(levels, 0, kMaxTextureLevelsSkipped);
}

} // namespace ew
