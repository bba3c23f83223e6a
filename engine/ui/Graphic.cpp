/*
 * Gives a drawn component its rectangle node and the colour it is drawn in. Awake or the first
 * call of Node, whichever comes first, stores the node pointer, adding a node when the object has
 * none.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectNode.h"

#include <cmath>

namespace ew {

void Graphic::Awake() { m_Node = &EnsureRectNode(GetObject()); }

RectNode& Graphic::Node() const {
    // Before it wakes up (an inactive object), the node is looked up or added on demand.
    if (!m_Node) const_cast<Graphic*>(this)->m_Node = &EnsureRectNode(GetObject());
    return *m_Node;
}

float Graphic::GroupOpacity() const { return OpacityGroup::EffectiveAlpha(GetObject()); }

Color Graphic::DrawColor() const {
    // Colour alpha 0.8, tint alpha 0.5 and group opacity 0.5 give a drawn alpha of 0.2.
    Color c = m_Color * m_Tint;
    c.a *= GroupOpacity();
    return c;
}

void Image::SetFillAmount(float amount) { m_FillAmount = std::isnan(amount) ? 0.f : Clamp01(amount); }

Image& AddImage(SceneObject& object, std::string sprite, const Color& color, bool raycastTarget) {
    Image& image = object.AddComponent<Image>();
    image.SetSprite(std::move(sprite));
    image.SetColor(color);
    image.SetRaycastTarget(raycastTarget);
    return image;
}

} // namespace ew
