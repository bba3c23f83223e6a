/*
 * Gives networked components their shared questions and actions: who owns an object, who is
 * master, which object belongs to a player, and how to raise events or destroy objects for the
 * room. The answers come from the device's room service, and where there is none the methods give
 * null, false, an empty list or the name "None". Lookups in the scenes try the active scene before
 * the persistent one.
 */
#include "game/core/NetworkHelper.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace ew::game {

namespace {

// Searches depth first, with a parent tested before its children. An inactive object hides its
// whole branch, even a tagged child below it.
SceneObject* FindTaggedIn(const SceneObject& object, std::string_view tag) {
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.CompareTag(tag)) return const_cast<SceneObject*>(&object);
    for (auto& child : object.Children())
        if (SceneObject* found = FindTaggedIn(*child, tag)) return found;
    return nullptr;
}

SceneObject* FindTaggedIn(const Scene& scene, std::string_view tag) {
    for (auto& root : scene.Roots())
        if (SceneObject* found = FindTaggedIn(*root, tag)) return found;
    return nullptr;
}

} // namespace

SceneObject* NetworkHelper::FindPlayerRoot(std::int32_t viewId) const {
    net::NetworkView* view = FindPlayerView(viewId);
    return view ? &view->GetObject() : nullptr;
}

net::NetworkView* NetworkHelper::FindPlayerView(std::int32_t viewId) const {
    net::NetworkService* service = Network();
    return service ? service->FindView(viewId) : nullptr;
}

Transform& NetworkHelper::Root() const { return GetTransform().Root(); }

Transform* NetworkHelper::Parent() const { return GetTransform().Parent(); }

// Kept once found; while there is none, each call looks again.
AudioSource* NetworkHelper::Source() {
    if (!_source) _source = Ref<AudioSource>(GetComponent<AudioSource>());
    return _source.Get();
}

// For local actor 2, a view owned by 2 is its own. A view owned by 3 is not, even if 2 is the
// master, as long as 3 is in the room; once 3 has left, it belongs to the master. Outside a room
// nothing is.
bool NetworkHelper::isMine() const {
    net::NetworkService* service = Network();
    const net::NetworkView* view = GetComponent<net::NetworkView>();
    if (!service || !view || !service->InRoom()) return false;
    const std::int32_t owner = view->OwnerActor();
    if (owner != 0 && owner == service->LocalActor()) return true;
    // Scene views (no owner) and objects of players who have left fall to the master client.
    const bool ownerInRoom = owner != 0 && service->FindPlayer(owner) != nullptr;
    return !ownerInRoom && service->IsMasterClient();
}

bool NetworkHelper::isConnected() const {
    net::NetworkService* service = Network();
    return service && service->IsConnected();
}

// Matches the nickname against object names, so it finds a player only if the object is named
// after the nickname.
SceneObject* NetworkHelper::FindNetworkPlayer(const net::PlayerInfo& player) const {
    SceneManager& scenes = GetApp().Scenes();
    if (SceneObject* found = scenes.ActiveScene().FindObject(player.nickname)) return found;
    return scenes.PersistentScene().FindObject(player.nickname);
}

std::string NetworkHelper::LocalName() const {
    net::NetworkService* service = Network();
    const net::PlayerInfo* local = service && service->IsConnected() ? service->LocalPlayer() : nullptr;
    return local ? local->nickname : std::string("None");
}

std::vector<net::PlayerInfo> NetworkHelper::AllPlayerList() const {
    net::NetworkService* service = Network();
    return service ? service->PlayerList() : std::vector<net::PlayerInfo>{};
}

// isConnected is false without a service, which is why Network() can be used unchecked after it.
bool NetworkHelper::NewNetworkEvent(std::uint8_t code, const net::Value& content, bool reliable,
                                    net::EventReceivers receivers) {
    if (!isConnected()) return false;
    return Network()->RaiseEvent(code, content, reliable, receivers);
}

bool NetworkHelper::IsMaster() const {
    net::NetworkService* service = Network();
    return service && service->IsMasterClient();
}

bool NetworkHelper::NetworkDestroy(SceneObject& object) {
    net::NetworkService* service = Network();
    if (!service) {
        GetLog().Error("Failed to network-destroy '{}': no room service on this device", object.Name());
        return false;
    }
    return service->Destroy(object);
}

SceneObject* NetworkHelper::FindTagged() const {
    SceneManager& scenes = GetApp().Scenes();
    if (SceneObject* found = FindTaggedIn(scenes.ActiveScene(), kGameControllerTag)) return found;
    return FindTaggedIn(scenes.PersistentScene(), kGameControllerTag);
}

// LobbyManager and GameManager search for the same tag and differ only in the reference that keeps
// the result, so the tagged object of the current scene decides what either returns.
SceneObject* NetworkHelper::LobbyManager() {
    if (!_lobbyManager) _lobbyManager = Ref<SceneObject>(FindTagged());
    return _lobbyManager.Get();
}

SceneObject* NetworkHelper::GameManager() {
    if (!_gameController) _gameController = Ref<SceneObject>(FindTagged());
    return _gameController.Get();
}

} // namespace ew::game
