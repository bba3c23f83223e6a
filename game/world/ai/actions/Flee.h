#pragma once
// Runs away from the nearest target that comes too close, screaming now and then, until no
// target is left within the view radius.
#include "game/player/SoundPlayer.h"
#include "game/world/ai/Action.h"

namespace ew::game {

class Flee : public ActionOf<Flee> {
public:
    // ---- authored
    float m_MinFleeDistance = 3.f;
    SoundPlayer m_ScreamAudio;
    float m_ScreamInterval = 3.f;

    std::string_view Name() const override { return "Flee"; }
    void OnStart(AIBrain& brain) override;
    bool CanActivate(AIBrain& brain) override;
    void OnUpdate(AIBrain& brain) override;
    bool StillValid(AIBrain& brain) override;
    bool IsDone(AIBrain& brain) override;
    void OnDeactivation(AIBrain& brain) override;

    const Vector3& FleePosition() const { return m_FleePosition; }

private:
    Vector3 m_FleePosition{0.f};
    double m_LastTimeScreamed = -1e9;
};

} // namespace ew::game
