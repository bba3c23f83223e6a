#pragma once
// The on-screen message list: short coloured lines in which gameplay reports gains and refusals to
// the local player. Each line stacks under the ones before, stays a few seconds and fades out
// (LogTemplate). One list per game scene.
#include "engine/core/Component.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/math/Color.h"

#include <string>

namespace ew {
class Scene;
}

namespace ew::game {

class MessageDisplayer : public Component {
public:
    // One line of the list: an object with a text element and an opacity group (and a LogTemplate).
    ObjectTemplate m_LogTemplate;
    // Used when a caller passes an all-zero colour.
    Color m_BaseMessageColor{1.f, 0.9216f, 0.0157f, 1.f};
    float m_FadeDelay = 3.f;
    float m_FadeSpeed = 0.3f;

    // Adds a line as the last child of the list. The text may carry colour markup.
    void PushMessage(const std::string& message, const Color& color, float lineHeight);

    // The scene's list, or none.
    static MessageDisplayer* Find(const Scene& scene);
};

} // namespace ew::game
