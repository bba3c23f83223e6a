/*
 * Keeps a Box2D world and the buttons of one area in step, in both directions. Add gives each
 * button a static body; a drag makes one dynamic through SetDynamic and steers it with
 * SetVelocity. LateUpdate then copies the fixed buttons into the world, steps it, and writes the
 * dynamic bodies' positions back to their buttons. Only a button registered through Add is
 * affected; calls for others do nothing.
 */
#include "game/frontend/ButtonPhysics.h"

#include "engine/core/Core.h"
#include "engine/ui/RectNode.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace ew::game {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Vec2 ToWorld(Vector2 v) { return {v.x * ButtonPhysics::kUnitsPerCanvasUnit, v.y * ButtonPhysics::kUnitsPerCanvasUnit}; }
Vector2 FromWorld(const b2Vec2& v) { return {v.x / ButtonPhysics::kUnitsPerCanvasUnit, v.y / ButtonPhysics::kUnitsPerCanvasUnit}; }

} // namespace

struct ButtonPhysics::Body {
    Ref<RectNode> button;
    // Owned by the b2World, so it has to be destroyed there before this entry is dropped.
    b2Body* body = nullptr;
};

struct ButtonPhysics::World {
    b2World world{b2Vec2(0.f, 0.f)}; // a screen has no down
    std::vector<Body> bodies;
};

ButtonPhysics::ButtonPhysics() : m_World(std::make_unique<World>()) {}
ButtonPhysics::~ButtonPhysics() = default;

RectNode* ButtonPhysics::Area() const { return GetObject().GetComponent<RectNode>(); }

Vector2 ButtonPhysics::CentreInArea(const RectNode& button) { return button.RectInParent().Center(); }

// The pointer leads into the vector, so it holds only until Add or LateUpdate next changes the
// list.
ButtonPhysics::Body* ButtonPhysics::Find(const RectNode& button) const {
    for (Body& b : m_World->bodies)
        if (b.button.Get() == &button) return &b;
    return nullptr;
}

bool ButtonPhysics::Has(const RectNode& button) const { return Find(button) != nullptr; }

void ButtonPhysics::Add(RectNode& button, bool round) {
    if (Find(button)) return;
    // CentreInArea measures in the parent's space, so a button with another parent would get a
    // body in the wrong place.
    if (button.ParentNode() != Area()) {
        GetLog().Warning("[ButtonPhysics] - '{}' is not a button of the area '{}'; it gets no body", button.GetObject().Name(),
                         GetObject().Name());
        return;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToWorld(CentreInArea(button));
    def.fixedRotation = true;
    b2Body* body = m_World->world.CreateBody(&def);
    // Box2D boxes take half extents: a button of 200 by 100 canvas units gives 1 by 0.5.
    const Vector2 half = button.RectInParent().Size() * 0.5f * kUnitsPerCanvasUnit;
    b2FixtureDef fixture;
    fixture.density = 1.f;
    fixture.friction = 0.f; // a button pushed along another slides past it
    b2CircleShape circle;
    b2PolygonShape box;
    if (round) {
        // The shorter side sets the radius, so the circle stays within the button. The floor of
        // 0.01 keeps a button of no size from making a degenerate shape.
        circle.m_radius = std::max(0.01f, std::min(half.x, half.y));
        fixture.shape = &circle;
    } else {
        box.SetAsBox(std::max(0.01f, half.x), std::max(0.01f, half.y));
        fixture.shape = &box;
    }
    body->CreateFixture(&fixture);
    m_World->bodies.push_back({Ref<RectNode>(button), body});
}

void ButtonPhysics::SetDynamic(const RectNode& button, bool dynamic) {
    Body* b = Find(button);
    if (!b) return;
    b->body->SetType(dynamic ? b2_dynamicBody : b2_staticBody);
    b->body->SetLinearVelocity(b2Vec2(0.f, 0.f));
    if (dynamic) b->body->SetAwake(true);
}

bool ButtonPhysics::IsDynamic(const RectNode& button) const {
    const Body* b = Find(button);
    return b && b->body->GetType() == b2_dynamicBody;
}

void ButtonPhysics::SetVelocity(const RectNode& button, Vector2 velocity) {
    Body* b = Find(button);
    if (!b || b->body->GetType() != b2_dynamicBody) return;
    // A NaN or infinite speed would pass into the body's position and from there into the
    // button's.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) velocity = Vector2(0.f);
    b->body->SetLinearVelocity(ToWorld(velocity));
}

void ButtonPhysics::LateUpdate() {
    auto& bodies = m_World->bodies;
    // Buttons gone with their objects take their bodies with them.
    std::erase_if(bodies, [this](Body& b) {
        if (b.button) return false;
        m_World->world.DestroyBody(b.body);
        return true;
    });
    bool moving = false;
    for (Body& b : bodies) {
        if (b.body->GetType() == b2_dynamicBody) {
            moving = true;
            continue;
        }
        // Wherever code has put a fixed button, its body is there too.
        b.body->SetTransform(ToWorld(CentreInArea(*b.button)), 0.f);
    }
    if (!moving) return;
    const float dt = Time().DeltaTime();
    // A frame of 0.04 s gives 2.4, so 3 steps of about 0.0133 s. Beyond 8 steps the steps grow
    // longer instead of more, and the lower bound of 1 keeps the division valid when dt is 0.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxStep)), 1, 8);
    for (int i = 0; i < steps; ++i) m_World->world.Step(dt / static_cast<float>(steps), kVelocityIterations, kPositionIterations);
    for (Body& b : bodies) {
        if (b.body->GetType() != b2_dynamicBody) continue;
        RectNode& node = *b.button;
        // The move is applied as a difference because the anchored position need not equal the
        // centre: a body at x 1.2 is at 120 canvas units, so a centre at 100 shifts by 20.
        const Vector2 moved = FromWorld(b.body->GetPosition()) - CentreInArea(node);
        node.SetAnchoredPosition(node.AnchoredPosition() + moved);
    }
}

} // namespace ew::game
