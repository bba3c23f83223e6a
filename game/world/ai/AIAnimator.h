#pragma once
// A creature's flinch: every hit it takes weighs its hurt layer by the damage and fires "Get Hit".
#include "engine/core/Object.h"
#include "game/core/HealthEventData.h"
#include "game/world/ai/AIBehaviour.h"

namespace ew {
class Animator;
}

namespace ew::game {

class AIAnimator : public AIBehaviour {
public:
    static constexpr int kHurtLayer = 1;
    static constexpr const char* kGetHitTrigger = "Get Hit";

    Ref<Animator> m_Animator; // none takes the first one on the creature

protected:
    void Awake() override;

private:
    void On_ChangeHealth(const HealthEventData& data);
};

} // namespace ew::game
