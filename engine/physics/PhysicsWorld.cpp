// The world and its settings: gravity, which layers and colliders ignore each other.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>

namespace ew {

using detail::EntryKind;
using detail::ToBt;

PhysicsWorld& PhysicsWorld::Of(App& app) {
    if (auto* w = app.Service<PhysicsWorld>()) return *w;
    return app.SetService(std::make_unique<PhysicsWorld>(app));
}

PhysicsWorld::PhysicsWorld(App& app) : m_App(app), m_Impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (it was replaced) forget it.
    for (auto& e : m_Impl->entries) {
        // A body's entry is shared by the rigid body and its child colliders, so all of their
        // pointers are cleared. One left set would send a later OnDisable or destructor into a
        // dead world.
        if (e->kind == EntryKind::Body) {
            e->body->m_Entry = nullptr;
            e->body->m_World = nullptr;
            for (Collider* c : e->children) c->m_Entry = nullptr, c->m_World = nullptr;
        } else {
            e->collider->m_Entry = nullptr;
            e->collider->m_World = nullptr;
        }
    }
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    m_Gravity = gravity;
    m_Impl->dynamics.setGravity(ToBt(gravity));
    // In Bullet each body carries its own gravity, and a new world value reaches only the bodies
    // that are awake, so every body entry is gone over as well.
    for (auto& e : m_Impl->entries)
        if (e->kind == EntryKind::Body) m_Impl->UpdateBodyMass(*e);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    m_Layers.SetCollide(layerA, layerB, !ignore);
    if (!ignore) return;
    // Pairs already touching go now; new ones are refused by the filter.
    auto* cache = m_Impl->dynamics.getPairCache();
    for (auto& a : m_Impl->entries) {
        if (!a->inWorld) continue;
        int la = Impl::LayerOf(*a);
        if (la != layerA && la != layerB) continue;
        // Each pair comes up in both orders, and the second removal finds nothing left to remove.
        // With layerA equal to layerB this drops the pairs inside that one layer.
        for (auto& b : m_Impl->entries) {
            if (!b->inWorld || a == b) continue;
            int lb = Impl::LayerOf(*b);
            if ((la == layerA && lb == layerB) || (la == layerB && lb == layerA))
                cache->removeOverlappingPair(a->object->getBroadphaseHandle(), b->object->getBroadphaseHandle(),
                                             &m_Impl->dispatcher);
        }
    }
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    // Dropping the old references first keeps repeated calls from listing a collider twice, and
    // clears out references to destroyed colliders on the way.
    auto drop = [](Collider& from, const Collider& other) {
        auto& list = from.m_Ignored;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Collider>& r) { return !r || r.Get() == &other; }),
                   list.end());
    };
    drop(a, b);
    drop(b, a);
    if (ignore) {
        // Each collider lists the other, so IgnoresPair needs to search only its first argument's
        // list.
        a.m_Ignored.emplace_back(&b);
        b.m_Ignored.emplace_back(&a);
        // Restoring a pair below does not reset this, so it says that ignored pairs may exist, not
        // that they do.
        m_Impl->anyIgnores = true;
        // Broadphase handles belong to entries and exist only while the entry is in the Bullet
        // world, hence the inWorld tests. Two colliders of one body share an entry, which has no
        // pair with itself.
        if (a.m_Entry && b.m_Entry && a.m_Entry->inWorld && b.m_Entry->inWorld && a.m_Entry != b.m_Entry)
            m_Impl->dynamics.getPairCache()->removeOverlappingPair(a.m_Entry->object->getBroadphaseHandle(),
                                                                   b.m_Entry->object->getBroadphaseHandle(),
                                                                   &m_Impl->dispatcher);
    } else if (a.m_Entry && b.m_Entry && a.m_Entry->inWorld && b.m_Entry->inWorld && a.m_Entry != b.m_Entry) {
        // The broadphase only pairs boxes as they start to overlap: pair these now if they do.
        btBroadphaseProxy* pa = a.m_Entry->object->getBroadphaseHandle();
        btBroadphaseProxy* pb = b.m_Entry->object->getBroadphaseHandle();
        // Compares the boxes the broadphase last stored. Boxes that merely touch count as
        // overlapping, such as one ending at x = 1 and another starting there.
        if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
            m_Impl->dynamics.getPairCache()->addOverlappingPair(pa, pb);
    }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return Impl::IgnoresPair(&a, &b); }

bool PhysicsWorld::Impl::IgnoresPair(const Collider* a, const Collider* b) {
    // The test on b matters for the search too: a null b would equal a stale reference whose Get()
    // is null.
    if (!a || !b) return false;
    for (auto& r : a->m_Ignored)
        if (r.Get() == b) return true;
    return false;
}

void PhysicsWorld::SyncTransforms() { m_Impl->Sync(); }

} // namespace ew
