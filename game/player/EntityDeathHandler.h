#pragma once
// What happens when a creature's health reaches 0: it goes limp or plays its death, the parts a
// dead creature does without are switched off, and after a while it is removed: for everybody by
// the copy that owns it, or by each copy for a creature that is not networked.
#include "engine/core/Routine.h"
#include "game/core/EntityBehaviour.h"
#include "game/player/SoundPlayer.h"

#include <vector>

namespace ew {
class Animator;
class AudioSource;
class Collider;
class SceneObject;
} // namespace ew

namespace ew::game {

class Ragdoll;

class EntityDeathHandler : public EntityBehaviour {
public:
    static constexpr const char* kDieTrigger = "Die";

    Ref<AudioSource> m_AudioSource;
    SoundPlayer m_DeathAudio; // on every copy
    std::vector<Ref<SceneObject>> m_ObjectsToDisable;
    std::vector<Ref<Component>> m_BehavioursToDisable;
    std::vector<Ref<Collider>> m_CollidersToDisable;
    bool m_EnableRagdoll = false;
    Ref<Ragdoll> m_Ragdoll;
    bool m_EnableDeathAnim = false;
    Ref<Animator> m_Animator;
    float m_DestroyTimer = 30.f; // seconds the body stays

protected:
    void Awake() override;

private:
    void OnChanged_Health();
    Routine C_Remove(bool forEverybody);

    bool m_Dead = false;
};

} // namespace ew::game
