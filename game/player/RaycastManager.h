#pragma once
// Casts the crosshair rays from the world camera every frame, publishes what is hit and drives the
// hover and interaction operations of interactable objects.
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "game/core/PlayerBehaviour.h"

namespace ew::game {

class RaycastManager : public PlayerBehaviour {
public:
    void SetWorldCamera(Camera* camera) { m_WorldCamera = Ref<Camera>(camera); }
    Camera* WorldCamera() const { return m_WorldCamera.Get(); }

    float m_RayLength = 1.5f;
    // 0 or less switches the aim ray off.
    float m_AimRayLength = 1.5f;
    // Below this hit distance the player is close to an object.
    float m_TooCloseThreeshold = 1.f;
    LayerMask m_LayerMask = kAllLayers;
    LayerMask m_AimLayerMask = kAllLayers;

    void SetAimRayLength(float length) { m_AimRayLength = length; }

    // The tryer of the hub's InteractOnce: uses the interactable under the crosshair. Always succeeds.
    bool Try_InteractOnce();

protected:
    void Start() override;
    void Update() override;

    Ref<Camera> m_WorldCamera;

private:
    void OnStart_Sleep();
};

} // namespace ew::game
