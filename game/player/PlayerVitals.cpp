/*
 * Adds stamina, thirst, hunger and armour to the entity's health. Awake hooks into the hub's Run
 * and Jump, and Step then moves the stats by the elapsed time: stamina falls while running and
 * otherwise refills once its pause is over, and thirst and hunger fall steadily. The values live
 * in the hub, while the timers that pace regeneration, breathing and starvation damage are kept
 * here.
 */
#include "game/player/PlayerVitals.h"

#include "game/core/PlayerEventHandler.h"

#include <algorithm>

namespace ew::game {

PlayerEventHandler* PlayerVitals::Hub() const {
    if (PlayerEventHandler* cached = m_Player.Get()) return cached;
    // An entity that is no PlayerEventHandler gives null from the cast; nothing is cached then,
    // and the next call tries again.
    m_Player = Ref<PlayerEventHandler>(dynamic_cast<PlayerEventHandler*>(Entity()));
    return m_Player.Get();
}

void PlayerVitals::Awake() {
    EntityVitals::Awake();
    PlayerEventHandler* player = Hub();
    if (!player) return;
    player->Run.AddStartTryer(Tryer<>(*this, &PlayerVitals::TryStart_Run));
    // Added as a listener and not as a tryer: a jump costs stamina but is not refused here for
    // lack of it. With 10 left, a cost of 15 leaves 0.
    player->Jump.AddStartListener(Callback<>(*this, &PlayerVitals::On_JumpStart));
}

bool PlayerVitals::ChangeHealth(float health) { return TakeToldHealth(health, "The player's health", false); }

void PlayerVitals::ModifyStamina(float delta) {
    if (PlayerEventHandler* player = Hub())
        player->Stamina.Set(std::clamp(player->Stamina.Get() + delta, 0.f, kStatMax));
}

bool PlayerVitals::Try_ChangeHealth(HealthEventData& data) {
    // Armour softens healing as well as damage.
    if (const PlayerEventHandler* player = Hub())
        data.Delta *= 1.f - static_cast<float>(player->Defense.Get()) / 100.f;
    return EntityVitals::Try_ChangeHealth(data);
}

bool PlayerVitals::TryStart_Run() {
    // Even a refused attempt to run restarts the regeneration pause.
    m_StaminaRegeneration.Pause(Now());
    const PlayerEventHandler* player = Hub();
    return player && player->Stamina.Get() > 0.f;
}

void PlayerVitals::On_JumpStart() { ModifyStamina(-m_JumpStaminaTake); }

void PlayerVitals::Step(float deltaTime) {
    EntityVitals::Step(deltaTime);
    PlayerEventHandler* player = Hub();
    if (!player) return;

    if (!player->Run.Active()) {
        if (m_StaminaRegeneration.CanRegenerate(Now()) && player->Stamina.Get() < kStatMax)
            ModifyStamina(m_StaminaRegeneration.RegenDelta(deltaTime));
    } else {
        m_StaminaRegeneration.Pause(Now());
        // At 30 per second a full 100 lasts about 3.3 seconds of running.
        ModifyStamina(-m_StaminaDepletionRate * deltaTime);
    }
    BreatheHeavily(player->Stamina.Get());

    Deplete(player->Thirst, m_ThirstDepletion, deltaTime);
    Deplete(player->Hunger, m_HungerDepletion, deltaTime);
}

void PlayerVitals::BreatheHeavily(float stamina) {
    const double now = Now();
    // The exact comparison works because ModifyStamina clamps to 0 and does not leave a tiny
    // remainder.
    if (stamina != 0.f || !m_StaminaRegeneration.IsPaused(now)) return;
    // The last breath time starts at minus infinity, so the first breath is not held back.
    if (now - m_LastHeavyBreathTime < m_BreathingHeavyDuration) return;
    m_LastHeavyBreathTime = now;
    // In the player's own head, not from the body: only the owning copy runs this.
    m_BreathingHeavyAudio.Play2D(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast);
}

void PlayerVitals::Deplete(Value<float>& stat, StatDepleter& depleter, float deltaTime) {
    stat.Set(std::clamp(stat.Get() - depleter.m_DepletionRate * deltaTime, 0.f, kStatMax));
    if (stat.Get() != 0.f) return;
    const double now = Now();
    // The damage time outlives a refill, so a stat that empties again within the period does not
    // hurt again at once.
    if (now - depleter.m_LastDamageTime <= depleter.m_DamagePeriod) return;
    depleter.m_LastDamageTime = now;
    if (EntityEventHandler* entity = Entity()) entity->ChangeHealth.Try(HealthEventData(-depleter.m_Damage));
}

} // namespace ew::game
