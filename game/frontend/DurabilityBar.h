#pragma once
// The durability bar of an item slot: filled as far as the item's durability ratio goes and
// coloured along a gradient (green when new, red when nearly worn out).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Curve.h"

namespace ew {
class Image;
}

namespace ew::game {

class DurabilityBar : public Component {
public:
    bool Active = true;
    Ref<SceneObject> m_Background; // may be absent
    Ref<Image> m_Bar;              // a filled image
    Gradient m_ColorGradient;
    float m_Durability = 1.f;

    // Shows or hides the background and the bar.
    void SetActive(bool active);
    // f from 0 to 1: the bar's fill and its colour on the gradient.
    void SetFillAmount(float f);
    float FillAmount() const;
};

} // namespace ew::game
