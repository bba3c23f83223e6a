/*
 * Compares a spawn mode with the time of day, which the second function fetches from the scene.
 */
#include "game/world/groups/SpawnTime.h"

#include "game/core/MonoSingleton.h"
#include "game/world/TimeOfDay.h"

namespace ew::game {

bool SpawnAllowed(SpawnMode mode, ET::TimeOfDay now) {
    switch (mode) {
    case SpawnMode::AtNight: return now == ET::TimeOfDay::Night;
    case SpawnMode::AtDaytime: return now == ET::TimeOfDay::Day;
    case SpawnMode::AllDay: return true;
    }
    // Reached when the number is none of the named modes; such a mode spawns nothing.
    return false;
}

bool SpawnAllowedNow(SpawnMode mode, App& app) {
    const TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(app);
    return SpawnAllowed(mode, time ? time->State.Get() : ET::TimeOfDay::Day);
}

} // namespace ew::game
