/*
 * Shows an item's wear by driving a fill image and a background from one ratio; the references are
 * looked up on each call, so a bar lacking either part still takes the calls.
 */
#include "game/frontend/DurabilityBar.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void DurabilityBar::SetActive(bool active) {
    Active = active;
    if (SceneObject* background = m_Background.Get()) background->SetActive(active);
    if (Image* bar = m_Bar.Get()) bar->GetObject().SetActive(active);
}

void DurabilityBar::SetFillAmount(float f) {
    // NaN and infinities become 0, as clamp alone would let NaN through; 1.5 becomes 1.
    f = std::isfinite(f) ? std::clamp(f, 0.f, 1.f) : 0.f;
    m_Durability = f;
    Image* bar = m_Bar.Get();
    if (!bar) return;
    bar->SetColor(m_ColorGradient.Evaluate(f));
    bar->SetFillAmount(f);
}

float DurabilityBar::FillAmount() const {
    const Image* bar = m_Bar.Get();
    return bar ? bar->FillAmount() : 0.f;
}

} // namespace ew::game
