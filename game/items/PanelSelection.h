#pragma once
// Panels that stay open while the selection is on what they show (an item slot, a recipe) also
// stay while it is on one of their own buttons, which take the selection when pressed. These help
// them tell, and hear when such a button lets the selection go again.
#include "engine/core/Object.h"

#include <functional>

namespace ew {
class SceneObject;
class Selectable;
} // namespace ew

namespace ew::game {

// Whether the object is the panel or lies below it.
bool IsInside(const SceneObject* object, const SceneObject& panel);

class DeselectWatch {
public:
    DeselectWatch() = default;
    DeselectWatch(const DeselectWatch&) = delete;
    DeselectWatch& operator=(const DeselectWatch&) = delete;
    ~DeselectWatch() { Stop(); }

    // Calls back once, when that selectable is next deselected; replaces any earlier watch.
    void Watch(Selectable& selectable, std::function<void()> onDeselect);
    void Stop();

private:
    Ref<Selectable> m_Watched;
    int m_Listener = 0;
};

} // namespace ew::game
