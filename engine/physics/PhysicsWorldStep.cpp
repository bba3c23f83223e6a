// One physics step, and the trigger and collision events it brings.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsWorldImpl.h"

#include <map>
#include <vector>

namespace ew {

using detail::EntryKind;
using detail::EntryOf;
using detail::FromBt;
using detail::kTouchDistance;
using detail::MakeTransform;
using detail::PhysicsEntry;

// Advances the physics world by one step and turns Bullet's contacts into trigger and collision
// events. Simulate brings moved transforms in through Sync, steps Bullet, writes the poses of
// awake bodies back to their objects, then gathers and delivers events. GatherEvents compares the
// touching pairs with those of the step before: a new pair is an enter, a missing one an exit, and
// triggers also stay. Deliver comes last because its callbacks may change the world, so events
// hold references that are looked up again before each call. A step that is zero, negative or NaN
// does nothing.
void PhysicsWorld::Simulate(float deltaSeconds) {
    if (!(deltaSeconds > 0.f)) return;
    Impl& impl = *m_Impl;
    impl.Sync();
    // With zero substeps allowed, Bullet makes one step of exactly this length instead of
    // splitting it into fixed ones.
    impl.dynamics.stepSimulation(deltaSeconds, 0, deltaSeconds);
    // Moving bodies write their new pose to their objects; the cached pose follows, so the
    // write-back does not count as a teleport.
    bool untouched = m_App.TransformVersion() == impl.syncedVersion;
    for (auto& ep : impl.entries) {
        PhysicsEntry& e = *ep;
        if (e.kind != EntryKind::Body || e.body->IsKinematic() || !e.object->isActive()) continue;
        const btTransform& pose = e.object->getWorldTransform();
        Vector3 p = FromBt(pose.getOrigin());
        Quaternion q = glm::normalize(FromBt(pose.getRotation()));
        static_cast<Component*>(e.body)->GetTransform().SetPositionAndRotation(p, q);
        Transform& t = static_cast<Component*>(e.body)->GetTransform();
        // Read back after the write, so the cache holds what the transform really stores; the
        // version is taken afterwards so that Sync skips the body.
        e.position = t.Position();
        e.rotation = t.Rotation();
        e.poseVersion = m_App.TransformVersion();
        if (e.position != p || e.rotation != q) {
            // The transform rounds differently under a parent: hold Bullet to what it stores.
            btTransform held = MakeTransform(e.position, e.rotation);
            e.object->setWorldTransform(held);
            e.object->setInterpolationWorldTransform(held);
        }
    }
    // Triggers of moved bodies come along.
    for (auto& ep : impl.entries)
        if (ep->IsTrigger() && ep->body && !ep->body->IsKinematic()) impl.PlaceStandalone(*ep);
    // The write-back alone raised the version, so the next Sync need not walk the entries for it.
    // Had anything else moved since Sync, the old version would stay and the next one would look.
    if (untouched) impl.syncedVersion = m_App.TransformVersion();
    impl.GatherEvents();
    impl.Deliver();
}

void PhysicsWorld::Impl::GatherEvents() {
    std::map<std::pair<uint64_t, uint64_t>, PairState> now;
    struct Touch {
        PhysicsEntry* a;
        PhysicsEntry* b;
        btPersistentManifold* manifold;
    };
    std::vector<Touch> newTouches;
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* a = EntryOf(m->getBody0());
        auto* b = EntryOf(m->getBody1());
        if (!a || !b || !PairWanted(*a, *b)) continue;
        bool trigger = a->IsTrigger() || b->IsTrigger();
        // A trigger needs real overlap, which is a negative distance; solid objects are measured
        // against kTouchDistance instead.
        float limit = trigger ? 0.f : kTouchDistance;
        int point = -1;
        for (int p = 0; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() < limit) {
                point = p;
                break;
            }
        if (point < 0) continue;
        // Bullet may list a pair either way round: entries 9 and 4 become the key (4, 9) in both
        // cases, so the pair is found again next step.
        if (a->id > b->id) std::swap(a, b);
        auto key = std::make_pair(a->id, b->id);
        if (now.count(key)) continue;
        auto old = pairs.find(key);
        if (old != pairs.end()) {
            // The old state is kept, so the exit names the same colliders as the enter even if
            // other children touch by then.
            now[key] = old->second;
            continue;
        }
        // Which colliders of a body touch: the compound child of the first contact.
        const btManifoldPoint& cp = m->getContactPoint(point);
        // The swap may have turned the pair round against the manifold; this tells which of the
        // two contact indices belongs to a.
        bool aFirst = EntryOf(m->getBody0()) == a;
        PairState s;
        s.trigger = trigger;
        s.a = Ref<Collider>(ColliderAt(*a, aFirst ? cp.m_index0 : cp.m_index1));
        s.b = Ref<Collider>(ColliderAt(*b, aFirst ? cp.m_index1 : cp.m_index0));
        now[key] = s;
        newTouches.push_back({a, b, m});
    }

