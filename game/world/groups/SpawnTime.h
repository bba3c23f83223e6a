#pragma once
// When creatures may come: at night, by day or at any hour, by the map's time of day.
#include "game/core/ET.h"

#include <cstdint>

namespace ew {
class App;
}

namespace ew::game {

enum class SpawnMode : std::int32_t { AtNight = 0, AtDaytime = 1, AllDay = 2 };

bool SpawnAllowed(SpawnMode mode, ET::TimeOfDay now);
// By the scene's time of day; a scene without one counts as day, the time of day's own start.
bool SpawnAllowedNow(SpawnMode mode, App& app);

} // namespace ew::game
