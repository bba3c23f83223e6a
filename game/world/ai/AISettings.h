#pragma once
// What a creature is made of besides its mind: its senses, its movement, its hunger, its animation
// parameters and the damage of its bite. Runs them every frame on the owning copy; the other
// copies only show the creature, so their navigation agent is switched off.
#include "engine/core/Object.h"
#include "game/player/SoundPlayer.h"
#include "game/world/ai/AIBehaviour.h"
#include "game/world/ai/EntityAnimation.h"
#include "game/world/ai/EntityDetection.h"
#include "game/world/ai/EntityHunger.h"
#include "game/world/ai/EntityMovement.h"

namespace ew {
class AudioSource;
}

namespace ew::game {

class AIBrain;

class AISettings : public AIBehaviour {
public:
    // Animation events of the attack that call the two handlers below.
    static constexpr const char* kDamageEvent = "OnAnimationDamage";
    static constexpr const char* kAttackSoundsEvent = "PlayAttackSounds";
    // A bite lands only on what is in front of the creature, within this angle.
    static constexpr float kMaxAttackAngle = 60.f;

    // ---- authored
    EntityMovement m_Movement;
    EntityDetection m_Detection;
    ai::EntityVitals m_Vitals;
    float m_HitDamage = 25.f;
    float m_MaxAttackDistance = 2.f;
    Ref<AudioSource> m_AudioSource;
    SoundPlayer m_AttackSounds;
    SoundPlayer m_HitSounds;

    EntityMovement& Movement() { return m_Movement; }
    EntityDetection& Detection() { return m_Detection; }
    const EntityDetection& Detection() const { return m_Detection; }
    ai::EntityVitals& Vitals() { return m_Vitals; }
    const ai::EntityVitals& Vitals() const { return m_Vitals; }
    EntityAnimation& Animation() { return m_Animation; }
    AudioSource* GetAudioSource() const { return m_AudioSource.Get(); }
    AIBrain* Brain() const { return m_Brain.Get(); }

    // The bite, from the attack animation: hurts the target the creature last chased when it
    // stands close in front of it. Damage to another device's player goes to that player's owner,
    // which applies it and tells everybody the new health.
    void OnAnimationDamage();
    void PlayAttackSounds();

    // One frame of movement, senses and hunger; Update calls it on the owning copy.
    void Step();

protected:
    void Start() override;
    void Update() override;

private:
    // Switches the navigation agent on where the creature runs, off where it is only shown.
    void FollowOwnership();

    EntityAnimation m_Animation;
    Ref<AIBrain> m_Brain;
    int m_AgentRuns = -1; // unknown until the first frame
};

} // namespace ew::game
