#pragma once
// The floating name over another player's character: shown only within hideDistance of the camera
// and within maxViewAngle of where it looks, and then turned to face the viewer.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace ew {
class Camera;
class SceneObject;
} // namespace ew

namespace ew::game {

class NickLabel : public Component {
public:
    // ---- authored on the character
    Ref<Camera> uiCamera;
    // The character's object; the label follows where it is.
    Ref<SceneObject> character;
    // The label's object (not this component's: a hidden label is switched off).
    Ref<SceneObject> nickLabel;
    float hideDistance = 15.f;
    float maxViewAngle = 90.f;

    // Whether a label at `target` shows to a camera at `eye` looking along `forward`.
    bool Visible(const Vector3& eye, const Vector3& forward, const Vector3& target) const;

protected:
    void LateUpdate() override;
};

} // namespace ew::game
