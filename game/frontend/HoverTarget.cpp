/*
 * Turns a raycast record into the things the crosshair prompts react to, and those into one line
 * of text. Of fills the references by component lookup on the hit object, and GrabText tries them
 * in a fixed order, so an object of several kinds gets the text of the first that has one.
 */
#include "game/frontend/HoverTarget.h"

#include "engine/core/SceneObject.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/RaycastData.h"
#include "game/core/SleepingBag.h"
#include "game/items/ItemPickup.h"
#include "game/items/SavableItem.h"
#include "game/stations/SharedContainer.h"
#include "game/world/TimeOfDay.h"
#include "game/world/objects/Door.h"
#include "game/world/objects/Lamp.h"

#include <fmt/format.h>

namespace ew::game {

HoverTarget HoverTarget::Of(const RaycastData* record) {
    HoverTarget target;
    if (!record || !record->ObjectIsInteractable) return target;
    SceneObject* object = record->HitObject.Get();
    if (!object) return target;
    // Storage boxes, creature loot, campfires, furnaces and anvils each open their own screen.
    target.opensScreen = object->GetComponent<SharedContainer>() != nullptr;
    target.pickup = Ref<ItemPickup>(object->GetComponent<ItemPickup>());
    target.door = Ref<Door>(object->GetComponent<Door>());
    target.sleepingBag = Ref<SleepingBag>(object->GetComponent<SleepingBag>());
    target.lamp = Ref<Lamp>(object->GetComponent<Lamp>());
    return target;
}

std::optional<std::string> HoverTarget::GrabText(App& app) const {
    // A pickup without an item falls through to the kinds below. A stack of 3 named Wood reads
    // "Wood x 3", a single one just "Wood".
    if (const ItemPickup* held = pickup.Get(); held && held->ItemToAdd) {
        const SavableItem& item = *held->ItemToAdd;
        if (item.CurrentInStack() >= 2) return fmt::format("{} x {}", item.Name(), item.CurrentInStack());
        return item.Name();
    }
    // The text names what using the door will do, not its state: an open door offers closing. The
    // lamp below follows the same rule.
    if (const Door* d = door.Get()) return std::string(d->Open() ? kCloseDoorText : kOpenDoorText);
    if (sleepingBag) return std::string(IsNightTime(app) ? kSleepText : kOnlyAtNightText);
    if (const Lamp* l = lamp.Get()) return fmt::format(fmt::runtime(kLampText), l->State() ? kLampOffText : kLampOnText);
    return std::nullopt;
}

bool IsNightTime(App& app) {
    if (const TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(app)) return time->State.Get() == ET::TimeOfDay::Night;
    return TimeOfDay::StateAt(GameController::NormalizedTime(app)) == ET::TimeOfDay::Night;
}

} // namespace ew::game
