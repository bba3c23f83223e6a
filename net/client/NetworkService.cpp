/*
 * Connects the game's scene objects to the network client. Incoming messages are serviced at the
 * start of a frame and reach views through the On... callbacks; outgoing streams are gathered and
 * flushed at its end. m_Views maps view ids to live views for procedures and streams, while
 * m_Roots remembers the root of each network-instantiated object so it can be removed later. Local
 * Instantiate and remote OnInstantiated share CreateNetworkObject, so both sides build an object
 * the same way.
 */
#include "net/client/NetworkService.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace ew::net {

// ---- NetworkBehaviour

NetworkService* NetworkBehaviour::Network() const { return GetApp().Service<NetworkService>(); }

// Callbacks arrive only while the behaviour is enabled; OnDisable takes it off again.
void NetworkBehaviour::OnEnable() {
    if (NetworkService* service = Network()) service->AddCallbackTarget(*this);
}

void NetworkBehaviour::OnDisable() {
    if (NetworkService* service = Network()) service->RemoveCallbackTarget(*this);
}

// ---- NetworkService

NetworkService::NetworkService(App& app, std::unique_ptr<ClientTransport> transport, NetworkSettings settings)
    : m_App(app), m_Settings(std::move(settings)), m_Transport(std::move(transport)),
      m_Client(app.GetLog(), *m_Transport) {
    // Members are built in declaration order, so m_Transport must be declared before m_Client,
    // which is built from it.
    m_Client.SetListener(this);
}

// The client outlives this body, as members are destroyed after it, so it must not call back into
// a service that is going away.
NetworkService::~NetworkService() { m_Client.SetListener(nullptr); }

void NetworkService::SetOfflineMode(bool offline) { m_Client.SetOfflineMode(offline); }

bool NetworkService::ConnectUsingSettings(const std::string& appVersion) {
    return m_Client.Connect(m_Settings.serverAddress, appVersion);
}

bool NetworkService::JoinLobby(const LobbyKey& lobby) { return m_Client.JoinLobby(lobby); }

bool NetworkService::CreateRoom(const std::string& name, const RoomOptions& options, std::optional<std::string> secret) {
    return m_Client.CreateRoom(name, options, std::move(secret));
}

bool NetworkService::JoinRoom(const std::string& name, std::optional<std::string> secret) {
    return m_Client.JoinRoom(name, std::move(secret));
}

bool NetworkService::JoinOrCreateRoom(const std::string& name, const RoomOptions& options,
                                      std::optional<std::string> secret) {
    return m_Client.JoinOrCreateRoom(name, options, std::move(secret));
}

bool NetworkService::LeaveRoom() { return m_Client.LeaveRoom(); }

const PlayerInfo* NetworkService::LocalPlayer() const {
    const RoomState* room = m_Client.Room();
    // None outside a room, so callers have to check.
    return room ? room->FindPlayer(room->localActor) : nullptr;
}

const PlayerInfo* NetworkService::FindPlayer(std::int32_t actor) const {
    const RoomState* room = m_Client.Room();
    return room ? room->FindPlayer(actor) : nullptr;
}

std::vector<PlayerInfo> NetworkService::PlayerList() const {
    const RoomState* room = m_Client.Room();
    return room ? room->players : std::vector<PlayerInfo>{};
}

void NetworkService::LoadLevel(int buildIndex) {
    // Only the master client announces a scene; for anyone else this loads on their own device
    // alone.
    if (InRoom() && IsMasterClient() && m_Settings.automaticallySyncScene) {
        m_Client.LoadScene(buildIndex);
        // Paused after the announcement, so that messages for the new scene are not delivered to
        // the old one.
        SetMessageQueueRunning(false);
    }
    m_App.Scenes().LoadScene(buildIndex);
}

// ---- callbacks

