#pragma once
// Quits the application when the back key (Escape on a keyboard) goes down.
#include "engine/core/Component.h"

namespace ew::game {

class QuitOnEscapeOrBack : public Component {
protected:
    void Update() override;
};

} // namespace ew::game
