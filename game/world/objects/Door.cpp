/*
 * Local use and remote calls both end in Toggle, which starts C_Animate, and that routine sets
 * m_Open and turns the model. The network messages carry the state before the toggle, so a
 * receiver first adopts it and then toggles to the same result as the sender. A copy that joins
 * late uses the same message: it asks, and the owner replies with the opposite of its own state.
 */
#include "game/world/objects/Door.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"

namespace ew::game {

namespace {

// Closer than this the door is where it is going.
constexpr float kSettledDegrees = 0.5f;

} // namespace

net::NetworkView* Door::View() const { return GetComponentInParent<net::NetworkView>(true); }

Transform* Door::ModelTransform() const {
    if (SceneObject* model = m_Model.Get()) return &model->GetTransform();
    return &GetTransform();
}

void Door::Awake() {
    // Both the open and closed angles are applied on top of this rotation, so it must be taken
    // before the door first turns.
    originalRotation = ModelTransform()->LocalRotation();
    if (net::NetworkView* view = View()) {
        view->RegisterRpc("InteractRPC", *this, &Door::InteractRPC);
        view->RegisterRpc("AskStateRPC", *this, &Door::AskStateRPC);
    }
}

net::NetworkView* Door::InRoomView() const {
    net::NetworkService* network = Network();
    net::NetworkView* view = View();
    return network && network->InRoom() && view && view->ViewId() != 0 ? view : nullptr;
}

void Door::Start() {
    // Doors of the scene are never network-instantiated: they ask when they start.
    net::NetworkView* view = InRoomView();
    if (view && view->IsSceneView() && !view->IsMine()) view->RPC("AskStateRPC", net::RpcTargets::MasterClient);
}

void Door::OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo&) {
    if (view.IsMine()) return;
    // When the view's owner is not known, the master client is asked instead.
    if (const net::PlayerInfo* owner = view.Owner()) view.RPC("AskStateRPC", *owner);
    else view.RPC("AskStateRPC", net::RpcTargets::MasterClient);
}

void Door::OnInteract(PlayerEventHandler&) {
    if (Time().Time() <= m_NextTimeCanInteract) return;
    // Sent before Toggle changes m_Open, since receivers expect the old state.
    if (net::NetworkView* view = InRoomView()) view->RPC("InteractRPC", net::RpcTargets::Others, m_Open);
    Toggle();
}

void Door::InteractRPC(bool open) {
    // Overwriting first brings a copy that had drifted back in line: an open copy told false is
    // set to closed, then opens like the sender's.
    m_Open = open;
    Toggle();
}

// If this door is open it sends false, and the asker toggles to open. Devices that do not own the
// view stay silent.
void Door::AskStateRPC(const net::MessageInfo& info) {
    net::NetworkView* view = View();
    if (!view || !view->IsMine()) return;
    // The asker toggles from the opposite state, so it ends in ours.
    if (info.sender.actor != 0) view->RPC("InteractRPC", info.sender, !m_Open);
}

void Door::Toggle() {
    // Two turning routines would pull the model toward different targets. The stopped one leaves
    // the collider off, and the new one switches it on when it finishes.
    if (m_Animation) StopRoutine(m_Animation);
    m_Animation = StartRoutine(C_Animate(!m_Open));
    // Remote toggles pass here too, so another player's use also blocks local use for the
    // threshold.
    m_NextTimeCanInteract = Time().Time() + m_InteractionThreeshold;
    SoundPlayer& sound = m_Open ? m_DoorOpen : m_DoorClose;
    sound.PlayAtPosition(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast, GetTransform().Position(), 1.f);
}

Routine Door::C_Animate(bool open) {
    Collider* collider = m_Collider.Get();
    if (collider) collider->SetEnabled(false);
    m_Open = open;
    const Quaternion target = originalRotation * Euler(open ? m_OpenRotation : m_ClosedRotation);
    // The model is fetched again after each wait because it can disappear between frames, in which
    // case the door's own transform is used.
    for (Transform* model = ModelTransform(); Angle(target, model->LocalRotation()) > kSettledDegrees;
         model = ModelTransform()) {
        // Covers a share of what remains, 0.02 at speed 1 and 0.02 s a frame, so the turn slows
        // toward the end and needs the settle margin to finish.
        model->SetLocalRotation(Nlerp(model->LocalRotation(), target, Time().DeltaTime() * m_AnimationSpeed));
        co_await NextFrame{};
    }
    // Fetched again for the same reason: the collider may have gone during the turn.
    if ((collider = m_Collider.Get())) collider->SetEnabled(true);
}

} // namespace ew::game
