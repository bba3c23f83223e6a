#pragma once
// A point of the map round which creatures come and go. While the local player is near and looking
// away, at the hours it allows, it network-instantiates creatures ("Animals/" + template name) near
// itself, one per spawn interval, up to its maximum; the spawning device owns them. When the player
// has gone far away, the device that owns the group's view takes back the creatures it made here,
// but never one that sees a player.
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/core/Callback.h"
#include "game/world/groups/SpawnTime.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class SceneObject;
class Transform;
} // namespace ew

namespace ew::game {

class EntityEventHandler;

class AIGroup : public net::NetworkBehaviour {
public:
    using SpawnMode = game::SpawnMode;
    static constexpr const char* kTemplateFolder = "Animals/";
    // Beyond the reach of a group by this much more, the player is far enough to take creatures back.
    static constexpr float kRemoveMargin = 10.f;

    // ---- authored with the map
    Color m_GroupColor{0.f, 1.f, 0.f, 0.3f};
    Color m_DetectColor{1.f, 1.f, 0.f, 0.15f};
    bool m_EnableSpawning = true;
    bool m_MakeAgentsChildren = true;
    // Names of creature templates under "Animals/".
    std::vector<std::string> m_Prefabs;
    float m_GroupRadius = 10.f;
    float m_DetectRadius = 10.f;
    std::int32_t m_MaxCount = 3;
    SpawnMode m_SpawnMode = SpawnMode::AllDay;
    float m_SpawnInterval = 30.f;
    std::int32_t UpdateInterval = 5; // seconds between group checks

    // ---- run time
    float m_LastUpdateTime = 0.f; // no spawn before this game time
    float timeTemp = 0.f;         // game time of the last group check
    std::int32_t agentsCount = 0;

    // The game controller calls this when it spawns the local player; the group follows the
    // controller's player object (the argument is not used).
    void SetPlayer(const Transform& player);
    void On_AgentDeath(EntityEventHandler* agent);

    const std::vector<Ref<EntityEventHandler>>& AliveAgents() const { return m_AliveAgents; }
    SceneObject* Player() const { return m_Player.Get(); }
    // The group check now, whatever the interval (Update runs it every UpdateInterval seconds).
    void CheckGroup();
    // Spawns one creature when the time of day allows it.
    void TrySpawn();
    void RemoveAllAgents();

protected:
    void Update() override;

private:
    // Forgets creatures that are gone and counts the rest.
    void Recount();
    Vector3 SpawnPosition();

    std::vector<Ref<EntityEventHandler>> m_AliveAgents;
    Ref<SceneObject> m_Player;
};

} // namespace ew::game
