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

class Door;
class ItemPickup;
class Lamp;
class RaycastData;
class SleepingBag;

struct HoverTarget {
    bool opensScreen = false;
    Ref<ItemPickup> pickup;
    Ref<Door> door;
    Ref<SleepingBag> sleepingBag;
    Ref<Lamp> lamp;

    // Nothing of the above: the record is missing or not interactable.
    static HoverTarget Of(const RaycastData* record);

    // Whether the crosshair stands aside for the prompt (a lamp leaves it shown).
    bool HidesCrosshair() const { return opensScreen || pickup || door || sleepingBag; }
    // The grab message for the first kind that has one; none hides the message.
    std::optional<std::string> GrabText(App& app) const;
};

inline constexpr const char* kOpenDoorText = "Open the door";
inline constexpr const char* kCloseDoorText = "Close the door";
inline constexpr const char* kSleepText = "Sleep...";
inline constexpr const char* kOnlyAtNightText = "You can only sleep at night time!";
inline constexpr const char* kLampText = "Turn {0}";
inline constexpr const char* kLampOffText = "<color=red>OFF</color>";
inline constexpr const char* kLampOnText = "<color=yellow>ON</color>";

// Night on the scene's time of day (the game controller's time without one).
bool IsNightTime(App& app);

} // namespace ew::game
