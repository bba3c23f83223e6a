/*
 * Flies an arrow or spear on the launcher's device and mirrors it on the others. Launch frees the
 * body; each fixed step then turns it along its velocity and looks ahead for an obstacle, where it
 * either sticks or glances off, once. Copies that were not launched here ease towards the pose
 * read from the network stream. The m_Done flag ends the flight on the launcher's side and travels
 * in the stream, so the copies switch from easing to exact placement.
 */
#include "game/player/weapons/ShaftedProjectile.h"

#include "engine/base/Random.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/core/EntityEventHandler.h"
#include "game/core/GameController.h"
#include "game/player/HitBox.h"
#include "game/player/SurfaceDatabase.h"
#include "game/player/weapons/WeaponRays.h"

#include <algorithm>

namespace ew::game {

void ShaftedProjectile::Awake() {
    if (!m_Collider) m_Collider = Ref<Collider>(GetComponent<Collider>());
    if (!m_Rigidbody) m_Rigidbody = Ref<RigidBody>(GetComponent<RigidBody>());
    // Other copies are moved by the launcher's stream alone.
    if (!IsMineHere())
        if (RigidBody* body = m_Rigidbody.Get()) body->SetKinematic(true);
}

void ShaftedProjectile::Start() {
    // Seeds the target pose, so that Follow holds the copy where it was made until the first pose
    // arrives.
    m_SyncPosition = GetTransform().Position();
    m_SyncRotation = GetTransform().Rotation();
}

bool ShaftedProjectile::IsMineHere() const {
    const auto* view = GetComponent<net::NetworkView>();
    // Without a network view the projectile counts as local and keeps its physics.
    return !view || view->IsMine();
}

void ShaftedProjectile::Launch(EntityEventHandler* launcher) {
    if (m_Launched) {
        GetLog().Warning("Already launched this projectile!");
        return;
    }
    m_Launched = true;
    m_EntityThatLaunched = Ref<EntityEventHandler>(launcher);
    if (RigidBody* body = m_Rigidbody.Get()) {
        // Has to come before the velocity, because a kinematic body is not driven by one.
        body->SetKinematic(false);
        body->SetVelocity(GetTransform().Forward() * m_LaunchSpeed);
    }
}

void ShaftedProjectile::FixedUpdate() {
    if (m_Launched) Fly();
    else Follow();
}

void ShaftedProjectile::Fly() {
    if (m_Done) return;
    RigidBody* body = m_Rigidbody.Get();
    if (!body) return;
    const Vector3 velocity = body->Velocity();
    const float speed = glm::length(velocity);
    // The point follows the arc.
    if (speed > 1e-3f) GetTransform().SetRotation(LookRotation(velocity / speed));

    const Ray ray{GetTransform().Position(), GetTransform().Forward()};
    const EntityEventHandler* launcher = m_EntityThatLaunched.Get();
    RaycastHit hit;
    // Neither the shooter nor the projectile itself stops the look-ahead.
    const SceneObject* ignored = launcher ? &launcher->GetObject() : nullptr;
    bool found = false;
    for (const RaycastHit& candidate :
         PhysicsWorld::Of(GetApp()).RaycastAll(ray, m_MaxDistance, m_Mask, QueryTriggers::Ignore)) {
        const SceneObject* object = candidate.object.Get();
        if (!object || object == &GetObject() || object->GetTransform().IsChildOf(GetTransform())) continue;
        if (ignored && (object == ignored || object->GetTransform().IsChildOf(ignored->GetTransform()))) continue;
        hit = candidate;
        found = true;
        break;
    }
    if (!found) return;

    const SurfaceDatabase* surfaces = GameController::SurfaceDatabase(GetApp());
    const SurfaceData* surface = surfaces ? surfaces->GetSurfaceData(hit) : nullptr;
    // Sticking needs a known, penetrable surface and enough speed; a speed exactly at the
    // threshold still sticks.
    if (!surface || !surface->m_IsPenetrable || speed < m_PenetrationThreeshold) {
        // It glances off and falls where physics takes it.
        m_HitAudio.PlayAtPosition(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast, hit.point);
    } else {
        Stick(hit, speed);
    }
    if (Collider* collider = m_Collider.Get()) {
        collider->SetTrigger(true);
        collider->SetEnabled(true);
    }
    m_Done = true;
}

void ShaftedProjectile::Stick(const RaycastHit& hit, float speed) {
    App& app = GetApp();
    RigidBody* body = m_Rigidbody.Get();
    const Vector3 forward = GetTransform().Forward();
    if (SurfaceDatabase* surfaces = GameController::SurfaceDatabase(app))
        if (SurfaceData* surface = surfaces->GetSurfaceData(hit))
            surface->PlaySound(app, ItemSelectionMethod::RandomlyButExcludeLast, m_PenetrationType, 1.f, hit.point);

    SceneObject* struck = hit.object.Get();
    // Keeps the world pose while attaching, so the shaft then moves along with whatever it struck.
    GetTransform().SetParent(struck ? &struck->GetTransform() : nullptr, true);
    GetTransform().SetPosition(hit.point + forward * m_PenetrationOffset);
    // Moves the pivot back by the depth the root was pushed in. With an offset of 0.2 the root
    // lies 0.2 past the hit point and the pivot at local z -0.2, on the surface, so the twang
    // turns about the point of entry.
    if (SceneObject* pivot = m_Pivot.Get()) pivot->GetTransform().SetLocalPosition(Vector3(0.f, 0.f, -m_PenetrationOffset));
    if (SceneObject* model = m_Model.Get(); model && m_RandomRotation)
        model->GetTransform().SetLocalRotation(Euler(0.f, 0.f, app.GetRandom().Range(0.f, 360.f)));

    const float mass = body ? body->Mass() : 1.f;
    Collider* collider = hit.collider.Get();
    if (HitBox* target = collider ? collider->GetComponent<HitBox>() : nullptr) {
        // The curve is read by the share of speed lost: launched at 40 and striking at 30 gives 1
        // - 30 / 40 = 0.25. The clamp gives 0 when a fall has made it faster than its launch.
        const float fraction = std::clamp(1.f - speed / m_LaunchSpeed, 0.f, 1.f);
        target->ReceiveDamage(HealthEventData(-m_MaxDamage * m_DamageCurve.Evaluate(fraction), m_EntityThatLaunched,
                                              hit.point, forward, speed * mass));
    } else if (RigidBody* struckBody = hit.rigidBody.Get(); struckBody && !struckBody->IsKinematic()) {
        struckBody->AddForceAtPosition(forward * speed * mass, hit.point, ForceMode::Impulse);
    }
    StartRoutine(C_Twang());

    PhysicsWorld& physics = PhysicsWorld::Of(app);
    if (Collider* own = m_Collider.Get()) {
        if (collider) physics.IgnoreCollision(*own, *collider);
        // Hit boxes can lie close together, so the neighbours of the struck one are ignored too
        // and the lodged shaft does not collide with them.
        for (Collider* near : physics.OverlapSphere(hit.point, kIgnoreHitBoxesWithin))
            if (near != own && near->GetComponent<HitBox>()) physics.IgnoreCollision(*own, *near);
    }
    if (body) {
        // Stopped while still dynamic, then made kinematic so that physics no longer moves it away
        // from its new parent.
        body->SetVelocity(Vector3(0.f));
        body->SetKinematic(true);
    }
}

Routine ShaftedProjectile::C_Twang() {
    m_TwangAudio.PlayAtPosition(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast, GetTransform().Position());
    SceneObject* pivot = m_Pivot.Get();
    if (!pivot || m_TwangDuration <= 0.f) co_return;
    const Quaternion rest = pivot->GetTransform().LocalRotation();
    for (float t = 0.f; t < m_TwangDuration; t += Time().DeltaTime()) {
        // A shiver that dies away.
        const float angle = m_TwangAngle * (1.f - t / m_TwangDuration) * std::sin(t * 60.f);
        // The pivot is fetched again each frame because it may be gone after a wait. Turning from
        // the stored rest rotation keeps the shivers from adding up.
        if (SceneObject* p = m_Pivot.Get()) p->GetTransform().SetLocalRotation(rest * Euler(angle, 0.f, 0.f));
        co_await NextFrame{};
    }
    if (SceneObject* p = m_Pivot.Get()) p->GetTransform().SetLocalRotation(rest);
}

void ShaftedProjectile::Follow() {
    // At rest the copy still takes each streamed pose, without easing, since the launcher's
    // projectile may be riding on a moving object.
    if (m_Done) {
        GetTransform().SetPositionAndRotation(m_SyncPosition, m_SyncRotation);
        return;
    }
    Transform& node = GetTransform();
    // A gap this large is jumped, not eased, so the copy does not glide visibly across it.
    if (glm::length(node.Position() - m_SyncPosition) > kSnapDistance) {
        node.SetPositionAndRotation(m_SyncPosition, m_SyncRotation);
        return;
    }
    // The share of the gap closed per step: a step of 0.02 at a rate of 10 closes a fifth. The cap
    // at 1 prevents overshooting.
    const float t = std::min(1.f, Time().FixedDeltaTime() * kFollowRate);
    node.SetPositionAndRotation(glm::mix(node.Position(), m_SyncPosition, t),
                                glm::normalize(glm::slerp(node.Rotation(), m_SyncRotation, t)));
}

void ShaftedProjectile::OnSerializeView(net::NetworkStream& stream, const net::MessageInfo&) {
    if (stream.IsWriting()) {
        // Order and types must match the reads below.
        stream.Write(GetTransform().Position());
        stream.Write(GetTransform().Rotation());
        stream.Write(m_Done);
        return;
    }
    Vector3 position{0.f};
    Quaternion rotation = IdentityRotation();
    bool done = false;
    // Reads go into locals first, so a message cut short leaves the last good pose and flag
    // untouched.
    if (!stream.Read(position) || !stream.Read(rotation) || !stream.Read(done)) return;
    // A rotation of zero length cannot be normalized and would put invalid numbers into the
    // transform.
    if (glm::length(rotation) < 1e-6f) {
        GetLog().Warning("Dropped a pose of projectile '{}': its rotation is zero", GetObject().Name());
        return;
    }
    m_SyncPosition = position;
    m_SyncRotation = glm::normalize(rotation);
    // Where it came to rest it stays, moved by nothing but the stream.
    if (done && !m_Done)
        if (Collider* collider = m_Collider.Get()) collider->SetTrigger(true);
    // Once set, the flag stays set, even if a later message says false.
    m_Done = m_Done || done;
}

} // namespace ew::game
