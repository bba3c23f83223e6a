#pragma once
// Drives the interface the way a player would, for tests and bots: it finds widgets, feeds the
// device's input (touches, keys, text) and hands the pointer happenings to the event system at
// once, so each call has taken effect when it returns. Keys and typed text reach components in
// the next frame, like any input fed between frames.
//
// Widgets are named by path ("Canvas/Panel/Ok": a root object, then children one level at a
// time) or by name (the first active object of that name, depth-first). A missing widget is
// logged and the call does nothing and answers false.
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Key.h"
#include "engine/math/MathTypes.h"

#include <string_view>

namespace ew {

class SceneObject;

class UiDriver {
public:
    // Pointer taps use this finger id; a second driver with another id is a second finger.
    explicit UiDriver(App& app, int fingerId = 0);

    SceneObject* Find(std::string_view pathOrName) const;
    template <typename T>
    T* Find(std::string_view pathOrName) const {
        SceneObject* o = Find(pathOrName);
        return o ? o->template GetComponent<T>() : nullptr;
    }
    // Screen centre of a widget's rectangle.
    Vector2 CenterOf(const SceneObject& widget) const;
    // The topmost widget that takes pointer input at a screen point.
    SceneObject* TopmostAt(Vector2 screen) const;

    bool Tap(std::string_view widget);
    void Tap(Vector2 screen);
    bool Press(std::string_view widget);
    void Press(Vector2 screen);
    void MoveTo(Vector2 screen);
    // Lifts the finger where it is.
    void Release();
    bool Release(std::string_view widget);
    void Release(Vector2 screen);
    bool IsPressed() const { return m_Down; }

    // Press at `from`, move there in `steps` equal moves, release at `to`.
    bool Drag(std::string_view from, std::string_view to, int steps = 5);
    void Drag(Vector2 from, Vector2 to, int steps = 5);

    void TypeText(std::string_view text);
    // Down in the next frame, up in the one after.
    void PressKey(Key key);
    void HoldKey(Key key);
    void ReleaseKey(Key key);

    // A tap on the debug panels, in their space (pixels from the top-left, y down).
    void TapGui(Vector2 guiPoint);

private:
    void Pump();
    bool Resolve(std::string_view widget, Vector2& at) const;

    App& m_App;
    int m_Finger;
    bool m_Down = false;
    Vector2 m_At{0.f};
};

} // namespace ew
