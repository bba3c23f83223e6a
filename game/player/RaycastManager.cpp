/*
 * Update casts a ray through the middle of the view each frame and publishes the result on the
 * player's event hub, where Try_InteractOnce later reads it. The hit of the frame before is
 * compared with the new one to choose which hover call an interactable gets. A second ray with its
 * own length and mask feeds AimRaycast. Start must have found a player, or the interaction and
 * sleep hooks are not set.
 */
#include "game/player/RaycastManager.h"

#include "engine/physics/PhysicsWorld.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/player/InteractableObject.h"

#include <memory>

namespace ew::game {

void RaycastManager::Start() {
    PlayerEventHandler* player = Player();
    if (!player) return;
    player->InteractOnce.SetTryer(Tryer<>(*this, &RaycastManager::Try_InteractOnce));
    player->Sleep.AddStartListener(Callback<>(*this, &RaycastManager::OnStart_Sleep));
}

void RaycastManager::OnStart_Sleep() {
    // Drops the target, so an interaction finds none until Update publishes a new hit.
    if (PlayerEventHandler* player = Player()) player->RaycastData.Set(nullptr);
}

bool RaycastManager::Try_InteractOnce() {
    PlayerEventHandler* player = Player();
    if (!player) return true;
    const std::shared_ptr<RaycastData>& data = player->RaycastData.Get();
    // With nothing usable in view the try still returns true.
    if (data && data->ObjectIsInteractable)
        if (InteractableObject* target = data->InteractableObject.Get()) target->OnInteract(*player);
    return true;
}

void RaycastManager::Update() {
    Camera* camera = m_WorldCamera.Get();
    PlayerEventHandler* player = Player();
    if (!camera || !player) return;

    PhysicsWorld& world = PhysicsWorld::Of(GetApp());
    Ray ray = PhysicsWorld::ViewportRay(*camera, Vector2(0.5f, 0.5f));
    // A copy of the shared pointer, not a reference: it keeps the old hit alive after Set replaces
    // it below.
    std::shared_ptr<RaycastData> previous = player->RaycastData.Get();

    RaycastHit hit;
    if (world.Raycast(ray, hit, m_RayLength, m_LayerMask, QueryTriggers::Ignore)) {
        auto data = std::make_shared<RaycastData>(hit);
        player->RaycastData.Set(data);
        InteractableObject* now = data->ObjectIsInteractable ? data->InteractableObject.Get() : nullptr;
        InteractableObject* before =
            previous && previous->ObjectIsInteractable ? previous->InteractableObject.Get() : nullptr;
        // Start only when the look moves straight from one interactable to another; from sky or a
        // plain collider the object hears updates alone.
        if (previous && previous->ObjectIsInteractable && now && now != before) now->OnRaycastStart(*player);
        else if (now) now->OnRaycastUpdate(*player);
    } else if (previous) {
        if (previous->ObjectIsInteractable)
            if (InteractableObject* before = previous->InteractableObject.Get()) before->OnRaycastEnd(*player);
        player->RaycastData.Set(nullptr);
    }

    if (m_AimRayLength > 0.f) {
        RaycastHit aimHit;
        if (world.Raycast(ray, aimHit, m_AimRayLength, m_AimLayerMask, QueryTriggers::Ignore))
            player->AimRaycast.Set(std::make_shared<RaycastData>(aimHit));
        else
            player->AimRaycast.Set(nullptr);
    } else {
        player->AimRaycast.Set(nullptr);
    }

    const std::shared_ptr<RaycastData>& current = player->RaycastData.Get();
    // Read after the new hit is published, so it belongs to this frame. With the defaults a hit at
    // 0.8 is close, one at 1.2 is not, and no hit gives false.
    player->IsCloseToAnObject.Set(current && current->HitInfo.distance < m_TooCloseThreeshold);
}

} // namespace ew::game
