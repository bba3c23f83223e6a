/*
 * Runs the red blink for the windows derived from it. FieldError saves the field's colour and
 * starts the routine, which fades back to it; OnDisable restores it if the blink is cut short.
 */
#include "game/rooms/LobbyWindow.h"

#include "engine/core/Core.h"
#include "engine/math/Color.h"
#include "engine/ui/InputField.h"
#include "game/rooms/LobbyManager.h"

#include <algorithm>

namespace ew::game {

LobbyManager* LobbyWindow::Lobby() const { return lobbyManager.Get(); }

void LobbyWindow::FieldError() {
    if (inputAnimated) return;
    InputField* field = BlinkedField();
    if (!field) return;
    inputAnimated = true;
    m_Blinking = Ref<InputField>(field);
    // Saved before the routine tints the field; the guard above keeps a half-faded red from being
    // saved as normal.
    m_NormalColor = field->Colors().normalColor;
    StartRoutine(C_FieldError(m_Blinking));
}

void LobbyWindow::OnDisable() {
    if (!inputAnimated) return;
    if (InputField* f = m_Blinking.Get()) {
        ColorBlock colors = f->Colors();
        colors.normalColor = m_NormalColor;
        f->SetColors(colors);
    }
    inputAnimated = false;
}

Routine LobbyWindow::C_FieldError(Ref<InputField> field) {
    ColorBlock colors = field ? field->Colors() : ColorBlock{};
    const Color normal = m_NormalColor;
    float s = 0.f;
    while (s < 1.f) {
        // With frames of 0.1 s, s grows by 0.2 and the fade takes five steps; the cap makes the
        // last one exactly the normal colour.
        s = std::min(1.f, s + kBlinkSpeed * Time().DeltaTime());
        colors.normalColor = Lerp(Color::red, normal, s);
        if (InputField* f = field.Get()) f->SetColors(colors);
        co_await NextFrame{};
    }
    inputAnimated = false;
}

} // namespace ew::game
