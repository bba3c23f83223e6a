#pragma once
// Widgets the player presses: the selectable base (interactable flag, colour tint of its target
// graphic, select and deselect events), buttons and toggles.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace ew {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::white;
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1.f};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1.f};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1.f};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1.f;
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    // Disabled first, then pressed, selected, highlighted (a pointer over it), normal.
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable);
    // Its own flag and every opacity group above it allow interaction.
    bool IsInteractable() const;

    Graphic* TargetGraphic() const { return m_TargetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& Colors() const { return m_Colors; }
    // Applies the new colours to the target graphic at once.
    void SetColors(const ColorBlock& colors);

    State CurrentState() const;
    Color CurrentTint() const;
    // Gives the target graphic the tint of the current state: for a change the widget cannot see
    // itself, such as an opacity group above it taking or giving back interaction.
    void ApplyTint();
    bool IsPressed() const { return m_Pressed; }
    bool IsSelected() const { return m_Selected; }
    bool IsHighlighted() const { return m_Hovered; }

    // Makes this the selected element of the interface.
    void Select();

    UiEvent<> onSelect;
    UiEvent<> onDeselect;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;
    ColorBlock m_Colors;
    bool m_Pressed = false;
    bool m_Selected = false;
    bool m_Hovered = false;
};

class Button : public Selectable, public PointerClickHandler {
public:
    // The click actions, in order.
    UiEvent<> onClick;

    // What a left click does while interactable.
    void Press();
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public PointerClickHandler {
public:
    bool IsOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Shown while on (the check mark).
    Graphic* CheckGraphic() const { return m_Check.Get(); }
    void SetCheckGraphic(Graphic* graphic);

    UiEvent<bool> onValueChanged;

    void OnPointerClick(PointerEventData& e) override;

private:
    void ShowCheck();
    bool m_IsOn = true;
    Ref<Graphic> m_Check;
};

} // namespace ew
