#pragma once
// Devices of one room on the small test map with creature groups placed by the test: each group
// carries its scene view and is handed the local player through the game controller, as on the
// island. The creatures are small ones of our own ("Animals/Dummy"): a hub, a network view and a
// brain with its senses (no navigation agent: they stand where they were made).
#include "core/GameFixture.h"
#include "engine/math/Rotation.h"
#include "engine/nav/NavMeshService.h"
#include "engine/physics/Collider.h"
#include "game/core/AIEventHandler.h"
#include "game/core/MonoSingleton.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/Attack.h"
#include "game/world/ai/actions/Chase.h"
#include "game/world/ai/actions/Patrol.h"
#include "game/world/groups/AIGroup.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ew::groupfixture {

inline constexpr const char* kDummy = "Dummy";
inline constexpr std::int32_t kGroupViewId = 500;

inline void BuildDummy(SceneObject& root) {
    root.AddComponent<net::NetworkView>();
    root.AddComponent<game::AIEventHandler>();
    auto& settings = root.AddComponent<game::AISettings>();
    settings.m_Detection.m_TargetSearchDelay = 0.2f;
    auto& brain = root.AddComponent<game::AIBrain>();
    brain.m_AvailableActions = {std::make_shared<game::Chase>(), std::make_shared<game::Attack>()};
    brain.m_AvailableGoals = {std::make_shared<game::KillPlayer>()};
    brain.m_Fallback = std::make_shared<game::Patrol>();
}

// A 200 m square floor round the origin.
inline NavMeshGeometry Floor() {
    NavMeshGeometry g;
    int a = g.AddVertex({-100.f, 0.f, -100.f}), b = g.AddVertex({100.f, 0.f, -100.f});
    int c = g.AddVertex({-100.f, 0.f, 100.f}), d = g.AddVertex({100.f, 0.f, 100.f});
    g.AddTriangle(a, c, b);
    g.AddTriangle(b, c, d);
    return g;
}

struct GroupRoom : gamefixture::GameRoom {
    explicit GroupRoom(int devices) : GameRoom(devices) {
        room.RegisterTemplate(std::string(game::AIGroup::kTemplateFolder) + kDummy, BuildDummy);
        EnterMap();
    }

    // The same group, at the same place and with the same view, on every device; the game
    // controller hands it the player by spawning the player again.
    void PlaceGroup(const Vector3& at, game::SpawnMode mode = game::SpawnMode::AllDay) {
        for (std::size_t i = 0; i < room.Size(); ++i) {
            SceneObject& o = Device(i).Scenes().ActiveScene().CreateObject("Group");
            o.GetTransform().SetPosition(at);
            o.AddComponent<net::NetworkView>().SetSceneViewId(kGroupViewId);
            auto& group = o.AddComponent<game::AIGroup>();
            group.m_Prefabs = {kDummy};
            group.m_SpawnMode = mode;
            Controller(i).AIGroups.emplace_back(group);
            Controller(i).Respawn();
        }
        room.Settle();
    }
    game::AIGroup& Group(std::size_t i) { return *Device(i).Scenes().ActiveScene().FindFirstComponent<game::AIGroup>(); }

    // Stands device i's player at a point, facing along `facing` (across the ground): the look
    // turns the body.
    void Stand(std::size_t i, const Vector3& at, const Vector3& facing) {
        LocalPlayer(i)->GetTransform().SetPosition(at);
        const float yaw = glm::degrees(std::atan2(facing.x, facing.z));
        if (game::MouseLook* look = LocalManager(i).mouseLook.Get()) look->SetLookAngles(Vector2(0.f, yaw));
        LocalPlayer(i)->GetTransform().SetRotation(Euler(0.f, yaw, 0.f));
    }
    void SetNight(std::size_t i, bool night) {
        game::MonoSingleton<game::TimeOfDay>::Instance(Device(i))->State.Set(night ? game::ET::TimeOfDay::Night
                                                                                      : game::ET::TimeOfDay::Day);
    }
    // A player's body (hub and collider) standing at a point of device i's scene.
    SceneObject& Watcher(std::size_t i, const Vector3& at) {
        SceneObject& o = Device(i).Scenes().ActiveScene().CreateObject("Watcher");
        o.GetTransform().SetPosition(at);
        o.AddComponent<game::PlayerEventHandler>();
        o.AddComponent<BoxCollider>().SetSize(Vector3(0.6f, 1.8f, 0.6f));
        return o;
    }
    // The creatures device i holds, its own and the others'.
    std::vector<game::AIEventHandler*> Creatures(std::size_t i) {
        return Device(i).Scenes().ActiveScene().FindComponents<game::AIEventHandler>();
    }
    std::size_t Count(std::size_t i) { return Creatures(i).size(); }
    // Steps the room until device i holds that many creatures; false if it never did in time.
    bool StepUntilCount(std::size_t i, std::size_t count, float seconds) {
        for (int f = 0; f < static_cast<int>(seconds / testkit::TestRoom::kFrame); ++f) {
            if (Count(i) >= count) return true;
            room.Step();
        }
        return Count(i) >= count;
    }
};

} // namespace ew::groupfixture
