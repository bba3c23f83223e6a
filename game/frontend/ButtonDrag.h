#pragma once
// One draggable button of the control layout editor. The drag moves the button by physics rather
// than by setting its place: each frame its body gets the velocity that closes kFollowRate times
// its distance to the finger per second, and the other buttons' bodies stop it, so a button cannot
// be dragged onto another. Letting go fixes it where it is. A drag begun while more than one finger
// is on the screen is ignored.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/EventSystem.h"

namespace ew {
class RectNode;
}

namespace ew::game {

class ButtonPhysics;

class ButtonDrag final : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    static constexpr float kFollowRate = 50.f;

    // ---- authored
    // The button, whose body lives in the physics of its parent area.
    Ref<RectNode> m_DraggedButtonRT;
    // The area the buttons lie on; a finger outside it does not pull.
    Ref<RectNode> m_ParentCanvasRT;
    // Collides as a circle rather than as its box.
    bool m_Round = false;

    // ---- state
    Vector2 m_DragOffset{0.f}; // button centre minus finger at the start, in the area's units
    PointerEventData m_EventData;
    bool m_Dragging = false;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    ButtonPhysics* Physics() const;
    // The finger's point in the area's space, when it lies on the area.
    bool FingerInArea(Vector2 screen, Vector2& local) const;
    void Release();
};

} // namespace ew::game
