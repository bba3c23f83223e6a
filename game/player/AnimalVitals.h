#pragma once
// The vitals of an animal or a cannibal: health, falls and flinching, with the living defaults.
#include "game/player/EntityVitals.h"

namespace ew::game {

class AnimalVitals : public EntityVitals {};

} // namespace ew::game
