#pragma once
// A light source as data for the renderer: kind, colour, intensity and reach. A light is on
// while its component is active and enabled.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace ew {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    Light() = default;
    explicit Light(LightType type) : m_Type(type) {}

    LightType Type() const { return m_Type; }
    void SetType(LightType type) { m_Type = type; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    float Intensity() const { return m_Intensity; }
    void SetIntensity(float intensity); // at least 0; NaN is ignored
    // Point and spot lights only.
    float Range() const { return m_Range; }
    void SetRange(float range);         // at least 0
    float SpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees);   // 1..179
    bool IsOn() const { return IsActiveAndEnabled(); }

private:
    LightType m_Type = LightType::Point;
    Color m_Color = Color::white;
    float m_Intensity = 1.f;
    float m_Range = 10.f;
    float m_SpotAngle = 30.f;
};

} // namespace ew
