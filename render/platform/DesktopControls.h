#pragma once
// A keyboard and mouse standing in for a phone's screen, by acting on the on-screen controls
// the way fingers would:
//   W A S D (and the arrows)  push the movement stick in that direction
//   mouse                     clicks and drags widgets through the event system; a click on the
//                             look area captures the mouse, which then turns the view through
//                             the look area, its buttons pressing "Attack" and "Aim"
//   keys of the bindings      press the on-screen button of that name while held
//   Escape                    the phone's back key (it also frees a captured mouse)
//   touches                   fingers on the screen, as they are
// Every key also reaches the device's input as itself. On the desktop the mouse turns the view
// through the look area alone, so "Mouse X" and "Mouse Y" read nothing from the bare cursor.
// No SDL here: the window's event pump calls in with screen pixels (origin bottom-left, y up).
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/ui/RectNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ew::render {

class DesktopControls {
public:
    struct KeyBinding {
        Key key = Key::None;
        std::string button; // an on-screen button's name
    };

    explicit DesktopControls(App& app);

    // Tab/I "Inventory", F "Interact", Space "Jump", left shift "Run", C "Crouch",
    // B "PlaceObject", X "ExitBuildMode": the same names as the input's own buttons.
    static std::vector<KeyBinding> DefaultBindings();
    void SetBindings(std::vector<KeyBinding> bindings) { m_Bindings = std::move(bindings); }

    void KeyDown(Key key);
    void KeyUp(Key key);
    void TypeText(std::string_view utf8);
    void MouseMoved(Vector2 position, Vector2 delta);
    void MouseButton(PointerButton button, bool down);
    void MouseWheel(float notches);
    void TouchDown(int64_t finger, Vector2 position);
    void TouchMoved(int64_t finger, Vector2 position);
    void TouchUp(int64_t finger, Vector2 position);
    // The window lost the keyboard: everything held is let go.
    void ReleaseAll();

    // Before each frame: the held direction keys onto the stick.
    void BeforeFrame();

    // The mouse is captured and turns the view.
    bool MouseLook() const { return m_MouseLook; }
    void SetMouseLook(bool on);

    // The on-screen controls the desktop acts on (active and enabled), none when there is none.
    OnScreenStick* FindStick() const;
    OnScreenLookArea* FindLookArea() const;
    OnScreenButton* FindButton(std::string_view name) const;

private:
    static constexpr int kStickPointer = -100;
    static constexpr int kLookPointer = -101;
    static constexpr int kKeyPointerBase = -200; // minus the key's number
    static constexpr int kMouseButtonPointerBase = -400;

    void PressButton(std::string_view name, int pointerId);
    void ReleaseButton(int pointerId);
    int FingerIndex(int64_t finger, bool create);

    App& m_App;
    Input& m_Input;
    std::vector<KeyBinding> m_Bindings;
    bool m_MouseLook = false;
    Ref<OnScreenStick> m_Stick;           // held by the direction keys
    Ref<OnScreenLookArea> m_Look;         // held by the captured mouse
    std::map<int, Ref<OnScreenButton>> m_HeldButtons; // by pointer id
    std::map<int64_t, int> m_Fingers;     // SDL finger -> the input's finger id
};

} // namespace ew::render
