#include "game/player/CameraShake.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "game/core/GameController.h"

#include <cmath>

namespace ew::game {

namespace {
// Radians per second of the wobble about each axis.
constexpr float kPitchRate = 71.f;
constexpr float kYawRate = 53.f;
} // namespace

void CameraShake::Shake(float scale) {
    if (!(scale > 0.f) || !(m_Duration > 0.f)) return;
    Camera* camera = GameController::WorldCamera(GetApp());
    if (!camera) return;
    if (m_Camera && m_Camera.Get() != camera) Rest();
    // A shake on top of a shake keeps the first one's rest.
    if (!m_Camera) m_Rest = camera->GetTransform().LocalRotation();
    m_Camera = Ref<Camera>(*camera);
    m_Scale = scale;
    m_Elapsed = 0.f;
}

void CameraShake::Update() {
    Camera* camera = m_Camera.Get();
    if (!camera) return;
    m_Elapsed += Time().DeltaTime();
    if (m_Elapsed >= m_Duration) {
        Rest();
        return;
    }
    // A wobble of two unrelated rates, dying away; no draw on the device's random numbers.
    const float angle = m_MaxAngle * m_Scale * (1.f - m_Elapsed / m_Duration);
    camera->GetTransform().SetLocalRotation(
        m_Rest * Euler(angle * std::sin(m_Elapsed * kPitchRate), angle * std::sin(m_Elapsed * kYawRate + 1.f), 0.f));
}

void CameraShake::OnDisable() { Rest(); }

void CameraShake::Rest() {
    if (Camera* camera = m_Camera.Get()) camera->GetTransform().SetLocalRotation(m_Rest);
    m_Camera.Reset();
}

} // namespace ew::game
