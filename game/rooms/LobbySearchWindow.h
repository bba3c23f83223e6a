#pragma once
// The search box of the server list: any text of at least one character searches room names.
#include "game/rooms/LobbyWindow.h"

namespace ew {
class InputField;
}

namespace ew::game {

class LobbySearchWindow : public LobbyWindow {
public:
    Ref<InputField> searchField;

    void Search();

protected:
    void OnEnable() override;
    InputField* BlinkedField() const override { return searchField.Get(); }
};

} // namespace ew::game
