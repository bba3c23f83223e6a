#include "engine/physics/CharacterController.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

namespace ew {

namespace {
constexpr int kMaxSlides = 4;
constexpr float kTiny = 1e-5f;

bool ControllerFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

struct CharacterController::Contact {
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;
    Vector3 point{0.f};
    Vector3 normal{0.f};
    Vector3 moveDirection{0.f};
    float moveLength = 0.f;
};

struct CharacterController::MoveResult {
    Vector3 center{0.f};
    unsigned flags = kCollisionNone;
    bool landedTooSteep = false;
    std::vector<Contact> contacts;
};

void CharacterController::SetHeight(float height) {
    if (!std::isfinite(height)) return;
    m_Height = std::max(height, 2.f * m_Radius);
    m_StepOffset = std::min(m_StepOffset, m_Height);
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.f) return;
    m_Radius = radius;
    m_Height = std::max(m_Height, 2.f * m_Radius);
    ShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (std::isfinite(degrees)) m_SlopeLimit = std::clamp(degrees, 0.f, 90.f);
}

void CharacterController::SetStepOffset(float metres) {
    if (std::isfinite(metres)) m_StepOffset = std::clamp(metres, 0.f, m_Height);
}

void CharacterController::SetSkinWidth(float metres) {
    if (std::isfinite(metres)) m_SkinWidth = std::clamp(metres, 0.0001f, m_Radius);
}

Vector3 CharacterController::WorldCenter() const { return GetTransform().Position() + Center(); }

// One attempt at a move from a capsule centre: up (the climb and the step offset), across
// (sliding along what blocks it), then down (the fall and the step offset taken back).
CharacterController::MoveResult CharacterController::Sweep(const Vector3& startCenter, const Vector3& displacement,
                                                           float stepUp) const {
    PhysicsWorld& world = *World();
    MoveResult r;
    r.center = startCenter;
    const float cosLimit = std::cos(glm::radians(m_SlopeLimit));

    // Moves along a straight line and stops a skin width off whatever it meets. It looks a skin
    // width past the move, so that a surface it rests against counts as met even when the move is
    // shorter than the gap (on a slope the gap along the path is wider than the skin).
    auto advance = [&](const Vector3& delta, SweepHit& hit) -> bool {
        float length = glm::length(delta);
        if (length < kTiny) return false;
        Vector3 dir = delta / length;
        if (!world.SweepController(*this, r.center, dir * (length + m_SkinWidth), hit)) {
            r.center += delta;
            return false;
        }
        // Back off along the path so the gap to the surface is the skin width.
        float facing = std::max(-glm::dot(dir, hit.normal), 0.05f);
        float travel = std::clamp(hit.distance - m_SkinWidth / facing, 0.f, length);
        hit.distance = travel;
        r.center += dir * travel;
        r.contacts.push_back({Ref<Collider>(hit.collider), Ref<RigidBody>(hit.rigidBody), hit.point, hit.normal, dir, length});
        return true;
    };

    const float feet = startCenter.y - m_Height * 0.5f;
    float up = std::max(displacement.y, 0.f);
    float down = std::max(-displacement.y, 0.f);
    Vector3 across(displacement.x, 0.f, displacement.z);

    // Up.
    float raised = 0.f;
    if (up + stepUp > kTiny) {
        float before = r.center.y;
        SweepHit hit;
        if (advance(Vector3(0.f, up + stepUp, 0.f), hit) && up > 0.f && hit.distance < up) r.flags |= kCollisionAbove;
        raised = std::max(0.f, r.center.y - before - up);
    }

    // Across.
    Vector3 remaining = across;
    for (int i = 0; i < kMaxSlides && glm::length(remaining) > kTiny; ++i) {
        float length = glm::length(remaining);
        Vector3 dir = remaining / length;
        SweepHit hit;
        if (!advance(remaining, hit)) break;
        Vector3 n = hit.normal;
        Vector3 plane = n;
        // Anything met above the step offset is a wall, however the round bottom slants it.
        bool aboveStep = hit.point.y > feet + m_StepOffset + m_SkinWidth;
        if (n.y < cosLimit || aboveStep) {
            // Too steep to walk up (or a wall): slide along it without climbing.
            r.flags |= kCollisionSides;
            plane = Vector3(n.x, 0.f, n.z);
            float len = glm::length(plane);
            if (len < kTiny) break;
            plane /= len;
        }
        Vector3 left = dir * std::max(0.f, length - hit.distance);
        remaining = left - plane * glm::dot(left, plane);
        if (plane == n) {
            // Up a walkable slope: keep the ground speed instead of losing it to the climb.
            float flat = std::sqrt(remaining.x * remaining.x + remaining.z * remaining.z);
            float wanted = std::sqrt(left.x * left.x + left.z * left.z);
            if (flat > kTiny) remaining *= std::min(wanted / flat, 4.f);
        }
        if (glm::dot(remaining, across) <= 0.f) break;
    }

    // Down.
    remaining = Vector3(0.f, -(down + raised), 0.f);
    for (int i = 0; i < kMaxSlides && glm::length(remaining) > kTiny; ++i) {
        float length = glm::length(remaining);
        Vector3 dir = remaining / length;
        SweepHit hit;
        if (!advance(remaining, hit)) break;
        Vector3 n = hit.normal;
        if (n.y > 0.f) r.flags |= kCollisionBelow;
        if (n.y > 0.f && n.y < cosLimit && hit.point.y <= feet + m_StepOffset + m_SkinWidth) {
            // The round bottom on an edge within reach reports the edge's slant: look at the
            // ground itself, just past the edge.
            Vector3 flat(n.x, 0.f, n.z);
            float len = glm::length(flat);
            Vector3 probe = hit.point + Vector3(0.f, 0.05f, 0.f) - (len > kTiny ? flat / len * 0.02f : Vector3(0.f));
            SweepHit ground;
            if (world.RaycastForController(*this, Ray{probe, Vec3::down}, 0.1f, ground) && ground.normal.y >= cosLimit)
                n = ground.normal;
        }
        if (n.y >= cosLimit) {
            r.landedTooSteep = false;
            break;
        }
        // Ground too steep to stand on blocks like a wall.
        r.flags |= kCollisionSides;
        if (n.y > 0.f) r.landedTooSteep = true;
        // Slide down what is too steep to stand on.
        Vector3 left = dir * std::max(0.f, length - hit.distance);
        remaining = left - n * glm::dot(left, n);
        if (remaining.y > 0.f) break;
    }
    return r;
}

unsigned CharacterController::Move(const Vector3& displacement) {
    if (!World() || !ControllerFinite(displacement)) return kCollisionNone;
    Transform& t = GetTransform();
    const Vector3 startPosition = t.Position();
    if (glm::length(displacement) < std::max(m_MinMoveDistance, kTiny)) {
        m_Velocity = Vector3(0.f);
        return m_Flags;
    }
    Vector3 center = startPosition + Center();
    // Something may have moved into the capsule since the last move.
    center += World()->ResolveControllerPenetration(*this, center);

    bool across = displacement.x * displacement.x + displacement.z * displacement.z > kTiny * kTiny;
    MoveResult result = Sweep(center, displacement, across ? m_StepOffset : 0.f);
    // The step offset must not carry it up ground it could not walk up.
    if (across && m_StepOffset > 0.f && result.landedTooSteep && result.center.y > center.y + kTiny)
        result = Sweep(center, displacement, 0.f);

    bool inSync = World()->InSync();
    t.SetPosition(result.center - Center());
    World()->ControllerMoved(*this, inSync);
    m_Flags = result.flags;
    float dt = GetApp().Time().DeltaTime();
    m_Velocity = dt > 0.f ? (t.Position() - startPosition) / dt : Vector3(0.f);

    // Contacts go out once the controller stands where it ends up.
    std::vector<Ref<Component>> listeners;
    for (auto& comp : GetObject().Components())
        if (dynamic_cast<PhysicsListener*>(comp.get())) listeners.emplace_back(comp.get());
    if (!listeners.empty()) {
        Ref<CharacterController> self(this);
        for (auto& c : result.contacts) {
            if (!c.collider) continue;
            ControllerColliderHit hit{self, c.collider, c.rigidBody, Ref<SceneObject>(&c.collider->GetObject()),
                                      c.point, c.normal, c.moveDirection, c.moveLength};
            for (auto& ref : listeners) {
                Component* comp = ref.Get();
                if (!comp || !comp->IsActiveAndEnabled() || !self) continue;
                dynamic_cast<PhysicsListener*>(comp)->OnControllerColliderHit(hit);
            }
        }
    }
    return m_Flags;
}

} // namespace ew
