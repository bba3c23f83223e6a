/*
 * Matches the lantern's colour to the lamp's light at each late update, treating a missing light
 * as off.
 */
#include "content/world/LampGlow.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace ew::content {

void LampGlow::LateUpdate() {
    Renderer* renderer = GetComponent<Renderer>();
    if (!renderer) return;
    const Light* light = m_Light.Get();
    const Color& wanted = light && light->IsOn() ? kLit : kDark;
    // Skips the write when the colour already matches.
    if (!renderer->HasOwnColor() || renderer->GetColor() != wanted) renderer->SetColor(wanted);
}

} // namespace ew::content
