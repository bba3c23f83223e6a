/*
 * Tests whether an object belongs to a panel, and runs a callback when a watched selectable is
 * deselected.
 */
#include "game/items/PanelSelection.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

namespace ew::game {

bool IsInside(const SceneObject* object, const SceneObject& panel) {
    // Climbs the parent chain from the object itself; a null object gives false.
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o == &panel) return true;
    return false;
}

void DeselectWatch::Watch(Selectable& selectable, std::function<void()> onDeselect) {
    // There is room for one listener id only, so the old one must be removed before it is
    // overwritten.
    Stop();
    m_Watched = Ref<Selectable>(selectable);
    m_Listener = selectable.onDeselect.AddListener([this, onDeselect = std::move(onDeselect)] {
        Stop();
        onDeselect();
    });
}

void DeselectWatch::Stop() {
    if (Selectable* watched = m_Watched.Get()) watched->onDeselect.RemoveListener(m_Listener);
    m_Watched.Reset();
    m_Listener = 0;
}

} // namespace ew::game