MessageInfo NetworkService::InfoFrom(std::int32_t actor, NetworkView* view) const {
    MessageInfo info;
    if (const PlayerInfo* p = FindPlayer(actor)) info.sender = *p;
    else info.sender.actor = actor;
    info.view = view;
    // Local time when the info is made, not the time of sending.
    info.timestamp = m_App.Time().UnscaledTime();
    return info;
}

void NetworkService::OnConnectedToMaster() {
    if (m_Settings.autoJoinLobby) m_Client.JoinLobby(LobbyKey{});
}
void NetworkService::OnJoinedRoom() {
    const RoomState* room = m_Client.Room();
    // The master has no one to follow, a negative index names no scene, and a scene already active
    // is not loaded again.
    if (m_Settings.automaticallySyncScene && room && !room->IsMaster() && room->sceneIndex >= 0 &&
        room->sceneIndex != m_App.Scenes().ActiveSceneIndex()) {
        // Objects and kept procedures queued behind this wait for the scene.
        SetMessageQueueRunning(false);
        m_App.Scenes().LoadScene(room->sceneIndex);
    }
}
void NetworkService::OnLeftRoom() { DestroyInstantiatedObjects(); }
void NetworkService::OnSceneChangeRequested(std::int32_t sceneIndex) {
    // A request for the active scene must not pause the queue, since no load would follow.
    if (!m_Settings.automaticallySyncScene || sceneIndex == m_App.Scenes().ActiveSceneIndex()) return;
    SetMessageQueueRunning(false);
    m_App.Scenes().LoadScene(sceneIndex);
}

// ---- views and objects

void NetworkService::RegisterView(NetworkView& view) {
    auto [it, fresh] = m_Views.try_emplace(view.ViewId(), Ref<NetworkView>(view));
    // Only a different, living view is a conflict; registering the same view again or replacing a
    // dead entry is silent.
    if (!fresh && it->second && it->second.Get() != &view) {
        m_App.GetLog().Error("View id {} is used by '{}' and '{}'; the later one takes it", view.ViewId(),
                             it->second->GetObject().Name(), view.GetObject().Name());
        // The earlier view loses its registration but is not destroyed; messages for this id now
        // reach the later one.
        it->second->m_Registered = false;
    }
    it->second = Ref<NetworkView>(view);
    view.m_Registered = true;
}

void NetworkService::UnregisterView(NetworkView& view) {
    auto it = m_Views.find(view.ViewId());
    // A view that lost its id to a later one must not erase its successor's entry, so only its own
    // or a dead entry goes.
    if (it != m_Views.end() && (it->second.Get() == &view || !it->second)) m_Views.erase(it);
    view.m_Registered = false;
}

NetworkView* NetworkService::FindView(std::int32_t viewId) const {
    auto it = m_Views.find(viewId);
    // An entry can outlast its view; the reference then reads as none.
    return it == m_Views.end() ? nullptr : it->second.Get();
}

SceneObject* NetworkService::CreateNetworkObject(const std::string& path, const Vector3& position,
                                                 const Quaternion& rotation, std::int32_t viewId, std::int32_t owner,
                                                 std::int32_t group, ValueArray data) {
    const ObjectTemplate* source = m_App.Templates().Load(path);
    if (!source) return nullptr;
    NetworkView* view = nullptr;
    Log& log = m_App.GetLog();
    // The view gets its identity while the object is built, before any component wakes up.
    ObjectTemplate identified{source->path, source->name, [&](SceneObject& root) {
                                  // Runs inside m_App.Instantiate below and sets the local `view`.
                                  // It captures locals by reference and moves `data` out, so it
                                  // must run once and not outlive this call.
                                  if (source->build) source->build(root);
                                  const auto views = root.GetComponentsInChildren<NetworkView>(true);
                                  if (views.empty()) return;
                                  if (views.size() > 1)
                                      log.Error("'{}' has {} network views; only the first one is networked", path,
                                                views.size());
                                  view = views.front();
                                  view->m_ViewId = viewId;
                                  view->m_OwnerActor = owner;
                                  view->m_Group = group;
                                  view->m_TemplatePath = path;
                                  view->m_InstantiationData = std::move(data);
                              }};
    SceneObject* root = m_App.Instantiate(identified, position, rotation);
    if (!root) return nullptr;
    // Such an object enters neither m_Views nor m_Roots, so the caller has to handle a root
    // without a view.
    if (!view) {
        log.Error("'{}' has no network view; it was made on this device only", path);
        return root;
    }
    // Covers a view that did not register itself while the object was being built.
    if (!view->m_Registered) RegisterView(*view);
    m_Roots[viewId] = Ref<SceneObject>(root);
    const MessageInfo info = InfoFrom(owner, view);
    Ref<NetworkView> alive(view);
    for (InstantiateObserver* o : root->GetComponentsInChildren<InstantiateObserver>(true)) {
        // An observer may destroy the object; the rest are then skipped, as the view passed to
        // them would be gone.
        if (!alive) break;
        o->OnNetworkInstantiate(*view, info);
    }
    return root;
}

