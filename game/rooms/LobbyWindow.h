#pragma once
// What the lobby's four small windows share: the screen they serve and the answer to invalid
// input, a short red blink of the offending field. While a blink runs, further invalid presses
// neither start another nor do anything else.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace ew {
class InputField;
}

namespace ew::game {

class LobbyManager;

class LobbyWindow : public Component {
public:
    static constexpr float kBlinkSpeed = 2.f; // the blink lasts 1 / 2 s

    Ref<LobbyManager> lobbyManager;
    // A blink is running.
    bool inputAnimated = false;

    // Blinks this window's field, unless a blink runs already.
    void FieldError();

protected:
    // The field this window blinks.
    virtual InputField* BlinkedField() const = 0;
    LobbyManager* Lobby() const;
    // A window closed during a blink gets its field's own colour back.
    void OnDisable() override;

private:
    Routine C_FieldError(Ref<InputField> field);

    Ref<InputField> m_Blinking;
    Color m_NormalColor;
};

} // namespace ew::game
