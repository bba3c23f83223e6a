/*
 * Turns key, mouse and touch calls into pointer events on the on-screen controls, while keys also
 * go to the input as themselves. Keys and captured mouse buttons press on-screen buttons through
 * PressButton, which remembers each press by pointer id so that ReleaseButton can undo exactly
 * that one. The mouse is either free, acting as an ordinary pointer, or captured, dragging the
 * look area. Direction keys are only recorded as they arrive; BeforeFrame reads them and moves the
 * stick, so it has to run for each frame after the events.
 */
#include "render/platform/DesktopControls.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/UiService.h"

#include <algorithm>
#include <functional>

namespace ew::render {
namespace {

// The active scene is searched before the persistent one, so its control wins when both have a
// match. Disabled components are skipped before accept is asked.
template <typename T>
T* FindActive(App& app, const std::function<bool(T&)>& accept) {
    for (Scene* scene : {&app.Scenes().ActiveScene(), &app.Scenes().PersistentScene()})
        for (T* c : scene->FindComponents<T>())
            if (c->IsActiveAndEnabled() && accept(*c)) return c;
    return nullptr;
}

// A pressed event at one spot; callers clear pressed for a release, or set dragging for a drag.
PointerEventData PointerAt(int id, Vector2 position) {
    PointerEventData e;
    e.pointerId = id;
    e.position = position;
    e.pressPosition = position;
    e.pressed = true;
    return e;
}

} // namespace

DesktopControls::DesktopControls(App& app) : m_App(app), m_Input(GetInput(app)), m_Bindings(DefaultBindings()) {
    // The look area is what turns the view; the bare cursor moving over menus must not.
    // (Still mouse axes, only with no weight: key axes would clamp the look area's deltas to 1.)
    m_Input.DefineAxis({.name = "Mouse X", .source = AxisSource::MouseX, .sensitivity = 0.f});
    m_Input.DefineAxis({.name = "Mouse Y", .source = AxisSource::MouseY, .sensitivity = 0.f});
}

std::vector<DesktopControls::KeyBinding> DesktopControls::DefaultBindings() {
    return {{Key::Tab, "Inventory"}, {Key::I, "Inventory"}, {Key::F, "Interact"},        {Key::Space, "Jump"},
            {Key::LeftShift, "Run"}, {Key::C, "Crouch"},    {Key::B, "PlaceObject"}, {Key::X, "ExitBuildMode"}};
}

OnScreenStick* DesktopControls::FindStick() const {
    return FindActive<OnScreenStick>(m_App, [](OnScreenStick& s) { return s.HorizontalAxis() == "Horizontal"; });
}

OnScreenLookArea* DesktopControls::FindLookArea() const {
    return FindActive<OnScreenLookArea>(m_App, [](OnScreenLookArea&) { return true; });
}

// Two passes: a button whose own name matches beats one found by its object's name, and the
// object's name counts only when the button has none of its own.
OnScreenButton* DesktopControls::FindButton(std::string_view name) const {
    if (auto* found = FindActive<OnScreenButton>(m_App, [&](OnScreenButton& b) { return b.ButtonName() == name; })) return found;
    return FindActive<OnScreenButton>(m_App, [&](OnScreenButton& b) { return b.ButtonName().empty() && b.GetObject().Name() == name; });
}

void DesktopControls::PressButton(std::string_view name, int pointerId) {
    // One pointer holds one button at most. A second press under the same id would overwrite the
    // entry, and the first button would never get its release.
    if (m_HeldButtons.count(pointerId)) return;
    OnScreenButton* button = FindButton(name);
    // A button already held, by a finger for instance, is left alone, so this pointer's release
    // cannot end the other's hold.
    if (!button || button->IsHeld()) return;
    PointerEventData e = PointerAt(pointerId, button->GetComponent<RectNode>() ? button->GetComponent<RectNode>()->ScreenCenter() : Vector2(0.f));
    m_HeldButtons[pointerId] = Ref<OnScreenButton>(button);
    button->OnPointerDown(e);
}

void DesktopControls::ReleaseButton(int pointerId) {
    auto it = m_HeldButtons.find(pointerId);
    if (it == m_HeldButtons.end()) return;
    // The entry goes before the event is sent, so whatever the handler calls back into no longer
    // finds this pointer holding a button.
    Ref<OnScreenButton> button = it->second;
    m_HeldButtons.erase(it);
    if (OnScreenButton* b = button.Get()) {
        PointerEventData e = PointerAt(pointerId, Vector2(0.f));
        e.pressed = false;
        b->OnPointerUp(e);
    }
}

void DesktopControls::KeyDown(Key key) {
    m_Input.PressKey(key);
    if (key == kBackKey && m_MouseLook) SetMouseLook(false);
    if (key == Key::Tab && m_MouseLook) SetMouseLook(false); // the inventory is worked with the pointer
    for (auto& b : m_Bindings)
        if (b.key == key) {
            // The pointer id comes from the key, not the binding, so KeyUp still finds the press
            // if the bindings were replaced in between.
            PressButton(b.button, kKeyPointerBase - static_cast<int>(key));
            break;
        }
}

void DesktopControls::KeyUp(Key key) {
    m_Input.ReleaseKey(key);
    ReleaseButton(kKeyPointerBase - static_cast<int>(key));
}

void DesktopControls::TypeText(std::string_view utf8) { m_Input.TypeText(utf8); }

void DesktopControls::MouseMoved(Vector2 position, Vector2 delta) {
    if (!m_MouseLook) {
        m_Input.SetMousePosition(position);
        return;
    }
    // The look area was looked up at capture and may since be gone or disabled; the movement is
    // then dropped.
    OnScreenLookArea* look = m_Look.Get();
    if (!look || !look->IsActiveAndEnabled()) return;
    PointerEventData e = PointerAt(kLookPointer, position);
    e.delta = delta;
    e.dragging = true;
    look->OnDrag(e);
}

void DesktopControls::MouseButton(PointerButton button, bool down) {
    int pointer = kMouseButtonPointerBase - static_cast<int>(button);
    if (m_MouseLook) {
        if (button == PointerButton::Middle) return;
        if (down) PressButton(button == PointerButton::Left ? "Attack" : "Aim", pointer);
        else ReleaseButton(pointer);
        return;
    }
    if (down && button == PointerButton::Left) {
        // A click on the look area (and nothing above it) captures the mouse.
        SceneObject* hit = GetUi(m_App).Events().Raycast(m_Input.MousePosition());
        SceneObject* dragger = EventSystem::FindHandler<DragHandler>(hit);
        if (dragger && dragger->GetComponent<OnScreenLookArea>()) {
            // This press does not reach the input: SetMouseLook sends the look area its own
            // pointer down.
            SetMouseLook(true);
            return;
        }
    }
    if (down) m_Input.PressMouseButton(button);
    else m_Input.ReleaseMouseButton(button);
}

void DesktopControls::MouseWheel(float notches) { m_Input.ScrollMouse(notches); }

// Gives a finger the lowest free id and keeps it until the finger lifts. With ids 0, 1 and 2 in
// use, lifting the second finger frees 1, and the next finger gets 1. The result is -1 when the
// finger is unknown and create is false, or when no id is free.
int DesktopControls::FingerIndex(int64_t finger, bool create) {
    auto it = m_Fingers.find(finger);
    if (it != m_Fingers.end()) return it->second;
    if (!create) return -1;
    for (int id = 0; id < Input::kMaxTouches; ++id) {
        bool used = std::any_of(m_Fingers.begin(), m_Fingers.end(), [&](auto& f) { return f.second == id; });
        if (!used) {
            m_Fingers[finger] = id;
            return id;
        }
    }
    return -1;
}

void DesktopControls::TouchDown(int64_t finger, Vector2 position) {
    int id = FingerIndex(finger, true);
    if (id < 0) return; // more fingers than the input follows
    // A refused touch is forgotten, which frees its id and makes the finger's later moves and lift
    // do nothing.
    if (!m_Input.BeginTouch(id, position)) m_Fingers.erase(finger);
}

void DesktopControls::TouchMoved(int64_t finger, Vector2 position) {
    int id = FingerIndex(finger, false);
    if (id >= 0) m_Input.MoveTouch(id, position);
}

void DesktopControls::TouchUp(int64_t finger, Vector2 position) {
    int id = FingerIndex(finger, false);
    if (id < 0) return;
    m_Input.EndTouch(id, position);
    m_Fingers.erase(finger);
}

void DesktopControls::SetMouseLook(bool on) {
    if (on == m_MouseLook) return;
    m_MouseLook = on;
    if (on) {
        OnScreenLookArea* look = FindLookArea();
        m_Look = Ref<OnScreenLookArea>(look);
        if (look) {
            PointerEventData e = PointerAt(kLookPointer, m_Input.MousePosition());
            look->OnPointerDown(e);
        }
        return;
    }
    if (OnScreenLookArea* look = m_Look.Get()) {
        PointerEventData e = PointerAt(kLookPointer, m_Input.MousePosition());
        e.pressed = false;
        look->OnPointerUp(e);
    }
    m_Look.Reset();
    // Buttons pressed while captured must be let go here: once m_MouseLook is false, MouseButton
    // sends the later mouse-up to the input and never reaches ReleaseButton.
    ReleaseButton(kMouseButtonPointerBase - static_cast<int>(PointerButton::Left));
    ReleaseButton(kMouseButtonPointerBase - static_cast<int>(PointerButton::Right));
}

void DesktopControls::ReleaseAll() {
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) KeyUp(static_cast<Key>(k));
    for (auto b : {PointerButton::Left, PointerButton::Right, PointerButton::Middle}) m_Input.ReleaseMouseButton(b);
    SetMouseLook(false);
    while (!m_HeldButtons.empty()) ReleaseButton(m_HeldButtons.begin()->first);
    // The stick is not among the held buttons; BeforeFrame lets it go when it reads no direction
    // key.
    BeforeFrame();
}

