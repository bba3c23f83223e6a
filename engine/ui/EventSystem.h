#pragma once
// Pointer and selection events of the interface.
//
// A pointer goes down on the topmost graphic under it that accepts pointer input (raycast target,
// active and enabled, not under an opacity group that stops raycasts, inside every clipping mask
// above it). Each event then goes to the nearest object, from that graphic up through its
// ancestors, that has a component handling it. Pointer up and click go to the object that took
// the press; click only when the pointer is released over that same object. A drag begins when
// the pointer has moved dragThreshold pixels from where it went down (at once for handlers that
// turn the threshold off), and then takes the press away from a different pressed object.
//
// Hover: the nearest enter/exit handler under a pointer hears OnPointerEnter when the pointer comes
// over it and OnPointerExit when it leaves (a finger is over what it touches while it is down; the
// mouse always is).
//
// Selection: pressing an object whose selectable differs from the selected one deselects it; the
// selectable that was pressed then selects itself. The old selection always hears OnDeselect
// before the new one hears OnSelect.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/MathTypes.h"

#include <map>
#include <string_view>
#include <vector>

namespace ew {

class App;
class Graphic;
class UiService;

struct PointerEventData {
    int pointerId = 0;
    Vector2 scrollDelta{0.f};    // wheel notches, for OnScroll
    PointerButton button = PointerButton::Left;
    Vector2 position{0.f};
    Vector2 delta{0.f};          // since the previous event of this pointer
    Vector2 pressPosition{0.f};
    Ref<SceneObject> pointerCurrentRaycast; // topmost object under the pointer now
    Ref<SceneObject> pointerPress;          // the object that took the press
    Ref<SceneObject> rawPointerPress;       // the object that was hit at the press
    Ref<SceneObject> pointerDrag;           // the object that handles the drag
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool pressed = false;
};

struct BaseEventData {
    Ref<SceneObject> selectedObject;
};

// Handlers: components derive from the ones they need.
class PointerDownHandler { public: virtual ~PointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class PointerUpHandler { public: virtual ~PointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class PointerClickHandler { public: virtual ~PointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class InitializePotentialDragHandler { public: virtual ~InitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class BeginDragHandler { public: virtual ~BeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class DragHandler { public: virtual ~DragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class EndDragHandler { public: virtual ~EndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class DropHandler { public: virtual ~DropHandler() = default; virtual void OnDrop(PointerEventData& e) = 0; };
class PointerEnterHandler { public: virtual ~PointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class PointerExitHandler { public: virtual ~PointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class ScrollHandler { public: virtual ~ScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class SelectHandler { public: virtual ~SelectHandler() = default; virtual void OnSelect(BaseEventData& e) = 0; };
class DeselectHandler { public: virtual ~DeselectHandler() = default; virtual void OnDeselect(BaseEventData& e) = 0; };

struct UiRaycastHit {
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
};

class EventSystem {
public:
    EventSystem(App& app, UiService& ui);

    float DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float pixels) { m_DragThreshold = pixels; }

    // Hands the input's pointer happenings to the widgets now. Runs at the start of every frame;
    // test drivers call it right after feeding input.
    void Process();
    // The same steps for one pointer, for callers that feed no input.
    void PointerDown(int pointerId, Vector2 position, PointerButton button = PointerButton::Left);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);

    // The mouse wheel turned this frame: the nearest scroll handler under the mouse hears it.
    void Scroll(Vector2 position, Vector2 notches);

    // Text typed this frame (the input's), for the focused widget.
    std::string_view TypedText() const;

    // Graphics under a screen point that accept pointer input, topmost first.
    std::vector<UiRaycastHit> RaycastAll(Vector2 screen) const;
    SceneObject* Raycast(Vector2 screen) const;

    SceneObject* SelectedObject() const { return m_Selected.Get(); }
    // Deselects the current one, then selects this one (none clears). Ignored for an inactive
    // object and while a selection change is being announced.
    void SetSelected(SceneObject* object);
    void ClearSelection() { SetSelected(nullptr); }

    // Fingers on the screen.
    int TouchCount() const;
    const PointerEventData* Pointer(int pointerId) const;
    bool IsPointerDown(int pointerId) const;
    // The object a pointer is over (its nearest enter/exit handler), or none.
    SceneObject* Hovered(int pointerId) const;

    // The nearest object from start up through its ancestors with an active, enabled component of
    // type H; none when there is none.
    template <typename H>
    static SceneObject* FindHandler(SceneObject* start) {
        for (SceneObject* o = start; o; o = o->Parent())
            for (auto& c : o->Components())
                if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
        return nullptr;
    }
    // Runs fn on every handler of type H of that one object; false when it has none.
    template <typename H, typename Fn>
    static bool Execute(SceneObject* object, Fn&& fn) {
        if (!object) return false;
        std::vector<Ref<Component>> targets;
        for (auto& c : object->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
        for (auto& t : targets)
            if (Component* c = t.Get(); c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
        return !targets.empty();
    }
    // Execute on FindHandler<H>(start); returns the object that handled it.
    template <typename H, typename Fn>
    static SceneObject* ExecuteHierarchy(SceneObject* start, Fn&& fn) {
        SceneObject* target = FindHandler<H>(start);
        Execute<H>(target, fn);
        return target;
    }

private:
    App& m_App;
    UiService& m_Ui;
    float m_DragThreshold = 10.f;
    void UpdateHover(int pointerId, Vector2 position, bool leave);

    std::map<int, PointerEventData> m_Pointers;
    std::map<int, Ref<SceneObject>> m_Hover;
    Ref<SceneObject> m_Selected;
    bool m_SelectionGuard = false;
};

} // namespace ew
