/*
 * Holds the numeric values of the enumerators in ET fixed at compile time. V turns an enumerator
 * into its 32-bit number, and the assertions below it compare that number with a literal.
 * Reordering or renumbering a checked enumerator therefore stops the build instead of failing a
 * test at run time.
 */
#include "game/core/ET.h"

#include <cstdint>
#include <type_traits>

namespace ew::game {
namespace {

// These values are saved and sent between devices; a change here breaks old saves and other clients.
// Checked when the suite is built.
template <typename E>
constexpr std::int32_t V(E e) {
    // Fails for an enum with another underlying type even when its values are right, because the
    // stored width is part of what must not change.
    static_assert(std::is_same_v<std::underlying_type_t<E>, std::int32_t>);
    return static_cast<std::int32_t>(e);
}

static_assert(V(ET::ActionRepeatType::Single) == 0 && V(ET::ActionRepeatType::Repetitive) == 1);
static_assert(V(ET::PointOrder::Sequenced) == 0 && V(ET::PointOrder::Random) == 1);
static_assert(V(ET::AIMovementState::Idle) == 0 && V(ET::AIMovementState::Walking) == 1 &&
              V(ET::AIMovementState::Running) == 2);
static_assert(V(ET::BuildableType::Foundation) == 0 && V(ET::BuildableType::Wall) == 1 &&
              V(ET::BuildableType::Floor) == 2);
static_assert(V(ET::MaterialType::Wood) == 0 && V(ET::MaterialType::Stone) == 1 && V(ET::MaterialType::Metal) == 2);
static_assert(V(ET::InputType::Standalone) == 0 && V(ET::InputType::Mobile) == 1);
static_assert(V(ET::InputMode::Buttons) == 0 && V(ET::InputMode::Axes) == 1);
static_assert(V(ET::StandaloneAxisType::Builtin) == 0 && V(ET::StandaloneAxisType::Custom) == 1);
static_assert(V(ET::MobileAxisType::Custom) == 0);
static_assert(V(ET::ButtonState::Down) == 0 && V(ET::ButtonState::Up) == 1);
static_assert(V(ET::CharacterType::Player) == 0);
static_assert(V(ET::FireMode::SemiAuto) == 0 && V(ET::FireMode::Burst) == 1 && V(ET::FireMode::FullAuto) == 2);
static_assert(V(ET::TimeOfDay::Day) == 0 && V(ET::TimeOfDay::Night) == 1);
// Campfire is 6 although Anvil is 4. Closing that gap would change the number of Campfire.
static_assert(V(ET::InventoryState::Closed) == 0 && V(ET::InventoryState::Normal) == 1 &&
              V(ET::InventoryState::Loot) == 2 && V(ET::InventoryState::Furnace) == 3 &&
              V(ET::InventoryState::Anvil) == 4 && V(ET::InventoryState::Campfire) == 6);

} // namespace
} // namespace ew::game
