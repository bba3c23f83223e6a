#pragma once
// Runs after the nearest target, screaming now and then; done once it stands at the target.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/player/SoundPlayer.h"
#include "game/world/ai/Action.h"

namespace ew::game {

class Chase : public ActionOf<Chase> {
public:
    static constexpr float kInitialScreamDistance = 3.5f;
    static constexpr float kTurnSpeed = 5.f;
    // Below this squared speed the creature is held up and turns to its target by itself.
    static constexpr float kStuckSqrSpeed = 0.01f;

    // ---- authored
    SoundPlayer m_InitialScreamAudio;
    SoundPlayer m_ScreamingAudio;
    Vector2 m_ScreamInterval{0.7f, 1.2f};

    std::string_view Name() const override { return "Chase"; }
    void OnStart(AIBrain& brain) override;
    bool CanActivate(AIBrain& brain) override;
    void Activate(AIBrain& brain) override;
    void OnUpdate(AIBrain& brain) override;
    bool StillValid(AIBrain& brain) override;
    bool IsDone(AIBrain& brain) override;
    void ResetValues() override;

    SceneObject* Target() const { return m_Target.Get(); }

private:
    Ref<SceneObject> m_Target;
    double m_NextScreamTime = 0.0;
};

} // namespace ew::game
