/*
 * Turns swing animation events into melee damage. An attack only starts the cooldown and sends
 * messages; the damage comes later, when the animator's hit event passes through the handler to
 * On_Hit. That method reads the player's RaycastData again, so the target may differ from the one
 * seen when the swing began. The tool variant runs the whole melee hit first and then looks for
 * something to work on the struck object or its parents.
 */
#include "game/player/weapons/FPMelee.h"

#include "engine/animation/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/player/HitBox.h"
#include "game/player/RaycastManager.h"
#include "game/player/SurfaceDatabase.h"
#include "game/player/weapons/WeaponManager.h"

namespace ew::game {

// With no Animator on the same object nothing is subscribed, so neither message is sent from here.
void FPMeleeEventHandler::Awake() {
    Animator* animator = GetComponent<Animator>();
    if (!animator) return;
    animator->AddEventHandler(kHitEvent, *this, [this](const AnimationEvent&) { Hit.Send(); });
    animator->AddEventHandler(kWooshEvent, *this, [this](const AnimationEvent&) { Woosh.Send(); });
}

// A handler assigned beforehand wins over the search. A weapon left without one can still start
// attacks and use up its cooldown, but no animation event reaches On_Hit.
void FPMelee::Awake() {
    FPWeaponBase::Awake();
    if (!m_EventHandler) m_EventHandler = Ref<FPMeleeEventHandler>(GetComponentInChildren<FPMeleeEventHandler>(true));
    if (FPMeleeEventHandler* events = m_EventHandler.Get()) {
        events->Hit.AddListener(Callback<>(*this, &FPMelee::On_Hit));
        events->Woosh.AddListener(Callback<>(*this, &FPMelee::On_Woosh));
    }
}

WeaponManager* FPMelee::Manager() const {
    if (WeaponManager* manager = m_WeaponManager.Get()) return manager;
    return GetComponentInParent<WeaponManager>(true);
}

void FPMelee::On_Draw(std::shared_ptr<SavableItem> item) {
    FPWeaponBase::On_Draw(std::move(item));
    // Must follow the base call, which sets the aim ray length to 0 and would otherwise wipe out
    // this reach.
    if (RaycastManager* rays = Rays()) rays->SetAimRayLength(m_MaxReach);
}

bool FPMelee::TryAttackOnce(Camera&) {
    const double now = Time().Time();
    if (now < m_NextUseTime) return false;
    const PlayerEventHandler* player = Player();
    const std::shared_ptr<RaycastData> looked = player ? player->RaycastData.Get() : nullptr;
    // Looking at nothing sends false, and so does a distance equal to the reach: with 0.5, a hit
    // at 0.4 sends true and one at 0.5 sends false.
    m_MeleeAttack.Send(looked && looked->HitInfo.distance < m_MaxReach);
    m_Attack.Send();
    // The cooldown runs from the start of the swing, hit or miss: with 0.85, an attack at 10.0
    // blocks others until about 10.85.
    m_NextUseTime = now + m_TimeBetweenAttacks;
    return true;
}

bool FPMelee::TryAttackContinuously(Camera&) { return false; }

void FPMelee::On_Woosh() {
    m_AttackAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, Source(), 0.6f);
    // Sent on each woosh event, whether or not a hit event follows in the same swing.
    m_Miss.Send();
}

void FPMelee::On_Hit() {
    PlayerEventHandler* player = Player();
    const std::shared_ptr<RaycastData> looked = player ? player->RaycastData.Get() : nullptr;
    if (!looked) return;
    // A reference into the shared data; the local pointer keeps it valid even if damage or wear
    // makes the hub replace its RaycastData.
    const RaycastHit& hit = looked->HitInfo;
    App& app = GetApp();

    if (SurfaceDatabase* surfaces = GameController::SurfaceDatabase(app)) {
        // A negative index means no listed surface matched. The default surface then plays the
        // effects, while the negative index itself is passed to the manager.
        const int index = surfaces->GetSurfaceIndex(hit);
        SurfaceData* surface = index < 0 ? surfaces->m_DefaultSurface.get()
                                         : surfaces->m_Surfaces[static_cast<std::size_t>(index)].get();
        if (surface) {
            surface->PlaySound(app, ItemSelectionMethod::RandomlyButExcludeLast, m_SoundType, 1.f, hit.point);
            const Quaternion rotation = LookRotation(hit.normal);
            WeaponManager* manager = Manager();
            if (m_SoundType == SoundType::Chop) {
                surface->CreateChopFX(app, hit.point, rotation, nullptr);
                if (manager) manager->SendChopFx(hit.point, rotation, index);
            } else if (m_SoundType == SoundType::Hit) {
                surface->CreateHitFX(app, hit.point, rotation, nullptr);
                if (manager) manager->SendHitFx(hit.point, rotation, index);
            }
        }
    }

    if (Collider* collider = hit.collider.Get())
        if (HitBox* target = collider->GetComponent<HitBox>()) {
            Camera* camera = GameController::WorldCamera(app);
            const Vector3 direction = camera ? camera->GetTransform().Forward() : GetTransform().Forward();
            // Damage is a negative health change: 15 per hit is sent as -15.
            target->ReceiveDamage(HealthEventData(-m_DamagePerHit, Ref<EntityEventHandler>(player),
                                                  GetTransform().Position(), direction, m_ImpactForce));
        }

    m_Struck.Send();
    Wear();
    m_Hit.Send();
}

void FPTool::On_Hit() {
    // Taken before the hit: the hit may use the tool up and take it out of the hands.
    const PlayerEventHandler* player = Player();
    const std::shared_ptr<RaycastData> looked = player ? player->RaycastData.Get() : nullptr;
    FPMelee::On_Hit();
    SceneObject* object = looked ? looked->HitObject.Get() : nullptr;
    if (!object) return;
    // Climbs from the struck object towards the root and stops at the nearest ToolHitTarget, so a
    // collider on a child part still reaches the target on its parent, and one swing works one
    // target.
    for (SceneObject* o = object; o; o = o->Parent())
        if (auto* target = o->GetComponent<ToolHitTarget>()) {
            target->OnToolHit(m_ToolPurposes, m_DamagePerHit, m_Efficiency);
            return;
        }
}

} // namespace ew::game
