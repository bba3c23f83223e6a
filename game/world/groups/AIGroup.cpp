/*
 * Update runs CheckGroup at intervals, and CheckGroup compares the player's distance with the
 * group's reach to choose between TrySpawn and RemoveAllAgents. m_AliveAgents is the shared
 * record: TrySpawn adds to it, deaths and removals take from it, and Recount derives agentsCount
 * from it. Two clocks run side by side: timeTemp spaces the checks and m_LastUpdateTime holds back
 * the next spawn. Nothing happens until SetPlayer has given the group a player.
 */
#include "game/world/groups/AIGroup.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/nav/NavMeshService.h"
#include "game/core/EntityEventHandler.h"
#include "game/core/GameStatics.h"
#include "game/world/groups/CreatureSight.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace ew::game {

void AIGroup::SetPlayer(const Transform&) { m_Player = GameStatics::Of(GetApp()).m_Player; }

void AIGroup::Update() {
    if (!m_Player) return;
    // With an interval of 5, a check at 20 s is followed by the next at 25 s. CheckGroup stamps
    // timeTemp on each path once it has a player.
    if (Time().Time() < static_cast<double>(timeTemp) + UpdateInterval) return;
    CheckGroup();
}

void AIGroup::CheckGroup() {
    SceneObject* player = m_Player.Get();
    if (!player) return;
    const float now = Time().TimeF();
    const Vector3 groupPosition = GetTransform().Position();
    const Transform& body = player->GetTransform();
    const float d = glm::distance(body.Position(), groupPosition);
    // With the default radii reach is 20: creatures come inside 20 and are taken back beyond 30.
    // Between the two nothing changes, so a player walking along the edge does not make creatures
    // come and go.
    const float reach = m_GroupRadius + m_DetectRadius;
    // Done before the count is used, so creatures that vanished since the last check free their
    // places now.
    Recount();
    // Because a full group keeps moving the spawn time, a lost creature is replaced after about a
    // whole interval and not at once.
    if (d < reach) {
        // A full group keeps pushing its next spawn back.
        if (agentsCount >= m_MaxCount) m_LastUpdateTime = now + m_SpawnInterval;
        // Switching spawning off affects the near case alone; creatures are still taken back when
        // the player goes far away.
        if (!m_EnableSpawning) {
            timeTemp = now;
            return;
        }
        if (now > m_LastUpdateTime && agentsCount < m_MaxCount) {
            // The test uses the group's centre, not the spawn point: facing (0, 0, 1) with the
            // group 8 units behind gives -8, which passes. If the player is facing the group, the
            // spawn time is left alone and the next check tries again.
            timeTemp = now;
            // Only behind the player's back, so nobody sees a creature appear.
            if (glm::dot(body.Forward(), groupPosition - body.Position()) < 0.f) TrySpawn();
            return;
        }
    } else if (agentsCount > 0 && d > reach + kRemoveMargin) {
        RemoveAllAgents();
    }
    timeTemp = now;
}

Vector3 AIGroup::SpawnPosition() {
    Random& random = GetApp().GetRandom();
    // The two coordinates come from separate draws, so together they can reach past the circle:
    // 0.9 and 0.9 with a radius of 10 give a point about 12.7 away.
    const float a = random.InsideUnitCircle().x;
    const float b = random.InsideUnitCircle().y;
    Vector3 position = GetTransform().Position() + Vector3(a, 0.f, b) * m_GroupRadius;
    NavMeshHit hit;
    // Moves the point onto the navigation mesh when there is some within the radius; otherwise the
    // raw point at the group's own height is used.
    if (NavMeshService::Of(GetApp()).SamplePosition(position, m_GroupRadius, hit)) position = hit.position;
    return position;
}

// Checks neither the maximum nor m_EnableSpawning; CheckGroup does that before calling, and any
// other caller must do so itself.
void AIGroup::TrySpawn() {
    if (!SpawnAllowedNow(m_SpawnMode, GetApp())) return;
    const float now = Time().TimeF();
    // Set before the steps that can fail, so a failed attempt also waits a full interval and its
    // error is not logged at every check. A refusal by the time of day comes earlier and costs no
    // wait.
    m_LastUpdateTime = now + m_SpawnInterval;
    if (m_Prefabs.empty()) {
        GetLog().Error("[AIGroup] - '{}' has no creature templates to spawn", GetObject().Name());
        return;
    }
    net::NetworkService* network = Network();
    if (!network) {
        GetLog().Error("[AIGroup] - '{}' cannot spawn: the device has no room service", GetObject().Name());
        return;
    }
    Random& random = GetApp().GetRandom();
    const Vector3 position = SpawnPosition();
    const std::string& name = m_Prefabs[static_cast<std::size_t>(random.Range(0, static_cast<int>(m_Prefabs.size())))];
    const Quaternion rotation = Euler(0.f, random.Range(-360.f, 360.f), 0.f);
    SceneObject* creature = network->Instantiate(kTemplateFolder + name, position, rotation, 0);
    if (!creature) return; // the service has said why
    // RemoveAllAgents walks the group's children, so a creature left unparented here is not taken
    // back by it.
    if (m_MakeAgentsChildren) creature->GetTransform().SetParent(&GetTransform(), true);

    EntityEventHandler* hub = creature->GetComponent<EntityEventHandler>();
    if (!hub) {
        GetLog().Error("EntityEventHandler is null!");
        return;
    }
    m_AliveAgents.emplace_back(*hub);
    Recount();
    Ref<EntityEventHandler> agent(*hub);
    hub->Death.AddListener(Callback<>(*this, [this, agent] { On_AgentDeath(agent.Get()); }));
}

// A dead creature gives up its place at once, even while its body is still in the scene. One that
// is not in the list is ignored.
void AIGroup::On_AgentDeath(EntityEventHandler* agent) {
    auto it = std::find_if(m_AliveAgents.begin(), m_AliveAgents.end(),
                           [agent](const Ref<EntityEventHandler>& a) { return a.Get() == agent; });
    if (it != m_AliveAgents.end()) m_AliveAgents.erase(it);
    Recount();
}

void AIGroup::RemoveAllAgents() {
    net::NetworkService* network = Network();
    const net::NetworkView* view = GetComponent<net::NetworkView>();
    if (network && view && view->IsMine()) {
        // A copy of the list: destroying changes nothing now (it happens at the end of the frame),
        // but the walk must not depend on that.
        std::vector<SceneObject*> children;
        for (const auto& child : GetObject().Children()) children.push_back(child.get());
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            SceneObject& child = **it;
            // A creature that sees a player is skipped and stays counted, so a later check can
            // take it once it has lost sight of them.
            if (child.IsDestroyRequested() || !IsCreature(child) || SeesPlayer(child)) continue;
            // The walk covers creature children whether or not this device tracks them, so a match
            // in the list is dropped when there is one.
            if (EntityEventHandler* hub = child.GetComponent<EntityEventHandler>())
                std::erase_if(m_AliveAgents, [hub](const Ref<EntityEventHandler>& a) { return a.Get() == hub; });
            network->Destroy(child);
        }
    }
    Recount();
}

void AIGroup::Recount() {
    // A creature can go without dying (its owner's device took it back); it no longer counts.
    std::erase_if(m_AliveAgents, [](const Ref<EntityEventHandler>& a) { return !a || a->IsDestroyRequested(); });
    agentsCount = static_cast<std::int32_t>(m_AliveAgents.size());
}

} // namespace ew::game
