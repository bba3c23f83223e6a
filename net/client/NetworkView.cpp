/*
 * Ties a view to the device's NetworkService and works out who controls it. A view enters the
 * service's registry through Awake or SetSceneViewId and leaves it in OnDestroy. Outgoing
 * procedures are handed to the service, while Invoke runs the receivers registered on this view.
 * Control is worked out from the current room at each call, so it moves to the master client once
 * the owner is gone.
 */
#include "net/client/NetworkView.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "net/client/NetworkService.h"

#include <algorithm>

namespace ew::net {

NetworkService* NetworkView::Service() const { return GetApp().Service<NetworkService>(); }

void NetworkView::SetSceneViewId(std::int32_t viewId) {
    if (!net::IsSceneView(viewId)) {
        GetLog().Error("Scene view id {} on '{}' is outside 1..{}", viewId, GetObject().Name(), kViewIdsPerActor - 1);
        return;
    }
    NetworkService* service = Service();
    // Must come before the id changes: the service keys its views by id.
    if (m_Registered && service) service->UnregisterView(*this);
    m_ViewId = viewId;
    m_OwnerActor = 0;
    if (IsActiveAndEnabled() && service) service->RegisterView(*this);
}

void NetworkView::Awake() {
    // Id 0 means none is assigned yet; SetSceneViewId registers an active view later.
    if (m_ViewId == 0 || m_Registered) return;
    if (NetworkService* service = Service()) service->RegisterView(*this);
}

void NetworkView::OnDestroy() {
    if (!m_Registered) return;
    if (NetworkService* service = Service()) service->UnregisterView(*this);
}

const PlayerInfo* NetworkView::Owner() const {
    NetworkService* service = Service();
    return service && m_OwnerActor != 0 ? service->FindPlayer(m_OwnerActor) : nullptr;
}

std::int32_t NetworkView::ControllerActor() const {
    NetworkService* service = Service();
    if (!service || !service->InRoom()) return 0;
    // If actor 3 owns the view and leaves, Owner() becomes null and the master's number is
    // returned.
    if (Owner()) return m_OwnerActor;
    return service->CurrentRoom()->masterActor;
}

bool NetworkView::IsMine() const {
    NetworkService* service = Service();
    if (!service || !service->InRoom()) return false;
    // The zero test keeps an ownerless view from matching a local actor number of 0.
    if (m_OwnerActor != 0 && m_OwnerActor == service->LocalActor()) return true;
    return !Owner() && service->IsMasterClient();
}

void NetworkView::AddObserved(Component& component) {
    if (!dynamic_cast<StreamObserver*>(&component)) {
        GetLog().Error("'{}' cannot be observed by a network view: it does not write a stream", GetObject().Name());
        return;
    }
    m_Observed.emplace_back(&component);
}

bool NetworkView::SendRpc(const std::string& name, RpcTargets target, std::int32_t targetActor, ValueArray args) {
    NetworkService* service = Service();
    if (!service) {
        GetLog().Error("RPC \"{}\" on '{}': this device has no network service", name, GetObject().Name());
        return false;
    }
    return service->SendRpc(*this, name, target, targetActor, std::move(args));
}

bool NetworkView::Invoke(const std::string& name, const ValueArray& args, const MessageInfo& info) {
    std::erase_if(m_Handlers, [](const RpcHandler& h) { return !h.owner; });
    bool found = false, ran = false;
    std::string why;
    // Index loop: a receiver may register more receivers.
    for (std::size_t i = 0; i < m_Handlers.size(); ++i) {
        if (m_Handlers[i].name != name) continue;
        found = true;
        // Copied because a registration during the call can reallocate m_Handlers and destroy the
        // function while it runs.
        Handler call = m_Handlers[i].call;
        // The call stands left of || so that later receivers still run after one has succeeded.
        ran = call(args, info, why) || ran;
    }
    if (!found) {
        GetLog().Warning("RPC \"{}\" from actor {} has no receiver on view {} ('{}'); dropped", name, info.sender.actor,
                         m_ViewId, GetObject().Name());
        return false;
    }
    // One success is enough: mismatches in other receivers of the same name then go unlogged.
    if (!ran)
        GetLog().Warning("Dropped RPC \"{}\" from actor {} on view {}: {}", name, info.sender.actor, m_ViewId, why);
    return ran;
}

} // namespace ew::net
