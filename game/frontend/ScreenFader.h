#pragma once
// The full-screen fade of the local player's death: the picture goes black and the game's sound
// with it, and both come back on respawn.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/GUIController.h"

namespace ew {
class Image;
}

namespace ew::game {

class ScreenFader : public GUIBehaviour {
public:
    Ref<Image> m_Image;
    float m_FadeSpeed = 0.3f; // opacity per second

    // Listens to the interface controller's player: black on death, clear again on respawn.
    void SetPlayer();

    float Opacity() const;
    bool Fading() const { return m_Fading; }

protected:
    void OnDisable() override { m_Fading = false; } // its routine stops with it

private:
    void On_Death();
    void On_Respawn();
    void FadeTo(float target);
    Routine C_Fade(float target);

    Ref<PlayerEventHandler> m_Player;
    RoutineHandle m_Fade;
    bool m_Fading = false;
};

} // namespace ew::game
