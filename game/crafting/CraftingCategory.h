#pragma once
// The crafting screen's category buttons are the shop's kind of button.
#include "game/frontend/CategoryButton.h"

namespace ew::game {

using CraftingCategory = CategoryButton;

} // namespace ew::game
