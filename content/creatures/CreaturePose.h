#pragma once
// How a creature's model shows what its animation plays, on every copy: a bob in step while it
// walks or runs, the head down while it grazes, a lunge when it attacks, a flinch when hit, and
// on its side once dead. It moves only the model, never the creature.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew {
class Animator;
}

namespace ew::content {

class CreaturePose : public Component {
public:
    Ref<Animator> m_Animator;
    float m_StrideHz = 1.8f; // steps per second at a walk

protected:
    void LateUpdate() override;

private:
    // The animation's layers, looked up once.
    struct Layers {
        int walk = -1, run = -1, eat = -1, action = -1;
    };
    Layers m_Layers;
    bool m_HasLayers = false;
    float m_Phase = 0.f;
    float m_Fall = 0.f; // 0 standing .. 1 on its side
};

} // namespace ew::content
