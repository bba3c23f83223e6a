#pragma once
// One line of the on-screen message list: shown at the opacity its colour gives, kept for
// m_FadeDelay seconds, then faded by m_FadeSpeed opacity per second and destroyed once invisible.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <string>

namespace ew {
class OpacityGroup;
class Text;
} // namespace ew

namespace ew::game {

class LogTemplate : public Component {
public:
    float m_FadeDelay = 3.f;
    float m_FadeSpeed = 0.3f;

    // Takes the line's text element and the opacity group over it (both inside this line); without
    // either nothing is shown. Sets the text, its colour at full opacity, the line's preferred
    // height and the group's opacity to the colour's alpha.
    void ShowMessage(const std::string& message, const Color& color, float lineHeight);
    void FadeMessage();

    float Timer() const { return m_Timer; }
    OpacityGroup* Group() const { return m_Group.Get(); }

protected:
    void Update() override;

private:
    Ref<OpacityGroup> m_Group;
    float m_Timer = 0.f;
    bool m_Shown = false;
};

} // namespace ew::game
