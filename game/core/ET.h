#pragma once
// The enumerations shared across the game. Their values are saved and sent, so they never change.
#include <cstdint>

namespace ew::game {

struct ET {
    enum class ActionRepeatType : std::int32_t { Single = 0, Repetitive = 1 };
    enum class PointOrder : std::int32_t { Sequenced = 0, Random = 1 };
    enum class AIMovementState : std::int32_t { Idle = 0, Walking = 1, Running = 2 };
    enum class BuildableType : std::int32_t { Foundation = 0, Wall = 1, Floor = 2 };
    enum class MaterialType : std::int32_t { Wood = 0, Stone = 1, Metal = 2 };
    enum class InputType : std::int32_t { Standalone = 0, Mobile = 1 };
    enum class InputMode : std::int32_t { Buttons = 0, Axes = 1 };
    // Builtin reads one of the engine's named input axes.
    enum class StandaloneAxisType : std::int32_t { Builtin = 0, Custom = 1 };
    enum class MobileAxisType : std::int32_t { Custom = 0 };
    enum class ButtonState : std::int32_t { Down = 0, Up = 1 };
    enum class CharacterType : std::int32_t { Player = 0 };
    enum class FireMode : std::int32_t { SemiAuto = 0, Burst = 1, FullAuto = 2 };
    enum class TimeOfDay : std::int32_t { Day = 0, Night = 1 };
    // No state has the value 5.
    enum class InventoryState : std::int32_t { Closed = 0, Normal = 1, Loot = 2, Furnace = 3, Anvil = 4, Campfire = 6 };
};

} // namespace ew::game
