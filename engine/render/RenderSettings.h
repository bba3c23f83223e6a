#pragma once
// The device's scene-wide look and quality: fog, ambient light, the sky material and its blend,
// texture detail and the target frame rate. The game's day and night cycle and settings screen
// write it; the desktop client reads it every frame.
#include "engine/core/App.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace ew {

// Numbered as authored data stores them.
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings : public AppService {
public:
    static constexpr int kMaxTextureLevelsSkipped = 4;

    explicit RenderSettings(App& app) : m_App(app) {}
    // The device's settings, added on first use.
    static RenderSettings& Of(App& app);

    bool Fog() const { return m_Fog; }
    void SetFog(bool on) { m_Fog = on; }
    FogMode GetFogMode() const { return m_FogMode; }
    void SetFogMode(FogMode mode) { m_FogMode = mode; }
    // From authored data: 1, 2 or 3; anything else is logged and ignored (false).
    bool SetFogMode(int mode);
    float FogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density); // at least 0; NaN ignored
    const Color& FogColor() const { return m_FogColor; }
    void SetFogColor(const Color& color) { m_FogColor = color; }
    // Linear fog only.
    float FogStartDistance() const { return m_FogStart; }
    float FogEndDistance() const { return m_FogEnd; }
    void SetFogDistances(float start, float end);

    const Color& AmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const Color& color) { m_AmbientLight = color; }
    float AmbientIntensity() const { return m_AmbientIntensity; }
    void SetAmbientIntensity(float intensity); // at least 0; NaN ignored

    // The sky material; its float "_Blend" mixes the day and night skies.
    const MaterialPtr& Skybox() const { return m_Skybox; }
    void SetSkybox(MaterialPtr skybox) { m_Skybox = std::move(skybox); }
    // The sky material's "_Blend", 0 without a sky.
    float SkyBlend() const { return m_Skybox ? m_Skybox->GetFloat("_Blend") : 0.f; }

    // Texture detail levels dropped from full resolution, 0..4 (clamped).
    int TextureLevelsSkipped() const { return m_TextureLevelsSkipped; }
    void SetTextureLevelsSkipped(int levels);
    // Frames per second the device aims for; 0 or less leaves it to the platform (the default, -1).
    int TargetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps <= 0 ? -1 : fps; }

private:
    App& m_App;
    bool m_Fog = false;
    FogMode m_FogMode = FogMode::ExponentialSquared;
    float m_FogDensity = 0.01f;
    Color m_FogColor{0.5f, 0.5f, 0.5f, 1.f};
    float m_FogStart = 0.f;
    float m_FogEnd = 300.f;
    Color m_AmbientLight{0.2f, 0.2f, 0.2f, 1.f};
    float m_AmbientIntensity = 1.f;
    MaterialPtr m_Skybox;
    int m_TextureLevelsSkipped = 0;
    int m_TargetFrameRate = -1;
};

} // namespace ew
