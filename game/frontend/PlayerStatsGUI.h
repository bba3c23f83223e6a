#pragma once
// The defense label of the local player: the worn armour's defense as a whole number and "%".
#include "engine/core/Object.h"
#include "game/core/GUIController.h"

#include <cstdint>
#include <string>

namespace ew {
class Text;
}

namespace ew::game {

class PlayerStatsGUI : public GUIBehaviour {
public:
    Ref<Text> m_DefenseText;

    // Follows the interface controller's player from now on and sets the label once.
    void SetPlayer();

    static std::string DefenseLabel(std::int32_t defense);

private:
    void OnChanged_Defense();

    Ref<PlayerEventHandler> m_Player;
};

} // namespace ew::game
