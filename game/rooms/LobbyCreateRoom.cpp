/*
 * Turns the creation form into a join-or-create request. Start proposes a name and ties the slider
 * to maxPlayers; StartServer checks the name and the connection, raises the loading overlay and
 * starts a delayed coroutine that ends in CreateRoom. The name and password digest are fixed at
 * the press, while Options reads maxPlayers only when the request is made.
 */
#include "game/rooms/LobbyCreateRoom.h"

#include "engine/core/Core.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/frontend/InterstitialAds.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/LobbyRoomEntry.h"
#include "game/rooms/Md5Sum.h"
#include "game/rooms/MultiplayerConnector.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void LobbyCreateRoom::Start() {
    if (InputField* name = serverName.Get()) name->SetText(fmt::format("Room {}", GetApp().GetRandom().Range(100, 999)));
    if (Slider* slider = maxPlayersSlider.Get()) {
        slider->SetValueWithoutNotify(static_cast<float>(maxPlayers));
        // The listener holds a Ref instead of a bare pointer, so a slider that outlives the form
        // finds null and does nothing.
        slider->onValueChanged.AddListener([self = Ref<LobbyCreateRoom>(*this)](float) {
            if (LobbyCreateRoom* form = self.Get()) form->ChangeMaxPlayers();
        });
    }
    if (Text* label = maxPlayersValue.Get()) label->SetText(std::to_string(maxPlayers));
}

void LobbyCreateRoom::ChangeMaxPlayers() {
    const Slider* slider = maxPlayersSlider.Get();
    if (!slider) return;
    const float value = slider->Value();
    // A slider at 5.9 gives 5, 1.2 gives 1 and is raised to 2, and 12 is lowered to 8. NaN or
    // infinity counts as 0 and so gives 2. Clamping comes before the narrowing to 8 bits, which
    // could not hold every float.
    const float whole = std::isfinite(value) ? std::trunc(value) : 0.f;
    maxPlayers = static_cast<std::uint8_t>(std::clamp(whole, static_cast<float>(kMinPlayers), static_cast<float>(kMaxPlayers)));
    if (Text* label = maxPlayersValue.Get()) label->SetText(std::to_string(maxPlayers));
}

// Both checks come before the overlay goes up, so a refused press leaves nothing to take down.
void LobbyCreateRoom::StartServer() {
    InputField* name = serverName.Get();
    if (!name || name->GetText().empty()) {
        FieldError();
        return;
    }
    LobbyManager* lobby = Lobby();
    if (!MultiplayerConnector::IsConnected(GetApp())) {
        if (lobby) lobby->ShowError("Connection state: Disconnected");
        return;
    }
    if (lobby) lobby->ShowLoading(true);
    else if (SceneObject* overlay = loadingUI.Get()) overlay->SetActive(true);
    if (InterstitialAds* ad = ads.Get()) ad->ShowAdvertisement();
    const InputField* password = passwordField.Get();
    StartRoutine(CreateRoomCoroutine(name->GetText(), CreateFormMd5Sum(password ? password->GetText() : std::string())));
}

// The strings are taken by value because the routine lives on through the wait, after the caller's
// temporaries are gone.
Routine LobbyCreateRoom::CreateRoomCoroutine(std::string name, std::optional<std::string> password) {
    co_await WaitSeconds(LobbyManager::kJoinWait);
    CreateRoom(name, password);
}

net::RoomOptions LobbyCreateRoom::Options(const std::optional<std::string>& password) const {
    net::RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.publishUserIds = true;
    options.isOpen = true;
    options.isVisible = true;
    // "PW" tells the list the room is protected, never what protects it.
    const LobbyManager* lobby = Lobby();
    options.customProperties = {
        {kPasswordProperty, password ? net::Value(std::string(kProtectedMarker)) : net::Value()},
        {kOwnerProperty, net::Value(lobby ? lobby->Nickname() : std::string())},
    };
    options.lobbyProperties = {kPasswordProperty, kOwnerProperty};
    options.lobby = MultiplayerConnector::Lobby();
    return options;
}

void LobbyCreateRoom::CreateRoom(const std::string& name, const std::optional<std::string>& password) {
    auto* service = GetApp().Service<net::NetworkService>();
    // Success means only that the request was sent. The overlay stays up, and a refusal is handled
    // by LobbyManager's failure callbacks.
    if (service && service->JoinOrCreateRoom(name, Options(password), password)) return;
    // Nothing will answer a request that was never sent: the overlay must not stay up.
    GetLog().Warning("[LobbyCreateRoom] - The request for room '{}' could not be sent", name);
    if (LobbyManager* lobby = Lobby()) {
        lobby->ShowLoading(false);
        lobby->ShowError("Connection state: Disconnected");
    } else if (SceneObject* overlay = loadingUI.Get()) {
        overlay->SetActive(false);
    }
}

} // namespace ew::game