SceneObject* NetworkService::Instantiate(const std::string& templatePath, const Vector3& position,
                                         const Quaternion& rotation, std::int32_t group, ValueArray data) {
    Log& log = m_App.GetLog();
    if (!InRoom()) {
        log.Error("Failed to network-instantiate '{}': not in a room", templatePath);
        return nullptr;
    }
    if (!m_App.Templates().Has(templatePath)) {
        log.Error("Failed to network-instantiate '{}': no such object template", templatePath);
        return nullptr;
    }
    const std::int32_t viewId = m_Client.AllocateViewId();
    // Id 0 means no id was available, and nothing has been announced yet.
    if (viewId == 0) return nullptr;
    // Sent first, so procedures the new object sends while it wakes up reach a known view.
    msg::Instantiate m{viewId, templatePath, position, rotation, group, data};
    m_Client.Instantiate(m);
    SceneObject* root =
        CreateNetworkObject(templatePath, position, rotation, viewId, LocalActor(), group, std::move(data));
    // Others were told before the object was built here, so a failed build, or one without a
    // registered view, is withdrawn.
    if (!root || !FindView(viewId)) m_Client.Destroy(viewId);
    return root;
}

bool NetworkService::Destroy(SceneObject& object) {
    Log& log = m_App.GetLog();
    NetworkView* view = object.GetComponentInChildren<NetworkView>(true);
    // Scene views are refused: only objects made through the network can be removed by view id.
    if (!view || !view->IsNetworkInstantiated()) {
        log.Error("Failed to network-destroy '{}': it was not network-instantiated", object.Name());
        return false;
    }
    // The owner may remove its object, and the master client anyone's.
    if (view->OwnerActor() != LocalActor() && !IsMasterClient()) {
        log.Error("Failed to network-destroy '{}': it belongs to actor {}", object.Name(), view->OwnerActor());
        return false;
    }
    // Read first, as it is needed for both the message and the m_Roots lookup.
    const std::int32_t viewId = view->ViewId();
    if (InRoom()) m_Client.Destroy(viewId);
    auto it = m_Roots.find(viewId);
    // The recorded root is preferred, so passing a part that holds the view still removes the
    // whole object.
    SceneObject* root = it != m_Roots.end() && it->second ? it->second.Get() : &object;
    m_Roots.erase(viewId);
    m_App.Destroy(*root);
    return true;
}

void NetworkService::DestroyInstantiatedObjects() {
    // Only network-instantiated roots are listed, so objects that belong to the scene remain.
    for (auto& [viewId, root] : m_Roots)
        if (root) m_App.Destroy(*root);
    m_Roots.clear();
}

