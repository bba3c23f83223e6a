#pragma once
// Things the interface draws. A graphic with raycastTarget set is what pointer input hits; the
// event then goes to the nearest object (it or an ancestor) that handles it.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <string>

namespace ew {

class RectNode;

class Graphic : public Component {
public:
    Color GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }

    // Set by the selectable that shows its state on this graphic.
    Color Tint() const { return m_Tint; }
    void SetTint(const Color& tint) { m_Tint = tint; }

    // Opacity of the groups above (and on) this object.
    float GroupOpacity() const;
    // What is drawn: colour x tint, alpha x group opacity.
    Color DrawColor() const;

    RectNode& Node() const;

protected:
    void Awake() override;

private:
    Color m_Color = Color::white;
    Color m_Tint = Color::white;
    bool m_RaycastTarget = true;
    RectNode* m_Node = nullptr;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const std::string& Sprite() const { return m_Sprite; }
    void SetSprite(std::string sprite) { m_Sprite = std::move(sprite); }
    Type GetType() const { return m_Type; }
    void SetType(Type type) { m_Type = type; }
    FillMethod GetFillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    // 0: from the left / bottom / top for radial; 1: from the right / top.
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    float FillAmount() const { return m_FillAmount; }
    // Clamped to 0..1; not a number gives 0.
    void SetFillAmount(float amount);
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool preserve) { m_PreserveAspect = preserve; }

private:
    std::string m_Sprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Horizontal;
    int m_FillOrigin = 0;
    float m_FillAmount = 1.f;
    bool m_PreserveAspect = false;
};

// A simple image of `sprite` in `color` added to the object.
Image& AddImage(SceneObject& object, std::string sprite, const Color& color, bool raycastTarget = true);

} // namespace ew
