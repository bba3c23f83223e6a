#pragma once
// The fallback: walks from point to point, waits a while at each, and goes to look where it was hurt
// from or where it heard a gun.
#include "engine/core/Object.h"
#include "game/core/Callback.h"
#include "game/core/HealthEventData.h"
#include "game/player/SoundPlayer.h"
#include "game/world/ai/actions/PointBased.h"

#include <optional>

namespace ew::game {

class AIBrain;

class Patrol : public ActionOf<Patrol, PointBased> {
public:
    // ---- authored
    Vector2 m_WaitTime{8.f, 15.f}; // seconds at a point
    SoundPlayer m_Audio;           // ambience, now and then
    float m_AudioPlayInterval = 1.f;

    std::string_view Name() const override { return "Patrol"; }
    void OnStart(AIBrain& brain) override;
    void Activate(AIBrain& brain) override;
    void OnUpdate(AIBrain& brain) override;
    bool IsDone(AIBrain& brain) override;
    void OnDeactivation(AIBrain& brain) override;

    // Where it goes to look, if anywhere.
    const std::optional<Vector3>& SuspectedTarget() const { return m_SuspectedTarget; }
    bool IsWaiting() const { return m_Waiting; }
    bool IsListening() const { return static_cast<bool>(m_HealthListener); }

private:
    void StopListening();
    void On_ChangeHealth(const HealthEventData& data);
    void OnChanged_LastGunshot();

    double m_NextMoveTime = 0.0;
    bool m_Waiting = false;
    // A new patrol goes nowhere in particular.
    std::optional<Vector3> m_SuspectedTarget;
    Ref<AIBrain> m_Brain;
    double m_LastAudioPlayTime = -1e9;
    Callback<HealthEventData> m_HealthListener;
    Callback<> m_GunshotListener;
};

} // namespace ew::game
