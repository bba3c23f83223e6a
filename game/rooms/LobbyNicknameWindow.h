#pragma once
// The nickname editor: shows the current nickname and takes any text that is not empty.
#include "game/rooms/LobbyWindow.h"

namespace ew {
class InputField;
class Text;
} // namespace ew

namespace ew::game {

class LobbyNicknameWindow : public LobbyWindow {
public:
    Ref<InputField> nicknameField;
    Ref<Text> nicknameText;

    void EnterNickname();

protected:
    void OnEnable() override;
    InputField* BlinkedField() const override { return nicknameField.Get(); }
};

} // namespace ew::game