void NetworkService::OnInstantiated(const msg::Instantiated& m) {
    Log& log = m_App.GetLog();
    // A second object with the same id would take over the first one's messages.
    if (FindView(m.viewId)) {
        log.Warning("Dropped instantiation of '{}': view {} exists already", m.templatePath, m.viewId);
        return;
    }
    if (!m_App.Templates().Has(m.templatePath)) {
        log.Error("Dropped instantiation of '{}' (view {}): no such object template", m.templatePath, m.viewId);
        return;
    }
    // Values from the network are checked before they reach a transform, where NaN or infinity
    // would spread to the children.
    if (!IsFinite(Value(m.position)) || !IsFinite(Value(m.rotation))) {
        log.Warning("Dropped instantiation of '{}' (view {}): position or rotation not finite", m.templatePath, m.viewId);
        return;
    }
    CreateNetworkObject(m.templatePath, m.position, m.rotation, m.viewId, m.owner, m.group, m.data);
}

void NetworkService::OnDestroyed(std::int32_t viewId) {
    auto it = m_Roots.find(viewId);
    // An unknown id is ignored, for example when the object was already removed here.
    if (it == m_Roots.end()) return;
    if (it->second) m_App.Destroy(*it->second);
    m_Roots.erase(it);
}

// ---- procedures, events and streams

bool NetworkService::SendRpc(NetworkView& view, const std::string& name, RpcTargets target, std::int32_t targetActor,
                             ValueArray args) {
    Log& log = m_App.GetLog();
    if (!InRoom()) {
        log.Error("RPC \"{}\" on '{}' needs a room", name, view.GetObject().Name());
        return false;
    }
    if (view.ViewId() == 0) {
        log.Error("RPC \"{}\" on '{}': the view has no id", name, view.GetObject().Name());
        return false;
    }
    // Checked before sending, just as OnRpc checks on arrival; without a table every procedure
    // passes.
    if (m_Procedures && !m_Procedures->Match(name, args)) {
        log.Error("RPC \"{}\" with {} is not in the procedure table; not sent", name, Value(args).ToString());
        return false;
    }
    const std::int32_t local = LocalActor();
    const MessageInfo info = InfoFrom(local, &view);
    // Tells after the send whether the view still exists before it is invoked.
    Ref<NetworkView> alive(view);
    msg::Rpc m{view.ViewId(), name, RpcTarget::Others, 0, false, {}};
    // A nonzero targetActor overrides `target`.
    if (targetActor != 0) {
        // A call to oneself runs at once and is not sent.
        if (targetActor == local) return view.Invoke(name, args, info);
        m.target = RpcTarget::Player;
        m.targetActor = targetActor;
        m.args = std::move(args);
        return m_Client.SendRpc(m);
    }
    switch (target) {
    case RpcTargets::All:
    case RpcTargets::AllBuffered:
        m.target = RpcTarget::All;
        m.buffered = target == RpcTargets::AllBuffered;
        // Copied, not moved as in the other cases, because the local call below uses the arguments
        // again.
        m.args = args;
        m_Client.SendRpc(m);
        if (alive) view.Invoke(name, args, info); // the sender's own copy, at once
        return true;
    case RpcTargets::Others:
    case RpcTargets::OthersBuffered:
        m.target = RpcTarget::Others;
        m.buffered = target == RpcTargets::OthersBuffered;
        m.args = std::move(args);
        return m_Client.SendRpc(m);
    case RpcTargets::MasterClient:
        // The master client answers itself directly, without a message.
        if (IsMasterClient()) return view.Invoke(name, args, info);
        m.target = RpcTarget::MasterClient;
        m.args = std::move(args);
        return m_Client.SendRpc(m);
    }
    return false;
}

void NetworkService::OnRpc(const msg::RpcCall& m) {
    Log& log = m_App.GetLog();
    NetworkView* view = FindView(m.viewId);
    if (!view) {
        log.Warning("Received RPC \"{}\" for view {}, which this client does not have; dropped", m.name, m.viewId);
        return;
    }
    if (m_Procedures && !m_Procedures->Match(m.name, m.args)) {
        log.Warning("Dropped RPC \"{}\" from actor {}: not in the procedure table", m.name, m.sender);
        return;
    }
    // Counts only calls that found a view and passed the table, whether or not the view handles
    // them.
    ++m_Traffic.rpcsReceived;
    view->Invoke(m.name, m.args, InfoFrom(m.sender, view));
}

