#pragma once
// A player driven by its movement motor in a small world of boxes: capsule 2 m tall, 0.5 m radius,
// feet at the object's origin, on a floor at y = 0.
#include "engine/core/Core.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/CCDrivenController.h"
#include "testkit/TestDevice.h"

#include <cmath>
#include <string>
#include <vector>

namespace ew::testkit {

struct MotorScene : TestDevice {
    PhysicsWorld& world = PhysicsWorld::Of(app);
    SceneObject& player;
    game::PlayerEventHandler& hub;
    CharacterController& cc;
    game::CCDrivenController& motor;
    std::vector<float> landings; // every Land the hub sent

    explicit MotorScene(const Vector3& feet = Vector3(0.f), bool floor = true)
        : player(scene().CreateObject("Player")), hub(player.AddComponent<game::PlayerEventHandler>()),
          cc(AddController(player, feet)), motor(player.AddComponent<game::CCDrivenController>()) {
        if (floor) Box("Floor", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f});
        hub.Land.AddListener(game::Callback<float>::Unowned([this](float speed) { landings.push_back(speed); }));
    }

    SceneObject& Object(const std::string& name, const Vector3& position) {
        SceneObject& o = scene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o;
    }
    BoxCollider& Box(const std::string& name, const Vector3& centre, const Vector3& size) {
        auto& b = Object(name, centre).AddComponent<BoxCollider>();
        b.SetSize(size);
        return b;
    }
    // A ramp that rises along +x from (startX, 0), `degrees` steep, 6 m wide around z = 0.
    BoxCollider& Ramp(float degrees, float startX = 2.f, float length = 20.f) {
        auto& ramp = Box("Ramp", Vector3(0.f), {length, 1.f, 6.f});
        const float a = glm::radians(degrees);
        ramp.GetTransform().SetRotation(Euler(0.f, 0.f, degrees));
        const Vector3 topCentre(-std::sin(a) * 0.5f, std::cos(a) * 0.5f, 0.f);
        const Vector3 lowerEdge = topCentre + Vector3(-std::cos(a) * length / 2.f, -std::sin(a) * length / 2.f, 0.f);
        ramp.GetTransform().SetPosition(Vector3(startX, 0.f, 0.f) - lowerEdge);
        return ramp;
    }
    // A solid wall with a thin trigger tagged "Ladder" in front of it, facing +z (its forward points
    // at the wall).
    SceneObject& Ladder(float wallZ, float height) {
        Box("LadderWall", {0.f, height / 2.f, wallZ + 0.25f}, {2.f, height, 0.5f});
        auto& trigger = Box("Ladder", {0.f, height / 2.f, wallZ - 0.15f}, {2.f, height, 0.3f});
        trigger.SetTrigger(true);
        trigger.GetObject().SetTag("Ladder");
        return trigger.GetObject();
    }

    Vector3 Feet() const { return player.GetTransform().Position(); }
    void Place(const Vector3& feet, float yawDegrees = 0.f) {
        player.GetTransform().SetPositionAndRotation(feet, Euler(0.f, yawDegrees, 0.f));
    }
    void Stick(const Vector2& input) { hub.MovementInput.Set(input); }
    void Look(const Vector3& direction) { hub.LookDirection.Set(glm::normalize(direction)); }
    void Seconds(float seconds) { Frame(static_cast<int>(std::lround(seconds / kFrame))); }
    // Lets the player settle on the ground after being placed.
    void Settle() { Seconds(0.5f); }
    static float Flat(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

private:
    static CharacterController& AddController(SceneObject& o, const Vector3& feet) {
        o.GetTransform().SetPosition(feet);
        auto& c = o.AddComponent<CharacterController>();
        c.SetCenter({0.f, 1.f, 0.f});
        c.SetSlopeLimit(45.f);
        c.SetStepOffset(0.3f);
        // The skin is left at its default, as on the game's player.
        return c;
    }
};

} // namespace ew::testkit
