#pragma once
// First-person look: the look area's drag turns the camera pivot (pitch, roll) and the body (yaw),
// smoothed over the last few samples, with the pitch clamped and a small roll into turns.
#include "engine/math/MathTypes.h"
#include "game/core/PlayerBehaviour.h"

#include <vector>

namespace ew::game {

class MouseLook : public PlayerBehaviour {
public:
    Ref<SceneObject> m_LookRoot;   // camera pivot: pitch and roll; required
    Ref<SceneObject> m_PlayerRoot; // body: yaw

    bool m_Invert = false;
    float m_Sensitivity = 5.f;
    int m_SmoothSteps = 10;       // samples averaged, 1..20 on use
    float m_SmoothWeight = 0.4f;  // decay of older samples, 0..1 on use
    float m_RollAngle = 10.f;     // degrees of roll per unit of horizontal look input
    float m_RollSpeed = 3.f;
    Vector2 m_DefaultLookLimits{-60.f, 90.f}; // pitch, minimum then maximum

    // x = pitch (positive looks down), y = yaw, degrees.
    Vector2 LookAngles() const { return m_LookAngles; }
    void SetLookAngles(const Vector2& angles) { m_LookAngles = angles; }

    float CurrentRollAngle() const { return m_CurrentRollAngle; }
    Vector2 CurrentMouseLook() const { return m_CurrentMouseLook; }
    bool InventoryIsOpen() const { return m_InventoryIsOpen; }
    // Look locked because the inventory is open.
    bool lockState = false;
    float sensitivity = 1.f;

protected:
    void Start() override;
    void Update() override;

    Vector2 m_LookAngles{0.f};

private:
    void OnChanged_InventoryState();
    void LookAround();
    void Sample();
    void Smooth();
    static float ClampAngle(float angle, float min, float max);

    float m_CurrentRollAngle = 0.f;
    bool m_InventoryIsOpen = false;
    long long m_LastLookFrame = -1;
    Vector2 m_CurrentMouseLook{0.f};
    Vector2 m_SmoothMove{0.f};
    std::vector<Vector2> m_SmoothBuffer; // oldest first
};

} // namespace ew::game
