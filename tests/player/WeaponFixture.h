#pragma once
// A room whose players carry the game's own hands: the living test player with every held item of
// the game (first-person objects under its camera root, weapon models in its body's hand), the
// game's projectiles and surfaces, and targets to hit: a creature with a hit box, a bare block.
#include "content/items/ItemContent.h"
#include "content/player/Surfaces.h"
#include "content/weapons/HeldItems.h"
#include "game/core/GameStatics.h"
#include "game/core/RaycastData.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"
#include "game/player/SurfaceDatabase.h"
#include "game/player/weapons/FPHitscan.h"
#include "game/player/weapons/FPManager.h"
#include "game/player/weapons/FPMelee.h"
#include "game/player/weapons/FPProjectileWeapon.h"
#include "game/player/weapons/ShaftedProjectile.h"
#include "game/player/weapons/WeaponManager.h"
#include "player/DamageFixture.h"

#include <memory>
#include <string>

namespace ew::gamefixture {

inline void BuildArmedPlayer(SceneObject& root) {
    BuildBarePlayer(root);
    AddLife(root);
    auto& manager = *root.GetComponent<PlayerManager>();
    content::BuildHeldItems(root, *manager.worldCameraRoot, *manager.characterModel, manager);
}

struct WeaponRoom : LivingRoom {
    explicit WeaponRoom(int devices) : LivingRoom(devices) {
        room.RegisterTemplate(kPlayerTemplate, BuildArmedPlayer);
        for (std::size_t i = 0; i < room.Size(); ++i) content::RegisterProjectileTemplates(room[i].app);
    }

    // Into the map, each device with the game's surfaces and camera, its players' own
    // regeneration off so damage stays visible.
    void Enter(std::size_t count = SIZE_MAX) {
        EnterMap(count);
        for (std::size_t i = 0; i < std::min(count, room.Size()); ++i) {
            game::GameStatics::Of(room[i].app).SurfaceDatabase = content::MakeSurfaceDatabase();
            // As near as the game's camera: the crosshair's rays start at the near plane.
            game::GameController::WorldCamera(room[i].app)->SetNearClipPlane(0.1f);
            LocalManager(i).playerVitals->m_HealthRegeneration.m_Enabled = false;
        }
    }

    game::FPManager& Hands(std::size_t i) { return *LocalManager(i).FPManager; }
    game::WeaponManager& Weapons(PlayerManager& player) { return *player.weaponManager; }
    template <typename T> T& Held(std::size_t i, const std::string& item) {
        for (const Ref<game::FPObject>& o : Hands(i).Objects())
            if (o && o->m_ObjectName == item) return dynamic_cast<T&>(*o);
        throw std::runtime_error("no first-person object for " + item);
    }

    std::shared_ptr<game::SavableItem> Item(std::size_t i, const std::string& name) {
        std::shared_ptr<const game::ItemData> data;
        const auto database = content::GameItemDatabase(room[i].app);
        if (!database || !database->FindItemByName(name, data)) throw std::runtime_error("no item " + name);
        return std::make_shared<game::SavableItem>(data, 1);
    }

    // Puts the item in device i's hands at once and waits until it is drawn and ready.
    std::shared_ptr<game::SavableItem> Equip(std::size_t i, const std::string& name) {
        auto item = Item(i, name);
        Hub(i).ChangeEquippedItem.Try(item, true);
        room.StepSeconds(Hands(i).m_DrawTime + 0.1f);
        return item;
    }

    // A creature block centred `distance` m straight ahead of device i's eyes, owned by device i.
    SceneObject& CreatureAhead(std::size_t i, float distance, float depth = 0.4f) {
        SceneObject* o = room[i].net.Instantiate(kCreatureTemplate, Eye(i) + Vector3(0.f, 0.f, distance + depth * 0.5f),
                                                 IdentityRotation());
        o->GetComponent<BoxCollider>()->SetSize(Vector3(1.f, 1.f, depth));
        o->GetComponent<game::AnimalVitals>()->m_HealthRegeneration.m_Enabled = false;
        room.Settle();
        return *o;
    }
    Vector3 Eye(std::size_t i) { return LocalManager(i).worldCameraRoot->GetTransform().Position(); }
};

} // namespace ew::gamefixture
