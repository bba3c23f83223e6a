#pragma once
// Base of everything that can be hurt: owns the entity hub's Health and is the one tryer of its
// ChangeHealth. The copy that owns the entity runs the health rules (regeneration, damage it
// detects itself, damage sent to it by other players) and tells every other copy the resulting
// health; the other copies only take what the owner tells them.
#include "engine/core/Object.h"
#include "game/core/EntityBehaviour.h"
#include "game/core/HealthEventData.h"

namespace ew {
class AudioSource;
}
namespace ew::net {
class NetworkView;
struct MessageInfo;
} // namespace ew::net

namespace ew::game {

// A stat that comes back on its own after a pause.
struct StatRegenData {
    bool m_Enabled = true;
    float m_Pause = 2.f;  // seconds without regeneration after a pause
    float m_Speed = 10.f; // points per second
    double m_NextRegenTime = 0.0;

    bool CanRegenerate(double now) const { return m_Enabled && now >= m_NextRegenTime; }
    float RegenDelta(float deltaTime) const { return m_Speed * deltaTime; }
    void Pause(double now) { m_NextRegenTime = now + m_Pause; }
    bool IsPaused(double now) const { return now < m_NextRegenTime; }
};

class GenericVitals : public EntityBehaviour {
public:
    // Above this health nothing heals: the number itself, whatever the maximum.
    static constexpr float kHealCeiling = 100.f;
    // The other copies are told of a loss this large at once, of smaller changes at most this often.
    static constexpr float kHealthShareLoss = 1.f;
    static constexpr float kHealthShareInterval = 0.25f;

    float m_MaxHealth = 100.f;
    StatRegenData m_HealthRegeneration;
    float m_Resistance = 0.1f; // fraction of damage ignored
    Ref<AudioSource> m_AudioSource;

    // True on the copy that runs the health rules: the owner of the entity's network view (the
    // master for a view whose owner is gone), and any entity outside a room.
    bool IsOwningCopy() const;
    // Tells every other copy this copy's health now.
    void ShareHealth();

    // ---- remote procedures (wire names)
    // To the owner only: a hit another player's hit box took. Only damage (a delta of at most 0).
    void GiveDamageRPC(float delta, const net::MessageInfo& info);
    // From the copy that applied a change: the resulting health.
    void ChangeHealthRPC(float health, const net::MessageInfo& info);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // One frame of the vitals (the owning copy only): health regeneration.
    virtual void Step(float deltaTime);
    // The tryer of the hub's ChangeHealth.
    virtual bool Try_ChangeHealth(HealthEventData& data);

    double Now() const;
    net::NetworkView* View() const;
    // Stores a health told by another copy, clamped to 0..maximum; false (and a log line) when
    // it is not a number.
    bool TakeToldHealth(float health, const char* what, bool notify);

private:
    void OnChanged_Health();
    bool InRoom() const;

    // Set while a told health is stored, so the owner does not tell it back.
    bool m_StoringToldHealth = false;
    bool m_HealthUnshared = false;
    float m_SharedHealth = 0.f;
    double m_LastShareTime = -1e9;
};

} // namespace ew::game
