#pragma once
// The game controller's test map with a player that lives: the small test player plus its vitals,
// a hit box on a box around its chest, a ragdoll on the body and the death handler.
#include "engine/physics/Collider.h"
#include "game/player/AnimalVitals.h"
#include "game/player/DamageArea.h"
#include "game/player/EntityDeathHandler.h"
#include "game/player/HitBox.h"
#include "game/player/PlayerDeathHandler.h"
#include "game/player/PlayerVitals.h"
#include "game/player/Ragdoll.h"
#include "player/PlayerManagerFixture.h"

namespace ew::gamefixture {

// The parts that live and die, on a player already built.
inline void AddLife(SceneObject& root) {
    auto& manager = *root.GetComponent<PlayerManager>();
    manager.playerVitals = Ref<game::PlayerVitals>(root.AddComponent<game::PlayerVitals>());

    auto& box = root.AddComponent<BoxCollider>();
    box.SetCenter(Vector3(0.f, 1.2f, 0.f));
    box.SetSize(Vector3(0.5f, 0.6f, 0.3f));
    root.AddComponent<game::HitBox>().m_Collider = Ref<Collider>(box);

    auto& death = root.AddComponent<game::PlayerDeathHandler>();
    death.m_PlayerManager = Ref<PlayerManager>(manager);
    death.m_Camera = Ref<SceneObject>(root.GetScene().CreateObject("DeathCamera", &root));
    death.m_CollidersToDisable = {Ref<Collider>(box)};
    death.m_Ragdoll = Ref<game::Ragdoll>(manager.characterModel->AddComponent<game::Ragdoll>());
    manager.playerDeathHandler = Ref<game::PlayerDeathHandler>(death);
}

inline void BuildLivingPlayer(SceneObject& root) {
    BuildPlayer(root);
    AddLife(root);
}

inline constexpr const char* kCreatureTemplate = "TestBoar";
inline constexpr float kCreatureBodyStays = 3.f;

// A creature: hub, vitals, a hit box and a death handler that leaves the body a while.
inline void BuildCreature(SceneObject& root) {
    root.AddComponent<net::NetworkView>();
    root.AddComponent<game::EntityEventHandler>();
    root.AddComponent<game::AnimalVitals>();
    auto& box = root.AddComponent<BoxCollider>();
    root.AddComponent<game::HitBox>().m_Collider = Ref<Collider>(box);
    auto& death = root.AddComponent<game::EntityDeathHandler>();
    death.m_DestroyTimer = kCreatureBodyStays;
    death.m_CollidersToDisable = {Ref<Collider>(box)};
}

// A room whose players live; every device is in the map.
struct LivingRoom : GameRoom {
    explicit LivingRoom(int devices) : GameRoom(devices) {
        room.RegisterTemplate(kPlayerTemplate, BuildLivingPlayer);
        room.RegisterTemplate(kCreatureTemplate, BuildCreature);
    }

    game::PlayerEventHandler& Hub(std::size_t i) { return HubOf(LocalManager(i)); }
    game::PlayerEventHandler& CopyHub(std::size_t viewer, std::size_t owner) { return HubOf(*CopyOf(viewer, owner)); }
    game::HitBox& HitBoxOf(PlayerManager& player) { return *player.GetComponentInChildren<game::HitBox>(); }
    // The health of device owner's player on every device, its own first.
    std::vector<float> Healths(std::size_t owner) {
        std::vector<float> out{Hub(owner).Health.Get()};
        for (std::size_t v = 0; v < room.Size(); ++v)
            if (v != owner) out.push_back(CopyHub(v, owner).Health.Get());
        return out;
    }
    // What device `from` holds of device owner's player: its own or its copy.
    net::NetworkView& ViewOn(std::size_t from, std::size_t owner) {
        return *room[from].net.FindView(LocalView(owner).ViewId());
    }
    // A damage zone around where device owner's player stands, on the given devices.
    void ZoneAround(std::size_t owner, Vector2 perSecond, const std::vector<std::size_t>& devices) {
        const Vector3 at = LocalPlayer(owner)->GetTransform().Position();
        for (std::size_t i : devices) {
            SceneObject& zone = room[i].app.Scenes().ActiveScene().CreateObject("Fire");
            zone.GetTransform().SetPosition(at + Vector3(0.f, 1.f, 0.f));
            auto& box = zone.AddComponent<BoxCollider>();
            box.SetSize(Vector3(3.f));
            box.SetTrigger(true);
            zone.AddComponent<game::DamageArea>().m_DamagePerSecond = perSecond;
        }
    }
    const net::PlayerInfo& Actor(std::size_t on, std::size_t who) {
        return *room[on].net.FindPlayer(room[who].net.LocalActor());
    }
};

} // namespace ew::gamefixture
