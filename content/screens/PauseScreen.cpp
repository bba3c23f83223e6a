/*
 * Builds a hidden full-canvas panel with three actions and a separate button that opens it.
 * Opening and resuming change two things together, the canvas's visibility and the pause manager's
 * state, while leaving and quitting are passed straight to the manager. The canvas is also handed
 * to the manager, so both work on the same object.
 */
#include "content/screens/PauseScreen.h"

#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/PauseManager.h"

namespace ew::content {

using namespace menu;

SceneObject& BuildPauseScreen(SceneObject& uiRoot, SceneObject& buttonsParent, game::PauseManager& pause) {
    SceneObject& canvas = FullNode(uiRoot, kPauseScreenName);
    canvas.SetActive(false);
    AddImage(canvas, "", Color{0.02f, 0.03f, 0.04f, 0.6f}); // takes the touches behind it
    SceneObject& panel = Panel(canvas, "Pause Panel", {0.f, 0.f}, {360.f, 330.f});
    Label(panel, "Pause Title", "Paused", {0.f, 120.f}, {300.f, 50.f}, 32.f);

    // Clicks come long after this function returns, so the handlers hold references and test them
    // before use.
    const Ref<game::PauseManager> pauseRef(pause);
    const Ref<SceneObject> canvasRef(canvas);
    TextButton(panel, kResumeButtonName, "Resume", {0.f, 40.f}, {260.f, 60.f}, [pauseRef, canvasRef] {
        // Undoes both halves of the open button's action; dropping one would leave the game paused
        // without a screen, or the screen up over a running game.
        if (SceneObject* c = canvasRef.Get()) c->SetActive(false);
        if (game::PauseManager* p = pauseRef.Get()) p->SetPause(false);
    });
    TextButton(panel, kLeaveButtonName, "Leave server", {0.f, -40.f}, {260.f, 60.f}, [pauseRef] {
        if (game::PauseManager* p = pauseRef.Get()) p->LeaveRoom();
    }, kQuietButtonColor);
    TextButton(panel, kQuitButtonName, "Quit", {0.f, -115.f}, {260.f, 60.f}, [pauseRef] {
        if (game::PauseManager* p = pauseRef.Get()) p->Exit();
    }, kQuietButtonColor);

    Button& open = TextButton(buttonsParent, kPauseButtonName, "II", {0.f, 0.f}, {64.f, 56.f}, [pauseRef, canvasRef] {
        if (SceneObject* c = canvasRef.Get()) c->SetActive(true);
        if (game::PauseManager* p = pauseRef.Get()) p->SetPause(true);
    }, Color{0.16f, 0.18f, 0.2f, 0.85f});
    // Along the top right with the other screens' buttons; the message list has the top left.
    Pin(open.GetObject(), {1.f, 1.f}, {-462.f, -24.f});

    pause.pauseCanvas = Ref<SceneObject>(canvas);
    return canvas;
}

} // namespace ew::content
