// Colliders, bodies and controllers entering and leaving the world.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>

namespace ew {

using detail::EntryKind;
using detail::FromBt;
using detail::PhysicsEntry;

// Turns colliders, bodies and controllers into Bullet objects and takes them out again. A solid
// collider below a registered rigid body becomes a child of that body's entry; a trigger, a
// controller or a free collider gets an entry and a Bullet object of its own. FindBody walks up to
// the nearest body that has an entry, so a body sets m_Entry before its colliders look for it and
// clears it before they look elsewhere. When a body gains or loses a child, RebuildBody makes its
// compound anew and numbers the children.
RigidBody* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (SceneObject* o = &c.GetObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->m_Entry) return rb;
    return nullptr;
}

void PhysicsWorld::Register(Collider& c) {
    if (c.m_World) return;
    c.m_World = this;
    // A collider that leaves and returns gets a higher number, which is why code that moves
    // several at once sorts them by the old one first.
    c.m_Order = ++m_Impl->nextId;
    RigidBody* body = c.Shape() == ColliderShape::Controller ? nullptr : m_Impl->FindBody(c);
    if (body && !c.IsTrigger()) {
        PhysicsEntry& e = *body->m_Entry;
        // Children stay in order of entry, so a body's shape does not depend on enable order.
        e.children.push_back(&c);
        c.m_Entry = &e;
        m_Impl->RebuildBody(e);
        return;
    }
    EntryKind kind = c.Shape() == ColliderShape::Controller ? EntryKind::Controller
                     : c.IsTrigger()                         ? EntryKind::Trigger
                                                             : EntryKind::Static;
    PhysicsEntry& e = m_Impl->NewEntry(kind);
    e.collider = &c;
    e.transform = &c.GetTransform();
    // A trigger below a body stays out of the compound but keeps this link, so Simulate can move
    // it along and unregistering the body can find it.
    e.body = body;
    e.object = std::make_unique<btCollisionObject>();
    e.object->setUserPointer(&e);
    e.shape = m_Impl->BuildShape(c, c.GetTransform().LossyScale(), e, false);
    e.object->setCollisionShape(e.shape.get());
    int flags = e.object->getCollisionFlags();
    if (kind == EntryKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (kind == EntryKind::Controller || kind == EntryKind::Trigger) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Kept awake, since Bullet skips a pair in which both objects sleep; a trigger would
        // otherwise miss a body resting inside it.
        e.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    e.object->setCollisionFlags(flags);
    c.m_Entry = &e;
    if (c.Shape() == ColliderShape::Terrain) {
        e.terrain = true;
        m_Impl->terrains.push_back(&e);
    }
    // The pose comes first: Bullet takes the broadphase box from it as the object is added.
    m_Impl->PlaceStandalone(e);
    m_Impl->AddToWorld(e);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.m_World != this || !c.m_Entry) {
        c.m_World = nullptr;
        c.m_Entry = nullptr;
        return;
    }
    PhysicsEntry& e = *c.m_Entry;
    c.m_Entry = nullptr;
    c.m_World = nullptr;
    c.m_ChildIndex = -1;
    if (e.kind == EntryKind::Body) {
        e.children.erase(std::remove(e.children.begin(), e.children.end(), &c), e.children.end());
        m_Impl->RebuildBody(e);
        return;
    }
    m_Impl->DeleteEntry(e);
}

void PhysicsWorld::Rebuild(Collider& c) {
    if (c.m_World != this || !c.m_Entry) return;
    PhysicsEntry& e = *c.m_Entry;
    if (e.kind == EntryKind::Body) {
        m_Impl->RebuildBody(e);
        return;
    }
    // A change of trigger flag changes the kind of entry: enter the world again.
    bool trigger = e.kind == EntryKind::Trigger;
    // A trigger below a body that turns solid, for instance, gives up its own entry and becomes a
    // child of the body. Controllers are left out because their kind of entry does not depend on
    // the flag: with it set, they would re-enter on each call.
    if (c.Shape() != ColliderShape::Controller && trigger != c.IsTrigger()) {
        Unregister(c);
        Register(c);
        return;
    }
    m_Impl->RemoveFromWorld(e);
    e.meshArrays.clear();
    auto shape = m_Impl->BuildShape(c, c.GetTransform().LossyScale(), e, false);
    e.object->setCollisionShape(shape.get());
    e.shape = std::move(shape);
    // Keep only the data the new shape points into.
    if (e.meshVertices.size() > 1) {
        // BuildShape appends, so the last arrays belong to the new shape. Moving a vector forward
        // takes its heap buffer along, so the addresses Bullet holds stay valid.
        e.meshVertices.erase(e.meshVertices.begin(), e.meshVertices.end() - 1);
        e.meshIndices.erase(e.meshIndices.begin(), e.meshIndices.end() - 1);
    }
    m_Impl->PlaceStandalone(e);
    m_Impl->AddToWorld(e);
}

