#pragma once
// Eats where it stands for a while; then the creature is fed.
#include "game/world/ai/Action.h"

namespace ew::game {

class Eat : public ActionOf<Eat> {
public:
    // ---- authored
    float m_EatTime = 5.f;

    std::string_view Name() const override { return "Eat"; }
    void OnStart(AIBrain& brain) override;
    void Activate(AIBrain& brain) override;
    void OnUpdate(AIBrain& brain) override;
    bool IsDone(AIBrain& brain) override;
    void OnDeactivation(AIBrain& brain) override;
    void ResetValues() override;

private:
    bool m_IsDoneEating = false;
    double m_EatStartTime = 0.0;
};

} // namespace ew::game
