#pragma once
// A body that goes limp on death: it topples over backwards onto the ground and stays there.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace ew::game {

class Ragdoll : public Component {
public:
    float m_FallDuration = 0.6f; // seconds from standing to lying

    // Lets the body fall; once enabled it stays so.
    void Enable();
    bool IsEnabled() const { return m_Enabled; }

private:
    Routine C_Fall();

    bool m_Enabled = false;
};

} // namespace ew::game
