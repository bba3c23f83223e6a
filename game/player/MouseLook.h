#pragma once
// First-person look: the look area's drag turns the camera pivot (pitch, roll) and the body (yaw).
#include "engine/math/MathTypes.h"
#include "game/core/PlayerBehaviour.h"

namespace ew::game {

class MouseLook : public PlayerBehaviour {
public:
    Ref<SceneObject> m_LookRoot;   // camera pivot: pitch and roll
    Ref<SceneObject> m_PlayerRoot; // body: yaw

    // x = pitch (positive looks down), y = yaw, degrees.
    Vector2 LookAngles() const { return m_LookAngles; }
    void SetLookAngles(const Vector2& angles) { m_LookAngles = angles; }

protected:
    Vector2 m_LookAngles{0.f};
};

} // namespace ew::game
