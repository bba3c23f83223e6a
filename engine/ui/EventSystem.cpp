/*
 * Turns queued pointer input into interface events: hover, press, click, drag, drop and selection.
 * Process takes the input, brings layouts up to date and passes each event to the debug GUI and to
 * PointerDown, PointerMove or PointerUp. These raycast against the graphics, find the objects with
 * matching handlers and keep the state of each pointer in m_Pointers from press to release. Hover
 * is kept apart in m_Hover, since a pointer can hover without being pressed.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiService.h"

#include <glm/geometric.hpp>

namespace ew {

EventSystem::EventSystem(App& app, UiService& ui) : m_App(app), m_Ui(ui) {}

int EventSystem::TouchCount() const {
    if (auto* input = m_App.Service<Input>()) return input->TouchCount();
    return 0;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = m_Pointers.find(pointerId);
    return it == m_Pointers.end() ? nullptr : &it->second;
}

bool EventSystem::IsPointerDown(int pointerId) const {
    auto* p = Pointer(pointerId);
    return p && p->pressed;
}

std::string_view EventSystem::TypedText() const {
    Input* input = m_App.Service<Input>();
    return input ? std::string_view(input->InputString()) : std::string_view();
}

void EventSystem::Scroll(Vector2 position, Vector2 notches) {
    // Built on the spot and not stored in m_Pointers, so scrolling does not disturb a press or
    // drag in progress.
    PointerEventData e;
    e.pointerId = MousePointerId(PointerButton::Left);
    e.position = position;
    e.scrollDelta = notches;
    SceneObject* hit = Raycast(position);
    e.pointerCurrentRaycast = Ref<SceneObject>(hit);
    ExecuteHierarchy<ScrollHandler>(hit, [&](ScrollHandler& h) { h.OnScroll(e); });
}

void EventSystem::Process() {
    Input* input = m_App.Service<Input>();
    if (!input) return;
    auto happenings = input->TakePointerInputs();
    if (happenings.empty()) return;
    // Raycasts test the laid-out rectangles, so layouts must be applied before the first event is
    // handled.
    m_Ui.ApplyLayouts();
    for (auto& h : happenings) {
        m_Ui.Gui().QueuePointer(h, m_Ui.ScreenSize().y);
        switch (h.kind) {
        case PointerInput::Kind::Down: PointerDown(h.pointerId, h.position, h.button); break;
        case PointerInput::Kind::Move: PointerMove(h.pointerId, h.position); break;
        case PointerInput::Kind::Up: PointerUp(h.pointerId, h.position); break;
        }
    }
}

std::vector<UiRaycastHit> EventSystem::RaycastAll(Vector2 screen) const {
    std::vector<UiRaycastHit> hits;
    m_Ui.ForEachGraphic([&](Graphic& g, const GraphicContext& ctx) {
        if (!g.RaycastTarget() || !ctx.raycasts) return;
        if (ctx.canvas && ctx.canvas->IsWorldSpace()) return; // a panel in the world is not touched
        if (ctx.clip && !ctx.clip->Contains(screen)) return;
        // A transform that flattens the graphic, such as a zero scale, has no inverse and cannot
        // be hit.
        if (!ctx.toScreen.Invertible()) return;
        // The point is taken into the graphic's local space, so the rectangle test also holds for
        // rotated or scaled graphics.
        if (!ctx.localRect.Contains(ctx.toScreen.Inverse().Apply(screen))) return;
        hits.push_back({Ref<Graphic>(&g), Ref<SceneObject>(&g.GetObject())});
    });
    // Hits were collected in visiting order; reversing them puts the graphic visited last in
    // front, and Raycast returns that one.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

SceneObject* EventSystem::Raycast(Vector2 screen) const {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().object.Get();
}

void EventSystem::SetSelected(SceneObject* object) {
    // Handlers called below may call back into this method. The guard refuses such nested changes,
    // which would otherwise interleave their events with the ones being sent.
    if (m_SelectionGuard) {
        m_App.GetLog().Warning("[EventSystem] - Selection changed while a selection change was announced; ignored.");
        return;
    }
    if (m_Selected.Get() == object) return;
    // A refused object leaves the old selection in place, because this test comes before the
    // deselect step.
    if (object && !object->ActiveInHierarchy()) return; // hidden widgets cannot be selected
    m_SelectionGuard = true;
    BaseEventData data;
    if (SceneObject* old = m_Selected.Get()) {
        data.selectedObject = m_Selected;
        Execute<DeselectHandler>(old, [&](DeselectHandler& h) { h.OnDeselect(data); });
    }
    // Assigned between the two events: OnDeselect still sees the old object as selected, OnSelect
    // already sees the new one.
    m_Selected = Ref<SceneObject>(object);
    if (object) {
        data.selectedObject = m_Selected;
        Execute<SelectHandler>(object, [&](SelectHandler& h) { h.OnSelect(data); });
    }
    m_SelectionGuard = false;
}

SceneObject* EventSystem::Hovered(int pointerId) const {
    auto it = m_Hover.find(pointerId);
    return it == m_Hover.end() ? nullptr : it->second.Get();
}

void EventSystem::UpdateHover(int pointerId, Vector2 position, bool leave) {
    SceneObject* now = leave ? nullptr : FindHandler<PointerEnterHandler>(Raycast(position));
    SceneObject* before = Hovered(pointerId);
    // Compares the objects that handle entering, not the graphics hit, so moving between two
    // children of the same handler sends nothing.
    if (now == before) return;
    PointerEventData e;
    // A pressed pointer passes on its full press state; otherwise the event carries only the id
    // and position.
    if (auto* p = Pointer(pointerId)) e = *p;
    e.pointerId = pointerId;
    e.position = position;
    // The map is updated before the events go out, so a handler asking Hovered gets the new
    // object.
    if (now) m_Hover[pointerId] = Ref<SceneObject>(now);
    else m_Hover.erase(pointerId);
    Execute<PointerExitHandler>(before, [&](PointerExitHandler& h) { h.OnPointerExit(e); });
    Execute<PointerEnterHandler>(now, [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::PointerDown(int pointerId, Vector2 position, PointerButton button) {
    if (auto* old = Pointer(pointerId); old && old->pressed)
        PointerUp(pointerId, old->position); // a lost release: finish the old press first
    PointerEventData& e = m_Pointers[pointerId];
    e = PointerEventData{};
    e.pointerId = pointerId;
    e.button = button;
    e.position = position;
    e.pressPosition = position;
    e.eligibleForClick = true;
    e.pressed = true;
    // Pointer ids below zero other than the left button's are left out, so a press with another
    // mouse button does not change the hover.
    if (pointerId >= 0 || pointerId == MousePointerId(PointerButton::Left)) UpdateHover(pointerId, position, false);
    SceneObject* hit = Raycast(position);
    e.pointerCurrentRaycast = Ref<SceneObject>(hit);
    e.rawPointerPress = Ref<SceneObject>(hit);

    // Pressing anything but the selected element (or its selectable) lets the selection go.
    if (FindHandler<SelectHandler>(hit) != m_Selected.Get()) SetSelected(nullptr);

    // Runs after the deselection above, so that a selection made inside OnPointerDown is not
    // cleared again.
    SceneObject* pressed = ExecuteHierarchy<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that handles clicks but not presses is still remembered, because PointerUp
    // compares pointerPress with the click target.
    if (!pressed) pressed = FindHandler<PointerClickHandler>(hit);
    e.pointerPress = Ref<SceneObject>(pressed);

    SceneObject* drag = FindHandler<DragHandler>(hit);
    e.pointerDrag = Ref<SceneObject>(drag);
    Execute<InitializePotentialDragHandler>(drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
    if (pointerId >= 0 || pointerId == MousePointerId(PointerButton::Left)) UpdateHover(pointerId, position, false);
    auto it = m_Pointers.find(pointerId);
    if (it == m_Pointers.end() || !it->second.pressed) return;
    PointerEventData& e = it->second;
    // Must come before the position is overwritten: delta is the movement since the last event,
    // not since the press.
    e.delta = position - e.position;
    e.position = position;
    e.pointerCurrentRaycast = Ref<SceneObject>(Raycast(position));
    SceneObject* drag = e.pointerDrag.Get();
    if (!drag) return;
    if (!e.dragging) {
        // Measured from the press position, so slow movement adds up. With a threshold of 10, a
        // press at (100, 100) and a move to (106, 108) cover exactly 10 and start the drag.
        // Without useDragThreshold the first move starts it.
        bool farEnough = !e.useDragThreshold || glm::length(position - e.pressPosition) >= m_DragThreshold;
        if (!farEnough) return;
        Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
        // Set after OnBeginDrag, so that handler still sees dragging as false; the OnDrag calls
        // see it as true.
        e.dragging = true;
        // The drag takes the pointer away from a different pressed object.
        if (SceneObject* pressed = e.pointerPress.Get(); pressed && pressed != drag) {
            // The pressed object gets its release now and loses its click: dragging a list by one
            // of its buttons does not click the button. When the pressed object is itself the one
            // dragged, it stays eligible for a click.
            Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
            e.eligibleForClick = false;
            e.pointerPress.Reset();
        }
    }
    // The reference is read again because the handlers called above may have destroyed the dragged
    // object.
    if (SceneObject* d = e.pointerDrag.Get()) Execute<DragHandler>(d, [&](DragHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
    auto it = m_Pointers.find(pointerId);
    if (it == m_Pointers.end() || !it->second.pressed) return;
    // A release at a new position is first played as a move, so hover and drag catch up, and a
    // drag may even begin here, before the release is handled.
    if (position != it->second.position) PointerMove(pointerId, position);
    PointerEventData& e = m_Pointers[pointerId];
    // Cleared before any handler runs, so IsPointerDown is already false inside OnPointerUp.
    e.pressed = false;
    SceneObject* hit = Raycast(position);
    e.pointerCurrentRaycast = Ref<SceneObject>(hit);

    SceneObject* pressed = e.pointerPress.Get();
    Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    // A click needs the press and the release to lead to the same object. Failing that, a drag in
    // progress is offered as a drop to whatever lies under the pointer.
    SceneObject* clickTarget = FindHandler<PointerClickHandler>(hit);
    if (pressed && pressed == clickTarget && e.eligibleForClick)
        Execute<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    else if (e.dragging && e.pointerDrag)
        ExecuteHierarchy<DropHandler>(hit, [&](DropHandler& h) { h.OnDrop(e); });

    // Sent after the click or drop, so the dragged object learns of the end once the target has
    // dealt with the drop.
    if (e.dragging) {
        if (SceneObject* d = e.pointerDrag.Get()) Execute<EndDragHandler>(d, [&](EndDragHandler& h) { h.OnEndDrag(e); });
    }
    // The entry is kept until now so that handlers can still look the pointer up.
    m_Pointers.erase(pointerId);
    if (pointerId >= 0) UpdateHover(pointerId, position, true); // a lifted finger is over nothing
}

} // namespace ew
