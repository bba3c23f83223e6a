#pragma once
// Casts the crosshair rays from the world camera every frame, publishes what is hit and drives the
// hover and interaction operations of interactable objects.
#include "engine/render/Camera.h"
#include "game/core/PlayerBehaviour.h"

namespace ew::game {

class RaycastManager : public PlayerBehaviour {
public:
    void SetWorldCamera(Camera* camera) { m_WorldCamera = Ref<Camera>(camera); }
    Camera* WorldCamera() const { return m_WorldCamera.Get(); }

protected:
    Ref<Camera> m_WorldCamera;
};

} // namespace ew::game