namespace {
// Colliders below an object that are in the world, for moving them in and out of a body.
std::vector<Collider*> RegisteredBelow(SceneObject& root) {
    std::vector<Collider*> out;
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}
} // namespace

void PhysicsWorld::Register(RigidBody& body) {
    if (body.m_World) return;
    body.m_World = this;
    PhysicsEntry& e = m_Impl->NewEntry(EntryKind::Body);
    e.body = &body;
    e.transform = &body.GetTransform();
    e.shape = std::make_unique<btCompoundShape>();
    e.emptyShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(body.Mass(), nullptr, e.emptyShape.get());
    e.object = std::make_unique<btRigidBody>(info);
    e.object->setUserPointer(&e);
    body.m_Entry = &e;
    // Colliders already in the world below it join it, in their order of entry.
    auto colliders = RegisteredBelow(body.GetObject());
    std::sort(colliders.begin(), colliders.end(), [](Collider* a, Collider* b) { return a->m_Order < b->m_Order; });
    for (Collider* c : colliders) {
        if (c->Shape() == ColliderShape::Controller) continue;
        if (m_Impl->FindBody(*c) != &body) continue;
        Unregister(*c);
        Register(*c);
    }
    // Needed even when no collider joined: this is what places the body, sets its mass and adds it
    // to the world.
    m_Impl->RebuildBody(e);
}

void PhysicsWorld::Unregister(RigidBody& body) {
    if (body.m_World != this || !body.m_Entry) {
        body.m_World = nullptr;
        body.m_Entry = nullptr;
        return;
    }
    PhysicsEntry& e = *body.m_Entry;
    body.m_Entry = nullptr;
    body.m_World = nullptr;
    // Copied, because the entry is deleted before the members are registered again. The loop below
    // only collects the triggers, since unregistering one deletes from the list being walked.
    std::vector<Collider*> members = e.children;
    for (auto& other : m_Impl->entries)
        if (other->IsTrigger() && other->body == &body) members.push_back(other->collider);
    for (Collider* c : members) {
        // Children are just detached; going through Unregister would rebuild the departing body
        // once for each of them.
        if (c->m_Entry == &e) {
            c->m_Entry = nullptr;
            c->m_World = nullptr;
        } else {
            Unregister(*c);
        }
    }
    e.children.clear();
    m_Impl->DeleteEntry(e);
    // They stand on their own now, or join a body further up.
    std::sort(members.begin(), members.end(), [](Collider* a, Collider* b) { return a->m_Order < b->m_Order; });
    for (Collider* c : members)
        if (c->IsActiveAndEnabled() && !c->GetObject().IsDestroyRequested()) Register(*c);
}

void PhysicsWorld::ApplySettings(RigidBody& body) {
    if (body.m_World != this || !body.m_Entry) return;
    PhysicsEntry& e = *body.m_Entry;
    m_Impl->RebuildBody(e);
}

bool PhysicsWorld::InSync() const { return m_App.TransformVersion() == m_Impl->syncedVersion; }

// wasInSync tells whether the world was in step before the move. If so, and the controller has no
// children, its own move is the only change, and the synced version can advance without Sync
// walking the entries.
void PhysicsWorld::ControllerMoved(CharacterController& controller, bool wasInSync) {
    PhysicsEntry* e = controller.m_Entry;
    if (!e || e->kind != EntryKind::Controller) return;
    m_Impl->PlaceStandalone(*e);
    // Objects below the controller moved with it: they still need the full look.
    if (wasInSync && controller.GetTransform().ChildCount() == 0) m_Impl->syncedVersion = m_App.TransformVersion();
}

Bounds PhysicsWorld::WorldBounds(const Collider& c) {
    if (!c.m_Entry) return Bounds();
    SyncTransforms();
    PhysicsEntry& e = *c.m_Entry;
    btVector3 lo, hi;
    if (e.kind == EntryKind::Body && c.m_ChildIndex >= 0) {
        auto* compound = static_cast<btCompoundShape*>(e.shape.get());
        btTransform childWorld = e.object->getWorldTransform() * compound->getChildTransform(c.m_ChildIndex);
        compound->getChildShape(c.m_ChildIndex)->getAabb(childWorld, lo, hi);
    } else {
        e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), lo, hi);
    }
    return Bounds::MinMax(FromBt(lo), FromBt(hi));
}

int PhysicsWorld::ColliderCount() const {
    int n = 0;
    // A body with three children counts 3, one without children 0, and a trigger, controller or
    // static collider 1.
    for (auto& e : m_Impl->entries) n += e->kind == EntryKind::Body ? static_cast<int>(e->children.size()) : 1;
    return n;
}

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (auto& e : m_Impl->entries) n += e->kind == EntryKind::Body;
    return n;
}

} // namespace ew
