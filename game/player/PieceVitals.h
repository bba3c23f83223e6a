#pragma once
// The vitals of a building piece: health alone; it neither falls nor flinches.
#include "game/player/GenericVitals.h"

namespace ew::game {

class PieceVitals : public GenericVitals {};

} // namespace ew::game
