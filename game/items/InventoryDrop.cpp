// Throwing an item into the world: a pickup every player of the room sees.
#include "game/items/InventoryController.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/DroppedItemTarget.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "net/client/NetworkService.h"

namespace ew::game {

namespace {
// Random Euler angles times the angular factor run to thousands of radians per second; a thrown
// item should tumble, not blur, so the spin is held to a few turns a second.
constexpr float kMaxDropSpin = 7.f;
} // namespace

bool InventoryController::Try_DropItem(const std::shared_ptr<SavableItem>& item, Slot* parentSlot) {
    if (!item || !item->ItemData()) return false;
    const ItemData& data = *item->ItemData();
    if (data.m_WorldObject.empty() || data.m_IsBuildable) return false;

    std::shared_ptr<ItemProperty::Value> durability;
    const float d = item->Initialized() && item->FindPropertyValue("Durability", durability)
                        ? durability->Float().m_Current
                        : -1.f;

    Camera* camera = worldCamera.Get();
    if (!camera) camera = Camera::Main(GetScene());
    if (!camera) {
        GetLog().Warning("No camera to throw '{}' from; the item stays.", data.m_Name);
        return false;
    }
    auto* network = GetApp().Service<net::NetworkService>();
    if (!network) {
        GetLog().Warning("No room service to throw '{}' into the world; the item stays.", data.m_Name);
        return false;
    }
    const Transform& view = camera->GetTransform();
    const Vector3 position = view.Position() + view.Rotation() * m_DropOffset;
    net::ValueArray instantiationData{net::Value(std::int32_t{data.m_Id}), net::Value(std::int32_t{item->CurrentInStack()}),
                                      net::Value(d)};
    SceneObject* pickup = network->Instantiate("Pickups/" + data.m_WorldObject, position,
                                               GetApp().GetRandom().RotationUniform(), 0, std::move(instantiationData));
    // Nothing was made (no room, no such template): the item is not lost, it stays where it was.
    if (!pickup) return false;

    if (auto* body = pickup->GetComponent<RigidBody>()) {
        Vector3 spin = ToEuler(GetApp().GetRandom().RotationUniform()) * m_DropAngularFactor;
        if (glm::length(spin) > kMaxDropSpin) spin = glm::normalize(spin) * kMaxDropSpin;
        body->SetAngularVelocity(spin);
        body->AddForce(view.Forward() * m_DropSpeed, ForceMode::VelocityChange);
        Collider* playerCollider = m_Player ? m_Player->GetObject().GetComponentInChildren<Collider>(true) : nullptr;
        if (playerCollider)
            for (Collider* collider : pickup->GetComponentsInChildren<Collider>(true))
                PhysicsWorld::Of(GetApp()).IgnoreCollision(*collider, *playerCollider);
    }
    for (DroppedItemTarget* target : pickup->GetComponentsInChildren<DroppedItemTarget>(true)) target->SetDroppedItem(item);
    if (parentSlot && parentSlot->GetItemHolder()) parentSlot->GetItemHolder()->SetItem(nullptr);
    return true;
}

} // namespace ew::game
