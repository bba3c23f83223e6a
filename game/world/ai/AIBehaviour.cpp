/*
 * Finds the creature's hub and network view among its parents and decides from the view who runs
 * it.
 */
#include "game/world/ai/AIBehaviour.h"

#include "engine/core/SceneObject.h"
#include "game/core/AIEventHandler.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

namespace ew::game {

AIEventHandler* AIBehaviour::AI() const {
    if (AIEventHandler* cached = m_AI.Get()) return cached;
    m_AI = Ref<AIEventHandler>(GetComponentInParent<AIEventHandler>(true));
    return m_AI.Get();
}

net::NetworkView* AIBehaviour::View() const { return GetComponentInParent<net::NetworkView>(true); }

bool AIBehaviour::IsOwningCopy() const {
    const net::NetworkService* service = Network();
    const net::NetworkView* view = View();
    // Without a room, a view or an assigned view id nobody else could run the creature, so this
    // device does.
    if (!service || !service->InRoom() || !view || view->ViewId() == 0) return true;
    return view->IsMine();
}

} // namespace ew::game
