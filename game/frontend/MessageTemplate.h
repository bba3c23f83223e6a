#pragma once
// One modal message box: a title, a text and a close button that hands the box back to its
// message manager.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace ew {
class Button;
class Text;
} // namespace ew

namespace ew::game {

class MessageManager;

class MessageTemplate : public Component {
public:
    Ref<Text> title;
    Ref<Text> description;
    Ref<Button> closeButton;

    // Fills the box and makes its close button close the newest box of `m`.
    void ShowMessage(MessageManager& m, const std::string& t, const std::string& d);
};

} // namespace ew::game
