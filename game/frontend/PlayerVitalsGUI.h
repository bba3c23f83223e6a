#pragma once
// The vitals bars of the local player: each bar is as wide as its value, so a full bar (100) is
// 100 interface units wide. Thirst gets a bar of its own beside hunger.
#include "engine/core/Object.h"
#include "game/core/GUIController.h"

namespace ew {
class RectNode;
}

namespace ew::game {

class PlayerVitalsGUI : public GUIBehaviour {
public:
    Ref<RectNode> m_HealthBar;
    Ref<RectNode> m_StaminaBar;
    Ref<RectNode> m_ThirstBar;
    Ref<RectNode> m_HungerBar;

    // Follows the interface controller's player from now on and sets every bar once.
    void SetPlayer();

private:
    void OnChanged_Health();
    void OnChanged_Stamina();
    void OnChanged_Thirst();
    void OnChanged_Hunger();

    Ref<PlayerEventHandler> m_Player;
};

} // namespace ew::game
