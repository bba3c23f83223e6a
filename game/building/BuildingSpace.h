#pragma once
// The kinds of space a piece takes on a socket, and the two states of a piece object. The numbers
// are stored and compared, so they never change.
#include <cstdint>

namespace ew::game {

enum class BuildingSpace : std::int32_t {
    None = 0,
    Foundation = 1,
    Pillar = 2,
    Wall = 5,
    Floor = 10,
    Roof = 15,
    OuterStairs = 20,
    InnerStairs = 25,
    Door = 30,
    Window = 35,
};

enum class PieceState : std::int32_t { Preview = 0, Placed = 1 };

} // namespace ew::game
