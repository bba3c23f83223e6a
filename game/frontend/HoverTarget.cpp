#include "game/frontend/HoverTarget.h"

#include "engine/core/SceneObject.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/RaycastData.h"
#include "game/core/SleepingBag.h"
#include "game/world/TimeOfDay.h"

namespace ew::game {

HoverTarget HoverTarget::Of(const RaycastData* record) {
    HoverTarget target;
    if (!record || !record->ObjectIsInteractable) return target;
    SceneObject* object = record->HitObject.Get();
    if (!object) return target;
    target.sleepingBag = Ref<SleepingBag>(object->GetComponent<SleepingBag>());
    return target;
}

std::optional<std::string> HoverTarget::GrabText(App& app) const {
    if (sleepingBag) return std::string(IsNightTime(app) ? kSleepText : kOnlyAtNightText);
    return std::nullopt;
}

bool IsNightTime(App& app) {
    if (const TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(app)) return time->State.Get() == ET::TimeOfDay::Night;
    return TimeOfDay::StateAt(GameController::NormalizedTime(app)) == ET::TimeOfDay::Night;
}

} // namespace ew::game
