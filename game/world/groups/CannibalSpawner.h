#pragma once
// Spawns cannibals on this device only (no network) at the scene's objects tagged "Spawn Point",
// one per spawn interval at the hours it allows, up to its maximum; with a debug panel to switch it,
// change its interval and maximum and take every cannibal away.
#include "engine/core/Object.h"
#include "game/world/groups/SpawnTime.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class DebugGui;
class SceneObject;
} // namespace ew

namespace ew::game {

class EntityEventHandler;

class CannibalSpawner : public net::NetworkBehaviour {
public:
    using SpawnMode = game::SpawnMode;
    static constexpr const char* kSpawnPointTag = "Spawn Point";
    static constexpr const char* kCannibalName = "Cannibal";

    // ---- authored in the scene
    bool m_ShowGUI = true;
    bool m_EnableSpawning = true;
    std::int32_t m_MaxCount = 20;
    SpawnMode m_SpawnMode = SpawnMode::AllDay;
    float m_SpawnInterval = 30.f;
    // Paths of the object templates to copy.
    std::vector<std::string> m_Prefabs;

    // ---- run time
    float m_LastUpdateTime = 0.f;

    void On_CannibalDeath(EntityEventHandler* cannibal);
    // What the panel's "Remove All" does. Creatures the room service made go through it, for every
    // player, when this device may take them; a copy of another player's is left alone.
    void RemoveAll();

    const std::vector<Ref<SceneObject>>& SpawnPoints() const { return m_SpawnPoints; }
    const std::vector<Ref<EntityEventHandler>>& AliveCannibals() const { return m_AliveCannibals; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Spawn();
    void DrawPanel(DebugGui& gui);
    std::int32_t LivingCount();

    std::vector<Ref<SceneObject>> m_SpawnPoints;
    std::vector<Ref<EntityEventHandler>> m_AliveCannibals;
};

} // namespace ew::game
