#pragma once
// A short shake of the world camera (a piece set down, a heavy blow): the camera wobbles about
// its rest pose, dies away over the duration and comes back to rest exactly.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace ew {
class Camera;
}

namespace ew::game {

class CameraShake : public Component {
public:
    float m_Duration = 0.3f; // seconds
    float m_MaxAngle = 1.2f; // degrees of jitter at scale 1, at the start

    // Starts (or restarts) a shake of the world camera, stronger with the scale.
    void Shake(float scale);
    bool IsShaking() const { return static_cast<bool>(m_Camera); }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Rest();

    Ref<Camera> m_Camera; // while shaking
    Quaternion m_Rest{1.f, 0.f, 0.f, 0.f};
    float m_Scale = 0.f;
    float m_Elapsed = 0.f;
};

} // namespace ew::game
