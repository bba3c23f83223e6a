/*
 * Start gathers the spawn points, then Update checks the switch, the clock, the living count and
 * the hour before Spawn makes one cannibal at a random point. m_AliveCannibals ties these
 * together: Spawn adds to it, the death callback removes from it, and LivingCount prunes it before
 * comparing with the maximum. The debug panel edits the same interval and maximum that Update
 * reads, so changes there take effect without a restart. RemoveAll works on the whole scene and
 * not just on the cannibals tracked here.
 */
#include "game/world/groups/CannibalSpawner.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/base/NumberText.h"
#include "engine/ui/Ui.h"
#include "game/core/AIEventHandler.h"
#include "game/core/Callback.h"
#include "game/world/groups/SceneTags.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void CannibalSpawner::Awake() {
    GetUi(GetApp()).Gui().AddPanel(*this, [this](DebugGui& gui) { DrawPanel(gui); });
}

void CannibalSpawner::Start() {
    // Gathered once, so a point that is added or activated after this is not used.
    m_SpawnPoints.clear();
    for (SceneObject* point : FindObjectsWithTag(GetScene(), kSpawnPointTag)) m_SpawnPoints.emplace_back(*point);
}

void CannibalSpawner::Update() {
    const float now = Time().TimeF();
    if (!m_EnableSpawning || !(now > m_LastUpdateTime)) return;
    // Being full or at the wrong hour does not move the clock. If the interval has already passed,
    // a freed place is filled on the next Update.
    if (LivingCount() >= m_MaxCount) return;
    if (!SpawnAllowedNow(m_SpawnMode, GetApp())) return;
    // Set before Spawn, so a failed attempt waits an interval too and its warning does not repeat
    // every frame.
    m_LastUpdateTime = now + m_SpawnInterval;
    Spawn();
}

std::int32_t CannibalSpawner::LivingCount() {
    // One taken away by anything but its death no longer counts.
    std::erase_if(m_AliveCannibals, [](const Ref<EntityEventHandler>& c) { return !c || c->IsDestroyRequested(); });
    return static_cast<std::int32_t>(m_AliveCannibals.size());
}

void CannibalSpawner::Spawn() {
    // Drops points that have been destroyed, so the one picked below can be dereferenced.
    std::erase_if(m_SpawnPoints, [](const Ref<SceneObject>& p) { return !p; });
    if (m_SpawnPoints.empty() || m_Prefabs.empty()) {
        GetLog().Warning("[CannibalSpawner] - '{}' has {}; nothing spawned", GetObject().Name(),
                         m_SpawnPoints.empty() ? "no object tagged \"Spawn Point\"" : "no templates");
        return;
    }
    Random& random = GetApp().GetRandom();
    const SceneObject& point = *m_SpawnPoints[static_cast<std::size_t>(random.Range(0, static_cast<int>(m_SpawnPoints.size())))];
    const std::string& path = m_Prefabs[static_cast<std::size_t>(random.Range(0, static_cast<int>(m_Prefabs.size())))];
    const Quaternion rotation = Euler(0.f, random.Range(-360.f, 360.f), 0.f);
    SceneObject* cannibal = GetApp().Instantiate(path, point.GetTransform().Position(), rotation);
    if (!cannibal) return; // the templates have said why
    EntityEventHandler* hub = cannibal->GetComponent<EntityEventHandler>();
    // Without an event handler there is no death to listen to, so the cannibal stays in the scene
    // but does not count toward the maximum.
    if (!hub) return;
    m_AliveCannibals.emplace_back(*hub);
    Ref<EntityEventHandler> alive(*hub);
    hub->Death.AddListener(Callback<>(*this, [this, alive] { On_CannibalDeath(alive.Get()); }));
}

void CannibalSpawner::On_CannibalDeath(EntityEventHandler* cannibal) {
    std::erase_if(m_AliveCannibals, [cannibal](const Ref<EntityEventHandler>& c) { return c.Get() == cannibal; });
}

void CannibalSpawner::RemoveAll() {
    net::NetworkService* network = Network();
    // Found by component and name, so cannibals from other sources go as well. The name match is
    // by part and by case: "Cannibal_02" matches, "cannibal" does not.
    for (AIEventHandler* hub : GetScene().FindComponents<AIEventHandler>(true)) {
        SceneObject& creature = hub->GetObject();
        if (creature.IsDestroyRequested() || creature.Name().find(kCannibalName) == std::string::npos) continue;
        const net::NetworkView* view = creature.GetComponent<net::NetworkView>();
        // Made on this device alone, so destroying it here is enough.
        if (!view || !view->IsNetworkInstantiated()) {
            GetApp().Destroy(creature);
            continue;
        }
        // Gone here alone, a networked creature would live on for the others and its owner would
        // keep running it.
        const bool mayTake = network && (view->OwnerActor() == network->LocalActor() || network->IsMasterClient());
        // The owner may take its own creature and the master client may take anyone's. Without a
        // room service neither applies and the creature stays.
        if (mayTake) {
            network->Destroy(creature);
        } else {
            GetLog().Info("[CannibalSpawner] - Left '{}' (view {}) alone: it belongs to player {}", creature.Name(),
                          view->ViewId(), view->OwnerActor());
        }
    }
    // Emptied whatever the loop took, so the living count starts again from zero.
    m_AliveCannibals.clear();
}

void CannibalSpawner::DrawPanel(DebugGui& gui) {
    if (!m_ShowGUI) return;
    constexpr float kLeft = 8.f, kWidth = 128.f, kHeight = 20.f, kGap = 4.f;
    float y = 64.f;
    gui.Label({kLeft, y, 256.f, kHeight}, "# CANNIBAL SPAWNER");
    // Each call moves down one row and returns its top: the title is at 64, then come 88, 112 and
    // so on. The order of the calls is therefore the layout.
    auto next = [&y] { y += kHeight + kGap; return y; };

    m_EnableSpawning = gui.Toggle({kLeft, next(), kWidth, kHeight}, m_EnableSpawning, "Enable Spawning");
    gui.Label({kLeft, next(), kWidth, kHeight}, "Spawn Interval: " + FormatFloat(m_SpawnInterval));
    // Cut to whole seconds, so 37.8 becomes 37. As the result is stored on each draw, an authored
    // fraction is lost once the panel shows.
    m_SpawnInterval = std::trunc(gui.HorizontalSlider({kLeft, next(), kWidth, kHeight}, m_SpawnInterval, 3.f, 120.f));
    gui.Label({kLeft, next(), kWidth, kHeight}, "Max Count: " + std::to_string(m_MaxCount));
    // A maximum below the living count removes no one; it holds back new spawns until enough have
    // gone.
    m_MaxCount = static_cast<std::int32_t>(
        std::trunc(gui.HorizontalSlider({kLeft, next(), kWidth, kHeight}, static_cast<float>(m_MaxCount), 0.f, 99.f)));
    if (gui.Button({kLeft, next(), kWidth, kHeight}, "Remove All")) RemoveAll();
}

} // namespace ew::game