void DesktopControls::BeforeFrame() {
    Vector2 dir(0.f);
    // Opposite keys cancel out, so A and D together count as no direction.
    if (m_Input.GetKey(Key::D) || m_Input.GetKey(Key::RightArrow)) dir.x += 1.f;
    if (m_Input.GetKey(Key::A) || m_Input.GetKey(Key::LeftArrow)) dir.x -= 1.f;
    if (m_Input.GetKey(Key::W) || m_Input.GetKey(Key::UpArrow)) dir.y += 1.f;
    if (m_Input.GetKey(Key::S) || m_Input.GetKey(Key::DownArrow)) dir.y -= 1.f;
    OnScreenStick* held = m_Stick.Get();
    if (dir == Vector2(0.f)) {
        if (held) {
            PointerEventData e = PointerAt(kStickPointer, Vector2(0.f));
            e.pressed = false;
            held->OnPointerUp(e);
        }
        m_Stick.Reset();
        return;
    }
    OnScreenStick* stick = held ? held : FindStick();
    if (!stick || !stick->IsActiveAndEnabled()) {
        m_Stick.Reset();
        return;
    }
    if (!held && stick->IsHeld()) return; // a finger or the mouse has it
    RectNode* node = stick->GetComponent<RectNode>();
    if (!node) return;
    // Normalizing keeps diagonals on the stick's rim. W and D give (1, 1), which becomes about
    // (0.71, 0.71); with radius 100 and canvas scale 2 the target lies about 141 pixels right of
    // and above the centre. A zero direction, which cannot be normalized, has already returned.
    Vector2 target = node->ScreenCenter() + glm::normalize(dir) * stick->Radius() * node->CanvasScale();
    PointerEventData e = PointerAt(kStickPointer, target);
    // The first frame with a direction presses the stick, and later frames drag the same pointer
    // to the new target.
    if (!held) {
        m_Stick = Ref<OnScreenStick>(stick);
        stick->OnPointerDown(e);
    } else {
        e.dragging = true;
        stick->OnDrag(e);
    }
}

} // namespace ew::render
