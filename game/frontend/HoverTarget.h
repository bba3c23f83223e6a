#pragma once
// What the crosshair rests on, as the hover prompts see it: something that opens a screen, a
// pickup, a door, a sleeping bag or a lamp, each found on the hit object of an interactable record.
#include "engine/core/Object.h"

#include <optional>
#include <string>

namespace ew {
class App;
}

namespace ew::game {

class RaycastData;
class SleepingBag;

struct HoverTarget {
    bool opensScreen = false;
    Ref<SleepingBag> sleepingBag;

    // Nothing of the above: the record is missing or not interactable.
    static HoverTarget Of(const RaycastData* record);

    // Whether the crosshair stands aside for the prompt (a lamp leaves it shown).
    bool HidesCrosshair() const { return opensScreen || sleepingBag; }
    // The grab message for the first kind that has one; none hides the message.
    std::optional<std::string> GrabText(App& app) const;
};

inline constexpr const char* kSleepText = "Sleep...";
inline constexpr const char* kOnlyAtNightText = "You can only sleep at night time!";

// Night on the scene's time of day (the game controller's time without one).
bool IsNightTime(App& app);

} // namespace ew::game
