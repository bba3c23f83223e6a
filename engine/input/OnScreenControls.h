#pragma once
// On-screen controls: interface widgets that feed the named axes and buttons of the input.
//   OnScreenStick     drag within a radius: "Horizontal" / "Vertical" from -1 to 1, 0 on release
//   OnScreenLookArea  drag: "Mouse X" / "Mouse Y" get the pointer's movement this frame
//   OnScreenButton    a named button held while pressed, with press, hold and release actions
// Each control follows the one pointer that pressed it; other fingers do not move it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/UiEvent.h"

#include <optional>
#include <string>

namespace ew {

class RectNode;

class OnScreenStick : public Component,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public InitializePotentialDragHandler,
                      public DragHandler {
public:
    // Canvas units from the centre of the stick's rectangle to its rim.
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    void SetAxes(std::string horizontal, std::string vertical);
    const std::string& HorizontalAxis() const { return m_HorizontalAxis; }
    const std::string& VerticalAxis() const { return m_VerticalAxis; }
    // The knob is moved to show the value.
    void SetKnob(RectNode* knob) { m_Knob = Ref<RectNode>(knob); }

    // x right, y up; length at most 1.
    Vector2 Value() const { return m_Value; }
    bool IsHeld() const { return m_Pointer.has_value(); }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    void Follow(Vector2 screen);
    void SetValue(Vector2 value);

    float m_Radius = 100.f;
    std::string m_HorizontalAxis = "Horizontal";
    std::string m_VerticalAxis = "Vertical";
    Ref<RectNode> m_Knob;
    Vector2 m_Value{0.f};
    std::optional<int> m_Pointer;
};

class OnScreenLookArea : public Component,
                         public PointerDownHandler,
                         public PointerUpHandler,
                         public InitializePotentialDragHandler,
                         public DragHandler {
public:
    // Axis units per screen pixel of movement.
    float Sensitivity() const { return m_Sensitivity; }
    void SetSensitivity(float sensitivity) { m_Sensitivity = sensitivity; }
    void SetAxes(std::string x, std::string y);
    bool IsHeld() const { return m_Pointer.has_value(); }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void OnDisable() override { m_Pointer.reset(); }

private:
    float m_Sensitivity = 0.1f;
    std::string m_XAxis = "Mouse X";
    std::string m_YAxis = "Mouse Y";
    std::optional<int> m_Pointer;
};

class OnScreenButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    // The named button it holds down; empty for none.
    const std::string& ButtonName() const { return m_ButtonName; }
    void SetButtonName(std::string name) { m_ButtonName = std::move(name); }
    bool IsHeld() const { return m_Pointer.has_value(); }

    UiEvent<> onPress;
    UiEvent<> onRelease;
    UiEvent<bool> onHold; // true on press, false on release

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    void Release();

    std::string m_ButtonName;
    std::optional<int> m_Pointer;
};

} // namespace ew
