/*
 * Removes a piece once its health is gone, on the owning copy only. It listens to Health beside
 * the base class, whose Awake runs first to fill the health and set the tryer.
 */
#include "game/player/PieceVitals.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "game/core/EntityEventHandler.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

namespace ew::game {

void PieceVitals::Awake() {
    GenericVitals::Awake();
    if (EntityEventHandler* entity = Entity())
        entity->Health.AddChangeListener(Callback<>(*this, &PieceVitals::OnChanged_Health));
}

void PieceVitals::OnChanged_Health() {
    const EntityEventHandler* entity = Entity();
    if (!entity || entity->Health.Get() > 0.f || !IsOwningCopy()) return;
    net::NetworkView* view = View();
    SceneObject& piece = view ? view->GetObject() : entity->GetObject();
    // Health can change again before the requested removal happens; this keeps it to one request.
    if (piece.IsDestroyRequested()) return;
    net::NetworkService* network = Network();
    // Only an object created over the network is removed through it; others go locally.
    if (view && view->IsNetworkInstantiated() && network && network->InRoom()) {
        GetLog().Info("[PieceVitals] - '{}' has no health left; taken away for everybody", piece.Name());
        network->Destroy(piece);
    } else {
        GetApp().Destroy(piece);
    }
}

} // namespace ew::game
