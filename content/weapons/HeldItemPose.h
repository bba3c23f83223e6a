#pragma once
// Moves a held item's model by the state its first-person animator is in: it rises when drawn,
// sinks when holstered, arcs through a swing, kicks back on a shot and comes to the centre while
// aimed. The states have no authored motion of their own; this is it.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace ew {
class Animator;
}
namespace ew::game {
class FPObject;
}

namespace ew::content {

class HeldItemPose : public Component {
public:
    // Triggers and states of the first-person animators.
    static constexpr const char* kDraw = "Draw";
    static constexpr const char* kHolster = "Holster";
    static constexpr const char* kSwingHit = "Swing Hit";
    static constexpr const char* kSwingMiss = "Swing Miss";
    static constexpr const char* kFire = "Fire";

    Ref<game::FPObject> m_Object;
    Ref<Animator> m_Animator;
    Ref<SceneObject> m_Model;
    Vector3 m_RestPosition{0.f};
    Vector3 m_AimPosition{0.f};
    Vector3 m_RestAngles{0.f}; // Euler angles of the model at rest
    Vector3 m_AimAngles{0.f};

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Trigger(const char* name);
    float m_Aimed = 0.f; // eased 0..1
};

} // namespace ew::content
