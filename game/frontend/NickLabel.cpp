#include "game/frontend/NickLabel.h"

#include "engine/core/Core.h"
#include "engine/render/Camera.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace ew::game {

bool NickLabel::Visible(const Vector3& eye, const Vector3& forward, const Vector3& target) const {
    const Vector3 d = target - eye;
    const float distance = glm::length(d);
    if (!(distance <= hideDistance)) return false;
    const float forwardLength = glm::length(forward);
    // On top of the camera there is no direction to be off by.
    if (distance < 1e-6f || forwardLength < 1e-6f) return true;
    const float cosine = std::clamp(glm::dot(forward, d) / (forwardLength * distance), -1.f, 1.f);
    const float degrees = std::acos(cosine) * 57.29577951f;
    return degrees <= maxViewAngle;
}

// After the cameras have moved this frame, so the label faces where the viewer is now.
void NickLabel::LateUpdate() {
    Camera* camera = uiCamera.Get();
    if (!camera) {
        uiCamera = Ref<Camera>(Camera::Main(GetScene()));
        return;
    }
    SceneObject* body = character.Get();
    SceneObject* label = nickLabel.Get();
    if (!body || !label) return;
    const Transform& eye = camera->GetTransform();
    const bool shown = Visible(eye.Position(), eye.Forward(), body->GetTransform().Position());
    if (shown) label->GetTransform().SetRotation(eye.Rotation());
    if (label->ActiveSelf() != shown) label->SetActive(shown);
}

} // namespace ew::game
