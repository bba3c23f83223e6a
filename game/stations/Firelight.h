#pragma once
// The flickering light of a fire: fades on and off with the fire, and flickers while on.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew {
class Light;
}

namespace ew::game {

class Firelight : public Component {
public:
    Ref<Light> m_Light;
    float m_Intensity = 1.6f;   // while burning, before the flicker
    float m_FadeSpeed = 2.f;    // intensity units per second
    float m_Flicker = 0.25f;    // share of the intensity the flicker takes away at most

    // Fades the light on or off.
    void Toggle(bool on);
    bool IsOn() const { return m_On; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool m_On = false;
    float m_Level = 0.f; // 0 off .. 1 fully on
};

} // namespace ew::game
