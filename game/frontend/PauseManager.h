#pragma once
// Behind the pause, players-list and map buttons of the game screen: while one of those screens
// is open the view stops turning and the on-screen controls are hidden. Also leaves the room and
// quits.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew::game {

class MouseLook;

class PauseManager : public Component {
public:
    Ref<SceneObject> controlButtons;
    Ref<SceneObject> pauseCanvas;
    Ref<SceneObject> playersCanvas;
    Ref<SceneObject> mapCanvas;
    Ref<MouseLook> mouseLook; // set by the game controller at each spawn

    void SetPause(bool tf);
    void ShowPlayersList(bool tf) { SetPause(tf); }
    void ShowMap(bool tf);
    // Back to the menu: the connection manager loads it once the room is left.
    void LeaveRoom();
    void Exit();
};

} // namespace ew::game
