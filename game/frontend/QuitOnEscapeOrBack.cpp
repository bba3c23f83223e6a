/*
 * Polls the back key each frame and quits on the frame it goes down.
 */
#include "game/frontend/QuitOnEscapeOrBack.h"

#include "engine/core/Core.h"
#include "engine/input/Input.h"

namespace ew::game {

void QuitOnEscapeOrBack::Update() {
    if (!GetInput(GetApp()).BackKeyDown()) return;
    GetLog().Info("[QuitOnEscapeOrBack] - Back key: quitting");
    GetApp().Quit();
}

} // namespace ew::game
