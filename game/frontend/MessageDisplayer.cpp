#include "game/frontend/MessageDisplayer.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/frontend/LogTemplate.h"

#include <cmath>

namespace ew::game {

namespace {
// Colours come from authored data and arithmetic; "black with no alpha" is what callers pass for
// "the list's own colour".
bool IsAllZero(const Color& c) {
    constexpr float kEpsilon = 1e-5f;
    return std::abs(c.r) < kEpsilon && std::abs(c.g) < kEpsilon && std::abs(c.b) < kEpsilon && std::abs(c.a) < kEpsilon;
}
} // namespace

void MessageDisplayer::PushMessage(const std::string& message, const Color& color, float lineHeight) {
    const Color shown = IsAllZero(color) ? m_BaseMessageColor : color;
    SceneObject* line = GetApp().Instantiate(m_LogTemplate, Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f), &GetTransform());
    if (!line) return;
    line->GetTransform().SetAsLastSibling();
    if (auto* logLine = line->GetComponent<LogTemplate>()) logLine->ShowMessage(message, shown, lineHeight);
}

MessageDisplayer* MessageDisplayer::Find(const Scene& scene) { return scene.FindFirstComponent<MessageDisplayer>(true); }

} // namespace ew::game
