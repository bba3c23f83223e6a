/*
 * Keeps a lamp's light in step with the time of day, with players' switching and with the owner's
 * copy. OnChanged_TimeOfDay, OnInteract and InteractRPC all end in SetLight, the one place that
 * changes the light and plays the click. A hand switch is broadcast as the resulting state, not as
 * a toggle, so copies that had drifted apart agree again. A late copy sends AskStateRPC and
 * receives the answer as an ordinary InteractRPC.
 */
#include "game/world/objects/Lamp.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"
#include "game/core/MonoSingleton.h"
#include "game/world/TimeOfDay.h"

namespace ew::game {

net::NetworkView* Lamp::View() const { return GetComponentInParent<net::NetworkView>(true); }

net::NetworkView* Lamp::InRoomView() const {
    net::NetworkService* network = Network();
    net::NetworkView* view = View();
    // Null outside a room or while the view has no id, because NetworkService::SendRpc refuses
    // both cases with an error.
    return network && network->InRoom() && view && view->ViewId() != 0 ? view : nullptr;
}

bool Lamp::State() const {
    const Light* light = m_Light.Get();
    return light && light->Enabled();
}

void Lamp::Awake() {
    if (net::NetworkView* view = View()) {
        view->RegisterRpc("InteractRPC", *this, &Lamp::InteractRPC);
        view->RegisterRpc("AskStateRPC", *this, &Lamp::AskStateRPC);
    }
}

void Lamp::Start() {
    if (FollowsTimeOfDay())
        if (TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(GetApp())) {
            time->State.AddChangeListener(Callback<>(*this, &Lamp::OnChanged_TimeOfDay));
            m_Listening = true;
        }
    // Runs in every mode, and before the question below, so the owner's answer has the last word
    // over this local guess.
    OnChanged_TimeOfDay();
    // Lamps of the scene are never network-instantiated: they ask when they start.
    net::NetworkView* view = InRoomView();
    if (view && view->IsSceneView() && !view->IsMine()) view->RPC("AskStateRPC", net::RpcTargets::MasterClient);
}

void Lamp::OnDestroy() {
    // Only a lamp that really subscribed in Start has a listener to take off.
    if (!m_Listening) return;
    if (TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(GetApp()))
        time->State.RemoveChangeListener(Callback<>(*this, &Lamp::OnChanged_TimeOfDay));
    m_Listening = false;
}

void Lamp::OnChanged_TimeOfDay() {
    if (!m_Light) {
        GetLog().Error(kNoLightError);
        return;
    }
    const TimeOfDay* time = MonoSingleton<TimeOfDay>::Instance(GetApp());
    SetLight(time && time->State.Get() == ET::TimeOfDay::Night);
}

void Lamp::OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo&) {
    if (view.IsMine()) return;
    if (const net::PlayerInfo* owner = view.Owner()) view.RPC("AskStateRPC", *owner);
    else view.RPC("AskStateRPC", net::RpcTargets::MasterClient);
}

void Lamp::OnInteract(PlayerEventHandler&) {
    if (!m_Light) {
        GetLog().Error(kNoLightError);
        return;
    }
    // The mode does not restrict switching.
    SetLight(!State());
    // State() is read after the switch, so the others receive the new value.
    if (net::NetworkView* view = InRoomView()) view->RPC("InteractRPC", net::RpcTargets::Others, State());
}

void Lamp::InteractRPC(bool light) {
    if (m_Light) SetLight(light);
}

void Lamp::AskStateRPC(const net::MessageInfo& info) {
    net::NetworkView* view = View();
    // Only the owner's copy answers; actor 0 names no single player to reply to.
    if (!view || !view->IsMine() || info.sender.actor == 0) return;
    view->RPC("InteractRPC", info.sender, State());
}

void Lamp::SetLight(bool on) {
    Light* light = m_Light.Get();
    if (!light) return;
    // The switch clicks when it moves: a lamp already as it should be stays quiet, so the map's
    // lamps do not all click as the scene opens.
    if (light->Enabled() == on) return;
    light->SetEnabled(on);
    m_ToggleAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, m_AudioSource.Get(), 1.f);
}

} // namespace ew::game
