#include "game/frontend/ButtonDrag.h"

#include "engine/core/Core.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/UiService.h"
#include "game/frontend/ButtonPhysics.h"

#include <algorithm>

namespace ew::game {

ButtonPhysics* ButtonDrag::Physics() const {
    const RectNode* area = m_ParentCanvasRT.Get();
    return area ? area->GetObject().GetComponent<ButtonPhysics>() : nullptr;
}

void ButtonDrag::Start() {
    RectNode* button = m_DraggedButtonRT.Get();
    ButtonPhysics* physics = Physics();
    if (!button || !physics) {
        GetLog().Error("[ButtonDrag] - '{}' has no button or no area with physics; it cannot be dragged", GetObject().Name());
        return;
    }
    physics->Add(*button, m_Round);
}

bool ButtonDrag::FingerInArea(Vector2 screen, Vector2& local) const {
    const RectNode* area = m_ParentCanvasRT.Get();
    return area && area->ContainsScreenPoint(screen) && area->ScreenToLocal(screen, local);
}

void ButtonDrag::OnBeginDrag(PointerEventData& e) {
    // A second finger is a pinch or a slip, not a drag.
    if (GetUi(GetApp()).Events().TouchCount() > 1) return;
    RectNode* button = m_DraggedButtonRT.Get();
    ButtonPhysics* physics = Physics();
    if (!button || !physics || !physics->Has(*button)) return;
    physics->SetDynamic(*button, true);
    m_Dragging = true;
    m_EventData = e;
    // Where the finger went down, not where the drag threshold was passed: the button keeps the
    // very point it was taken by.
    if (Vector2 finger; FingerInArea(e.pressPosition, finger)) m_DragOffset = ButtonPhysics::CentreInArea(*button) - finger;
}

void ButtonDrag::OnDrag(PointerEventData& e) {
    if (m_Dragging) m_EventData = e;
}

void ButtonDrag::OnEndDrag(PointerEventData&) { Release(); }

void ButtonDrag::OnDisable() { Release(); }

void ButtonDrag::Release() {
    m_Dragging = false;
    RectNode* button = m_DraggedButtonRT.Get();
    if (ButtonPhysics* physics = Physics(); button && physics) physics->SetDynamic(*button, false);
}

void ButtonDrag::Update() {
    if (!m_Dragging) return;
    RectNode* button = m_DraggedButtonRT.Get();
    ButtonPhysics* physics = Physics();
    if (!button || !physics) return;
    if (Vector2 finger; FingerInArea(m_EventData.position, finger)) {
        // Aim for the whole button on the area, so none is dragged off the screen.
        const Rect area = m_ParentCanvasRT->LocalRect();
        const Vector2 half = button->RectInParent().Size() * 0.5f;
        Vector2 target = finger + m_DragOffset;
        target.x = std::clamp(target.x, area.xMin() + half.x, std::max(area.xMin() + half.x, area.xMax() - half.x));
        target.y = std::clamp(target.y, area.yMin() + half.y, std::max(area.yMin() + half.y, area.yMax() - half.y));
        physics->SetVelocity(*button, (target - ButtonPhysics::CentreInArea(*button)) * kFollowRate);
    } else {
        // A finger off the area holds the button rather than letting it drift away.
        physics->SetVelocity(*button, Vector2(0.f));
    }
    button->SetRotation(0.f);
}

} // namespace ew::game