    auto collision = [&](PhysicsEntry* selfEntry, PhysicsEntry* otherEntry, Collider* other, btPersistentManifold* m) {
        Collision c;
        c.collider = Ref<Collider>(other);
        c.rigidBody = Ref<RigidBody>(other ? other->AttachedRigidBody() : nullptr);
        c.object = Ref<SceneObject>(other ? &other->GetObject() : nullptr);
        auto velocity = [](PhysicsEntry* e) {
            return e && e->kind == EntryKind::Body ? FromBt(e->Rigid()->getLinearVelocity()) : Vector3(0.f);
        };
        // Seen from self: a body moving at (3, 0, 0) into a standing object gets (-3, 0, 0). The
        // velocities are those after the step, when Bullet has already resolved the contact.
        c.relativeVelocity = velocity(otherEntry) - velocity(selfEntry);
        // Exits pass no entries and no manifold, so they carry zero velocity and no contacts.
        if (m) {
            bool selfFirst = EntryOf(m->getBody0()) == selfEntry;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& cp = m->getContactPoint(p);
                Vector3 n = FromBt(cp.m_normalWorldOnB); // from body 1 towards body 0
                ContactPoint point;
                point.point = FromBt(selfFirst ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
                point.normal = selfFirst ? n : -n;
                point.separation = cp.getDistance();
                c.contacts.push_back(point);
            }
        }
        return c;
    };

    for (auto& t : newTouches) {
        auto key = std::make_pair(t.a->id, t.b->id);
        PairState& s = now[key];
        if (s.trigger) {
            events.push_back({Event::TriggerEnter, s.a, s.b, {}});
            events.push_back({Event::TriggerEnter, s.b, s.a, {}});
        } else {
            events.push_back({Event::CollisionEnter, s.a, s.b, collision(t.a, t.b, s.b.Get(), t.manifold)});
            events.push_back({Event::CollisionEnter, s.b, s.a, collision(t.b, t.a, s.a.Get(), t.manifold)});
        }
    }
    // New pairs are in now as well, so a trigger gets its first stay in the same step as its
    // enter.
    for (auto& [key, s] : now)
        if (s.trigger) {
            events.push_back({Event::TriggerStay, s.a, s.b, {}});
            events.push_back({Event::TriggerStay, s.b, s.a, {}});
        }
    for (auto& [key, s] : pairs) {
        if (now.count(key)) continue;
        if (s.trigger) {
            events.push_back({Event::TriggerExit, s.a, s.b, {}});
            events.push_back({Event::TriggerExit, s.b, s.a, {}});
        } else {
            events.push_back({Event::CollisionExit, s.a, s.b, collision(nullptr, nullptr, s.b.Get(), nullptr)});
            events.push_back({Event::CollisionExit, s.b, s.a, collision(nullptr, nullptr, s.a.Get(), nullptr)});
        }
    }
    pairs = std::move(now);
}

void PhysicsWorld::Impl::Deliver() {
    auto batch = std::move(events);
    events.clear();
    std::vector<Ref<Component>> listeners;
    for (auto& ev : batch) {
        Collider* self = ev.self.Get();
        Collider* other = ev.other.Get();
        // Once either collider is gone there is nobody to name, so even the exit is dropped.
        if (!self || !other) continue;
        // Whatever left the world in an earlier callback gets no more news but its exits.
        bool leaving = ev.kind == Event::TriggerExit || ev.kind == Event::CollisionExit;
        if (!leaving && (!self->m_World || !other->m_World)) continue;
        listeners.clear();
        auto collect = [&](SceneObject& o) {
            for (auto& comp : o.Components())
                if (dynamic_cast<PhysicsListener*>(comp.get())) listeners.emplace_back(comp.get());
        };
        collect(self->GetObject());
        // A body on a parent object hears of its colliders' touches too; the check keeps listeners
        // on one shared object from being called twice.
        if (RigidBody* rb = self->AttachedRigidBody(); rb && &rb->GetObject() != &self->GetObject()) collect(rb->GetObject());
        for (auto& ref : listeners) {
            Component* comp = ref.Get();
            // The last callback may have destroyed either collider, which ends the event, or
            // disabled the next listener, which only passes that one over.
            self = ev.self.Get();
            other = ev.other.Get();
            if (!self || !other) break;
            if (!comp || !comp->IsActiveAndEnabled()) continue;
            if (!leaving && (!self->m_World || !other->m_World)) break;
            auto* l = dynamic_cast<PhysicsListener*>(comp);
            switch (ev.kind) {
            case Event::TriggerEnter: l->OnTriggerEnter(*other); break;
            case Event::TriggerStay: l->OnTriggerStay(*other); break;
            case Event::TriggerExit: l->OnTriggerExit(*other); break;
            case Event::CollisionEnter: l->OnCollisionEnter(ev.collision); break;
            case Event::CollisionExit: l->OnCollisionExit(ev.collision); break;
            }
        }
    }
}

} // namespace ew
