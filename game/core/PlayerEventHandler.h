#pragma once
// The event hub of a first-person player: everything the player's components and its interface share.
#include "engine/core/Object.h"
#include "game/core/EntityEventHandler.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace ew {
class SceneObject;
}

namespace ew::game {

class BuildingPiece;
class RaycastData;
class SavableItem;
class SleepingBag;

class PlayerEventHandler : public EntityEventHandler {
public:
    Value<Vector3> LastSleepPosition{Vector3(0.f)};
    Value<float> Stamina{100.f};
    Value<float> Thirst{100.f};
    Value<float> Hunger{100.f};
    Value<std::int32_t> Defense{0};
    Value<Vector2> MovementInput{Vector2(0.f)};
    Value<Vector2> LookInput{Vector2(0.f)};
    Value<Vector3> LookDirection{Vector3(0.f)};
    Value<bool> ViewLocked{false};
    Value<float> MovementSpeedFactor{1.f};
    std::deque<Ref<SceneObject>> NearLadders; // the ladders touched now; their transforms are the nodes
    Value<std::shared_ptr<game::RaycastData>> RaycastData;
    Value<std::shared_ptr<game::RaycastData>> AimRaycast;
    Attempt<> InteractOnce;
    Value<bool> InteractContinuously{false};
    Value<bool> IsCloseToAnObject{false};
    Attempt<std::shared_ptr<SavableItem>, bool> ChangeEquippedItem; // item (none: empty hands), instantly
    Value<std::shared_ptr<SavableItem>> EquippedItem;
    Attempt<> DestroyEquippedItem;
    Attempt<Ref<SleepingBag>> StartSleeping;
    Activity Sleep;
    Activity Walk;
    Attempt<> AttackOnce;
    Attempt<> AttackContinuously;
    Value<bool> CanShowObjectPreview{false};
    Attempt<> PlaceObject;
    Value<float> ScrollValue{0.f};
    Value<Ref<BuildingPiece>> SelectedBuildable;
    Activity SelectBuildable;
    Attempt<float> RotateObject; // the rotation axis value
    Activity Run;
    Activity Crouch;
    Activity Jump;
    Activity Aim;

protected:
    // Activities warn into this device's log.
    void Awake() override;
};

} // namespace ew::game
