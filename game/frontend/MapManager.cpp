/*
 * Places the arrow and the sleeping bag icons when the map is enabled, and destroys the icons when
 * it is disabled. Both kinds of marker go through MapPosition, which drops the height and scales x
 * and z.
 */
#include "game/frontend/MapManager.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectNode.h"
#include "game/core/GameController.h"

namespace ew::game {

Vector2 MapManager::MapPosition(const Vector3& world) {
    // World x 341.3 and z -34.13 give the map position (100, -10).
    return {world.x / kWorldUnitsPerMapUnit, world.z / kWorldUnitsPerMapUnit};
}

void MapManager::OnEnable() {
    RectNode* pointer = arrow.Get();
    if (const SceneObject* body = player.Get(); body && pointer) {
        const Transform& node = body->GetTransform();
        pointer->SetAnchoredPosition(MapPosition(node.Position()));
        pointer->SetRotation(-node.EulerAngles().y);
    }
    RectNode* parent = mapParent.Get();
    const auto& bags = GameController::SleepingBag(GetApp());
    if (parent && !bags.empty()) {
        homeIcons.reserve(bags.size());
        for (const Ref<SceneObject>& bag : bags) {
            const SceneObject* bagObject = bag.Get();
            // A bag can still be referenced while its destruction is pending, so that is tested
            // too.
            if (!bagObject || bagObject->IsDestroyRequested()) continue;
            SceneObject* icon = GetApp().Instantiate(home, Vector3(0.f), IdentityRotation(), &parent->GetTransform());
            if (!icon) continue;
            RectNode& iconNode = EnsureRectNode(*icon);
            iconNode.SetAnchoredPosition(MapPosition(bagObject->GetTransform().Position()));
            homeIcons.emplace_back(iconNode);
        }
    }
    // Above the home icons.
    if (pointer) pointer->GetTransform().SetAsLastSibling();
}

void MapManager::OnDisable() { ClearHomeIcons(); }

// OnEnable only appends to homeIcons, so without the clear the next opening would keep references
// to destroyed icons.
void MapManager::ClearHomeIcons() {
    for (const Ref<RectNode>& icon : homeIcons)
        if (RectNode* node = icon.Get()) GetApp().Destroy(node->GetObject());
    homeIcons.clear();
}

} // namespace ew::game