bool NetworkService::RaiseEvent(std::uint8_t code, const Value& content, bool reliable, EventReceivers receivers,
                                std::vector<std::int32_t> targetActors) {
    if (!InRoom()) {
        m_App.GetLog().Error("Event {} needs a room", code);
        return false;
    }
    return m_Client.RaiseEvent(msg::RaiseEvent{code, content, reliable, receivers, std::move(targetActors)});
}

void NetworkService::OnStream(const msg::StreamData& m) {
    NetworkView* view = FindView(m.viewId);
    if (!view || view->IsMine()) return; // not here yet, or ours to write
    // Only the controlling actor may write a view's state; otherwise two writers would pull it
    // back and forth.
    if (m.sender != view->ControllerActor()) {
        m_App.GetLog().Warning("Dropped stream of view {} from actor {}, who does not control it", m.viewId, m.sender);
        return;
    }
    ++m_Traffic.streamsReceived;
    const MessageInfo info = InfoFrom(m.sender, view);
    NetworkStream stream = NetworkStream::ForReading(m.values);
    Ref<NetworkView> alive(view);
    // Checked on each turn, and indexed rather than iterated, because an observer may destroy the
    // view or change the list.
    for (std::size_t i = 0; alive && i < view->m_Observed.size(); ++i) {
        auto* observer = dynamic_cast<StreamObserver*>(view->m_Observed[i].Get());
        if (!observer) continue;
        observer->OnSerializeView(stream, info);
        // The observers share one stream and read in turn, so after a failed read the later ones
        // would start at the wrong value.
        if (stream.Failed()) {
            m_App.GetLog().Warning("Stream of view {} abandoned for this update: {}", m.viewId, stream.Error());
            return;
        }
    }
}

void NetworkService::SendStreams() {
    if (!InRoom() || OfflineMode() || m_Settings.sendRate <= 0) return;
    const double now = m_App.Time().UnscaledTime();
    // The small tolerance keeps rounding from pushing a due send to the next frame.
    if (now + 1e-9 < m_NextStreamSend) return;
    const double interval = 1.0 / m_Settings.sendRate;
    // At 10 sends a second, one due at 2.00 and made at 2.03 sets the next to 2.10, keeping the
    // rhythm. Made at 3.00 after a stall, it sets 3.05, so missed sends are not caught up in a
    // burst.
    m_NextStreamSend = std::max(m_NextStreamSend + interval, now + interval * 0.5);
    const std::int32_t local = LocalActor();
    // A snapshot: an observer may make or destroy views while it writes.
    std::vector<Ref<NetworkView>> views;
    views.reserve(m_Views.size());
    for (auto& [viewId, ref] : m_Views) views.push_back(ref);
    for (const Ref<NetworkView>& ref : views) {
        NetworkView* view = ref.Get();
        // Kept now, as the view may be gone once its observers have run.
        const std::int32_t viewId = view ? view->ViewId() : 0;
        if (!view || view->m_Observed.empty() || !view->IsActiveAndEnabled() || !view->IsMine()) continue;
        NetworkStream stream = NetworkStream::ForWriting();
        const MessageInfo info = InfoFrom(local, view);
        // Values are written in list order, so the observed components must be in the same order
        // on every device for the reads to match.
        for (auto& observed : view->m_Observed)
            if (auto* observer = dynamic_cast<StreamObserver*>(observed.Get())) observer->OnSerializeView(stream, info);
        // When no observer wrote anything, no message is sent.
        if (!stream.Written().empty()) m_Client.SendStream(viewId, stream.TakeWritten());
    }
}

void NetworkService::OnFrameBegin() { m_Client.Service(); }

void NetworkService::OnFrameEnd() {
    // Streams go to the client before the flush so that it covers this frame's states.
    SendStreams();
    m_Client.Flush();
}

} // namespace ew::net
