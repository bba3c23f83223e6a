/*
 * Carries a player's weapon handling to the other copies of that player and shows it there. The
 * owner-side calls go out through SendToOthers as named remote calls; the handlers registered in
 * Awake receive them, check the values and drive the body's animator and the weapon models.
 * WeaponID links the two halves: EquipWeaponRPC sets it, ChangeWeapon turns it into at most one
 * active model, and the fire and aim handlers read it. As the model switch may wait for an
 * animation event, WeaponID can run ahead of the model on show. Impact effects take their own path
 * through ShowEffect and do not depend on the held weapon.
 */
#include "game/player/weapons/WeaponManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "game/core/GameController.h"
#include "game/player/SurfaceDatabase.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

#include <cmath>

namespace ew::game {

namespace {

// One NaN or infinite component is enough to refuse the whole value.
bool WeaponFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool WeaponFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

// ---- third-person weapon models

void WeaponBase::ShotEffects() {
    m_FireAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, m_AudioSource.Get());
    if (ParticleEffect* flash = m_MuzzleFlash.Get()) flash->Play();
}

// Puts the arrow back whenever the bow is enabled, so a bow put away just after a shot does not
// come back without one.
void WeaponBow::OnEnable() {
    if (SceneObject* o = arrow.Get()) o->SetActive(true);
}

void WeaponBow::OnDisable() {
    if (SceneObject* o = arrow.Get()) o->SetActive(false);
}

// ShownWeapon looks only at the model's own active flag, so a call can still arrive while a parent
// is inactive or this component is disabled; then the sound and flash are requested but no routine
// is started.
void WeaponBow::ShotEffects() {
    WeaponBase::ShotEffects();
    if (IsActiveAndEnabled()) StartRoutine(C_HideArrow());
}

Routine WeaponBow::C_HideArrow() {
    if (SceneObject* o = arrow.Get()) o->SetActive(false);
    co_await WaitSeconds(kArrowHiddenFor);
    // The reference is looked up again after the wait, because the arrow may have been destroyed
    // in the meantime.
    if (SceneObject* o = arrow.Get()) o->SetActive(true);
}

void WeaponSpear::ShotEffects() {
    WeaponBase::ShotEffects();
    if (IsActiveAndEnabled()) StartRoutine(C_HideMesh());
}

// Only the renderer is switched off. The object stays active, so ShownWeapon still returns the
// spear and another throw within the 1.5 s still gets its sound and flash.
Routine WeaponSpear::C_HideMesh() {
    if (Renderer* r = mesh.Get()) r->SetEnabled(false);
    co_await WaitSeconds(kMeshHiddenFor);
    if (Renderer* r = mesh.Get()) r->SetEnabled(true);
}

// ---- the manager

void WeaponManager::Awake() {
    PlayerBehaviour::Awake();
    // These strings are the same ones the owner-side methods hand to SendToOthers; a name changed
    // on one side only would no longer reach its handler.
    if (auto* view = GetComponentInParent<net::NetworkView>(true)) {
        view->RegisterRpc("EquipWeaponRPC", *this, &WeaponManager::EquipWeaponRPC);
        view->RegisterRpc("FireAnimRPC", *this, &WeaponManager::FireAnimRPC);
        view->RegisterRpc("SetAimRPC", *this, &WeaponManager::SetAimRPC);
        view->RegisterRpc("ChopFxRPC", *this, &WeaponManager::ChopFxRPC);
        view->RegisterRpc("HitFxRPC", *this, &WeaponManager::HitFxRPC);
        view->RegisterRpc("BulletFxRPC", *this, &WeaponManager::BulletFxRPC);
    }
    // On a body whose animator has the "Weapon" parameter, this event is what swaps the visible
    // model after EquipWeaponRPC.
    if (Animator* body = animator.Get())
        body->AddEventHandler(kChangeWeaponEvent, *this, [this](const AnimationEvent&) { ChangeWeapon(); });
    // Nothing in the hands until the owner says otherwise.
    for (const Ref<WeaponBase>& weapon : weapons)
        if (WeaponBase* w = weapon.Get()) w->GetObject().SetActive(false);
}

// The arguments travel in the order given and become the parameters of the handler registered
// under that name, so both lists must agree.
template <typename... A>
void WeaponManager::SendToOthers(const char* name, const A&... args) {
    // Alone (no room) there is nobody to tell.
    net::NetworkService* service = Network();
    auto* view = GetComponentInParent<net::NetworkView>(true);
    // A view id of 0 counts as not networked. The return is silent, and callers still change their
    // own state.
    if (!service || !service->InRoom() || !view || view->ViewId() == 0) return;
    view->RPC(name, net::RpcTargets::Others, args...);
}

// On the owner only the number changes; its models and animator are left alone. The range check
// happens in EquipWeaponRPC on the receiving side.
void WeaponManager::EquipWeapon(std::int32_t i) {
    SendToOthers("EquipWeaponRPC", i);
    WeaponID = i;
}

void WeaponManager::FireAnim() { SendToOthers("FireAnimRPC"); }

void WeaponManager::SetAim(bool enable) {
    Aim = enable;
    SendToOthers("SetAimRPC", enable);
}

// The surface travels as its position in the surface database, -1 for the default kind, so sender
// and receiver need the same order of surfaces.
void WeaponManager::SendChopFx(const Vector3& point, const Quaternion& rotation, std::int32_t surfaceIndex) {
    SendToOthers("ChopFxRPC", point, rotation, surfaceIndex);
}

void WeaponManager::SendHitFx(const Vector3& point, const Quaternion& rotation, std::int32_t surfaceIndex) {
    SendToOthers("HitFxRPC", point, rotation, surfaceIndex);
}

void WeaponManager::SendBulletFx(const Vector3& point, const Quaternion& rotation, std::int32_t surfaceIndex) {
    SendToOthers("BulletFxRPC", point, rotation, surfaceIndex);
}

// Gives null between a new WeaponID and the animation event. If the id goes from 0 to 2 while
// model 0 is still up, model 2 is inactive and there is no shown weapon.
WeaponBase* WeaponManager::ShownWeapon() const {
    if (WeaponID < 0 || static_cast<std::size_t>(WeaponID) >= weapons.size()) return nullptr;
    WeaponBase* weapon = weapons[static_cast<std::size_t>(WeaponID)].Get();
    return weapon && weapon->GetObject().ActiveSelf() ? weapon : nullptr;
}

// With WeaponID at -1 no index matches, so every model is hidden.
void WeaponManager::ChangeWeapon() {
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (WeaponBase* w = weapons[i].Get()) w->GetObject().SetActive(static_cast<std::int32_t>(i) == WeaponID);
}

void WeaponManager::EquipWeaponRPC(std::int32_t i) {
    // With 3 weapons, -1, 0, 1 and 2 pass. Anything else is dropped before the animator or
    // WeaponID changes, so the earlier weapon stays.
    if (i < -1 || i >= static_cast<std::int32_t>(weapons.size())) {
        GetLog().Warning("Dropped EquipWeaponRPC: weapon id {} is outside the {} weapons of '{}'", i, weapons.size(),
                         GetObject().Name());
        return;
    }
    Animator* body = animator.Get();
    const bool animated = body && body->HasParameter("Weapon", AnimatorParameterType::Int);
    // The animator counts from 0 for empty hands, so ids shift by one: -1 becomes 0 and weapon 0
    // becomes 1.
    if (animated) body->SetInteger("Weapon", i + 1);
    // Must be set before ChangeWeapon runs, here or from the animation event, since that reads it.
    WeaponID = i;
    // The weapon changes hands with the body's animation; a body without one changes at once,
    // and empty hands need no animation.
    if (i == -1 || !animated) ChangeWeapon();
}

void WeaponManager::FireAnimRPC() {
    if (WeaponID < 0) return;
    Animator* body = animator.Get();
    if (body && body->HasParameter("Fire", AnimatorParameterType::Trigger)) body->SetTrigger("Fire");
    // Plays nothing while the new model still waits for its animation event, though the body has
    // already been told to fire.
    if (WeaponBase* weapon = ShownWeapon()) weapon->ShotEffects();
}

void WeaponManager::SetAimRPC(bool enable) {
    if (WeaponID < 0) return;
    Aim = enable;
    Animator* body = animator.Get();
    if (body && body->HasParameter("Aim", AnimatorParameterType::Bool)) body->SetBool("Aim", enable);
}

// With 5 kinds, -1 gives the default and 0 to 4 give a listed kind. Without a database the result
// is null and nothing is logged.
SurfaceData* WeaponManager::PeerSurface(const char* procedure, std::int32_t surfaceIndex) const {
    const SurfaceDatabase* surfaces = GameController::SurfaceDatabase(GetApp());
    if (!surfaces) return nullptr;
    const auto count = static_cast<std::int32_t>(surfaces->m_Surfaces.size());
    if (surfaceIndex < -1 || surfaceIndex >= count) {
        GetLog().Warning("Dropped {}: surface index {} is outside the {} surface kinds", procedure, surfaceIndex, count);
        return nullptr;
    }
    return surfaceIndex == -1 ? surfaces->m_DefaultSurface.get()
                              : surfaces->m_Surfaces[static_cast<std::size_t>(surfaceIndex)].get();
}

void WeaponManager::ShowEffect(const char* procedure, Effect effect, Vector3 point, Quaternion rotation,
                               std::int32_t surfaceIndex) {
    // The length test comes before the normalisation below, which would divide by nearly zero for
    // a rotation such as (0, 0, 0, 0).
    if (!WeaponFinite(point) || !WeaponFinite(rotation) || glm::length(rotation) < 1e-6f) {
        GetLog().Warning("Dropped {}: the point or rotation is not a finite pose", procedure);
        return;
    }
    SurfaceData* surface = PeerSurface(procedure, surfaceIndex);
    if (!surface) return;
    // A peer's rotation may have any length; one of length 2 is scaled back to 1 before the
    // effects use it.
    rotation = glm::normalize(rotation);
    App& app = GetApp();
    constexpr auto method = ItemSelectionMethod::RandomlyButExcludeLast;
    switch (effect) {
    case Effect::Chop:
        surface->CreateChopFX(app, point, rotation, nullptr);
        surface->PlaySound(app, method, SoundType::Chop, 1.f, point);
        break;
    case Effect::Hit:
        surface->CreateHitFX(app, point, rotation, nullptr);
        surface->PlaySound(app, method, SoundType::Hit, 1.f, point);
        break;
    case Effect::Bullet:
        surface->CreateBulletImpactFX(app, point, rotation, nullptr);
        surface->PlaySound(app, method, SoundType::BulletImpact, 1.f, point);
        break;
    }
}

// The three handlers differ only in the effect they choose; the name they pass serves the log
// lines.
void WeaponManager::ChopFxRPC(Vector3 point, Quaternion rotation, std::int32_t surfaceIndex) {
    ShowEffect("ChopFxRPC", Effect::Chop, point, rotation, surfaceIndex);
}

void WeaponManager::HitFxRPC(Vector3 point, Quaternion rotation, std::int32_t surfaceIndex) {
    ShowEffect("HitFxRPC", Effect::Hit, point, rotation, surfaceIndex);
}

void WeaponManager::BulletFxRPC(Vector3 point, Quaternion rotation, std::int32_t surfaceIndex) {
    ShowEffect("BulletFxRPC", Effect::Bullet, point, rotation, surfaceIndex);
}

} // namespace ew::game
