#pragma once
// The vitals of a building piece: health alone; it neither falls nor flinches. A piece with no
// health left is taken away for everybody by the copy that owns it (the master client, which made
// it); the others only wait for it to go.
#include "game/player/GenericVitals.h"

namespace ew::game {

class PieceVitals : public GenericVitals {
protected:
    void Awake() override;

private:
    void OnChanged_Health();
};

} // namespace ew::game
