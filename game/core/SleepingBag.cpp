/*
 * Takes the bag's owner from the network view's instantiation data and registers the bag as a
 * respawn place only where that owner is the local user. Interacting passes the bag to the
 * player's StartSleeping attempt, and destruction undoes the registration.
 */
#include "game/core/SleepingBag.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "net/client/NetworkService.h"

namespace ew::game {

void SleepingBag::Awake() {
    const net::NetworkView* view = GetComponentInParent<net::NetworkView>(true);
    const net::ValueArray* data = view ? &view->InstantiationData() : nullptr;
    // Null when there is no view, no datum, or a first datum that is not text; each case ends in
    // the warning below.
    const std::string* owner = data && !data->empty() ? (*data)[0].AsString() : nullptr;
    if (!owner) {
        GetLog().Warning("Sleeping bag '{}' has no owner id in its instantiation data; it is nobody's bag",
                         GetObject().Name());
        return;
    }
    // Stored before the local-user check, so OwnerID() also answers on other players' devices.
    m_OwnerID = *owner;
    const net::NetworkService* service = GetApp().Service<net::NetworkService>();
    // Only the local player's own bags are places to respawn at on this device.
    if (!service || m_OwnerID.empty() || m_OwnerID != service->UserId()) return;
    GameController::RegisterSleepingBag(GetObject());
    m_Registered = true;
}

void SleepingBag::OnInteract(PlayerEventHandler& player) { player.StartSleeping.Try(Ref<SleepingBag>(*this)); }

void SleepingBag::OnDestroy() {
    if (m_Registered) GameController::UnRegisterSleepingBag(GetObject());
    m_Registered = false;
}

} // namespace ew::game
