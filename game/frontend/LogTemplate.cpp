/*
 * Fills in one message line and later fades it through the opacity group over its text.
 * ShowMessage must find both parts before Update does anything; Update then counts the delay and
 * hands each later frame to FadeMessage.
 */
#include "game/frontend/LogTemplate.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <limits>

namespace ew::game {

void LogTemplate::ShowMessage(const std::string& message, const Color& color, float lineHeight) {
    Text* text = GetComponentInChildren<Text>(true);
    OpacityGroup* group = nullptr;
    // The group over the text, not one of the list above this line.
    for (SceneObject* o = text ? &text->GetObject() : nullptr; o && !group; o = o->Parent()) {
        group = o->GetComponent<OpacityGroup>();
        // Tested after the lookup, so a group on this line's own object still counts.
        if (o == &GetObject()) break;
    }
    if (!text || !group) return;
    m_Group = Ref<OpacityGroup>(group);
    text->SetRichText(true);
    text->SetText(message);
    text->SetColor(color.WithAlpha(1.f));
    auto* element = GetComponent<LayoutElement>();
    if (!element) element = &GetObject().AddComponent<LayoutElement>();
    element->SetPreferredHeight(lineHeight);
    group->SetAlpha(color.a);
    m_Shown = true;
}

void LogTemplate::Update() {
    if (!m_Shown) return;
    if (m_Timer < m_FadeDelay) {
        m_Timer += Time().DeltaTime();
        return;
    }
    FadeMessage();
}

void LogTemplate::FadeMessage() {
    OpacityGroup* group = m_Group.Get();
    if (!group) return;
    // Written as a negation so that a NaN alpha also ends the line. The call that brings the alpha
    // to 0 does not destroy; the next one does.
    if (!(group->Alpha() > std::numeric_limits<float>::min())) {
        if (!GetObject().IsDestroyRequested()) GetApp().Destroy(GetObject());
        return;
    }
    group->SetAlpha(std::max(0.f, group->Alpha() - m_FadeSpeed * Time().DeltaTime()));
}

} // namespace ew::game
