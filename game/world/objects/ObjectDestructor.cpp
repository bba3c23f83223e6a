/*
 * Waits m_TimeOut seconds from Start, optionally frees the children, then destroys the object
 * locally or through the network service.
 */
#include "game/world/objects/ObjectDestructor.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"

namespace ew::game {

void ObjectDestructor::Start() {
    const net::NetworkView* view = GetComponent<net::NetworkView>();
    // Copies owned by others wait for the owner's removal to reach them.
    if (view && !view->IsMine()) return;
    StartRoutine(C_DestroyAfterTimeOut(view != nullptr));
}

Routine ObjectDestructor::C_DestroyAfterTimeOut(bool networked) {
    co_await WaitSeconds(m_TimeOut);
    if (networked) DestroyNowNetwork();
    else DestroyNow();
}

void ObjectDestructor::DetachChildren() {
    if (!m_DetachChildren) return;
    // From the back: each move takes the child out of the list.
    while (!GetObject().Children().empty()) GetObject().Children().back()->GetTransform().SetParent(nullptr, true);
}

void ObjectDestructor::DestroyNow() {
    DetachChildren();
    GetApp().Destroy(GetObject());
}

void ObjectDestructor::DestroyNowNetwork() {
    // Children must leave before the removal, or they would go with their parent.
    DetachChildren();
    net::NetworkService* network = Network();
    if (!network || !network->Destroy(GetObject())) GetLog().Warning("'{}' could not be removed for everybody", GetObject().Name());
}

} // namespace ew::game
