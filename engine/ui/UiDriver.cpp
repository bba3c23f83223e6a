/*
 * Turns widget names and screen points into touches on the device's Input, running the event
 * system after each one. Calls by name go through Resolve, which finds the object and takes its
 * centre, and end in the versions that take a point; taps and drags are built from Press, MoveTo
 * and Release. m_Down and m_At hold the finger's state between calls, so a move or release has no
 * effect without a press before it. Keys and text go to the Input alone.
 */
#include "engine/ui/UiDriver.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/UiService.h"

#include <glm/common.hpp>

namespace ew {

namespace {

SceneObject* FindByName(const SceneObject& object, std::string_view name) {
    // An inactive object hides its whole subtree from the search by name.
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return const_cast<SceneObject*>(&object);
    for (auto& child : object.Children())
        if (SceneObject* found = FindByName(*child, name)) return found;
    return nullptr;
}

SceneObject* FindInScene(const Scene& scene, std::string_view path) {
    // "Canvas/Panel/Ok" splits into the root name "Canvas" and the rest "Panel/Ok". When several
    // roots share the name, the search goes on until one of them has the rest.
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        std::string_view rootName = path.substr(0, slash);
        for (auto& root : scene.Roots())
            if (root->Name() == rootName)
                if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->GetObject();
        return nullptr;
    }
    for (auto& root : scene.Roots())
        if (SceneObject* found = FindByName(*root, path)) return found;
    return nullptr;
}

} // namespace

UiDriver::UiDriver(App& app, int fingerId) : m_App(app), m_Finger(fingerId) { GetUi(app); }

SceneObject* UiDriver::Find(std::string_view pathOrName) const {
    SceneObject* found = FindInScene(m_App.Scenes().ActiveScene(), pathOrName);
    if (!found) found = FindInScene(m_App.Scenes().PersistentScene(), pathOrName);
    if (!found) m_App.GetLog().Warning("[UiDriver] - No widget '{}' found.", pathOrName);
    return found;
}

Vector2 UiDriver::CenterOf(const SceneObject& widget) const {
    // Layout groups place their rows, so a centre read before they run could be out of date.
    GetUi(m_App).ApplyLayouts();
    if (auto* node = widget.GetComponent<RectNode>()) return node->ScreenCenter();
    return Vector2(0.f);
}

SceneObject* UiDriver::TopmostAt(Vector2 screen) const {
    GetUi(m_App).ApplyLayouts();
    return GetUi(m_App).Events().Raycast(screen);
}

bool UiDriver::Resolve(std::string_view widget, Vector2& at) const {
    SceneObject* o = Find(widget);
    if (!o) return false;
    at = CenterOf(*o);
    return true;
}

void UiDriver::Pump() { GetUi(m_App).Events().Process(); }

void UiDriver::Press(Vector2 screen) {
    // A finger still down is lifted at its last point first, so each BeginTouch gets its EndTouch.
    if (m_Down) Release();
    GetInput(m_App).BeginTouch(m_Finger, screen);
    m_Down = true;
    m_At = screen;
    Pump();
}

void UiDriver::MoveTo(Vector2 screen) {
    if (!m_Down) return;
    GetInput(m_App).MoveTouch(m_Finger, screen);
    m_At = screen;
    Pump();
}

void UiDriver::Release(Vector2 screen) {
    if (!m_Down) return;
    GetInput(m_App).EndTouch(m_Finger, screen);
    // Cleared before the events run, so a handler that asks IsPressed already sees the finger up.
    m_Down = false;
    m_At = screen;
    Pump();
}

void UiDriver::Release() { Release(m_At); }

void UiDriver::Tap(Vector2 screen) {
    Press(screen);
    Release(screen);
}

bool UiDriver::Tap(std::string_view widget) {
    Vector2 at;
    if (!Resolve(widget, at)) return false;
    Tap(at);
    return true;
}

bool UiDriver::Press(std::string_view widget) {
    Vector2 at;
    if (!Resolve(widget, at)) return false;
    Press(at);
    return true;
}

bool UiDriver::Release(std::string_view widget) {
    Vector2 at;
    if (!Resolve(widget, at)) return false;
    Release(at);
    return true;
}

void UiDriver::Drag(Vector2 from, Vector2 to, int steps) {
    steps = std::max(1, steps);
    Press(from);
    // Starts at 1 because the press already covers the starting point. From x 0 to 100 in 5 steps
    // the moves go to 20, 40, 60, 80 and 100.
    for (int i = 1; i <= steps; ++i) MoveTo(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    Release(to);
}

bool UiDriver::Drag(std::string_view from, std::string_view to, int steps) {
    Vector2 a, b;
    // Both ends are resolved before pressing, so a missing target leaves no touch begun.
    if (!Resolve(from, a) || !Resolve(to, b)) return false;
    Drag(a, b, steps);
    return true;
}

void UiDriver::TypeText(std::string_view text) { GetInput(m_App).TypeText(text); }
void UiDriver::PressKey(Key key) { GetInput(m_App).TapKey(key); }
void UiDriver::HoldKey(Key key) { GetInput(m_App).PressKey(key); }
void UiDriver::ReleaseKey(Key key) { GetInput(m_App).ReleaseKey(key); }

void UiDriver::TapGui(Vector2 guiPoint) {
    float height = GetUi(m_App).ScreenSize().y;
    // Flips y: on a screen 720 high, a panel point 20 from the top is tapped at y 700.
    Tap(Vector2(guiPoint.x, height - guiPoint.y));
}

} // namespace ew
