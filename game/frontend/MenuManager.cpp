/*
 * Runs the main menu from its start to the loading of a game scene. Start tells pending notices,
 * settles which stored id may be used and begins the login; the outcome reaches LoginResult or
 * LoginError, which choose between the lobby and the error window. The login state is kept on the
 * device services and not here, so a menu opened later in the same run can use a fresh ticket or
 * receive an answer that an earlier menu asked for.
 */
#include "game/frontend/MenuManager.h"

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/frontend/InterstitialAds.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/SettingsManager.h"
#include "game/rooms/MultiplayerConnector.h"
#include "net/client/NetworkService.h"
#include "services/device/DeviceServices.h"

#include <algorithm>
#include <charconv>

namespace ew::game {
namespace {

void SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}

// The published version as a whole number; none for anything else.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // Parsing stops at the first character that is no digit, so the end test turns down "12a". A
    // number too large for int reports an error, while "-3" is accepted.
    if (error != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

// What a ticket can carry as a player id: 1 to 64 printable characters without spaces or dots.
bool UsableUserId(const std::string& id) {
    // The bounds leave out the space, the control characters and DEL. Bytes above 0x7f fail as
    // well, whether char is signed (they are negative) or unsigned.
    return !id.empty() && id.size() <= services::TicketSigner::kMaxPlayerIdChars &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7f && c != '.'; });
}

bool LanguageShowsVk(const std::string& language) {
    return language == "Russian" || language == "Ukrainian" || language == "Belarusian";
}

} // namespace

MenuManager* MenuManager::Find(App& app) { return app.Scenes().ActiveScene().FindFirstComponent<MenuManager>(true); }

void MenuManager::Start() {
    WriteSettingsDefaults();
    auto* device = services::DeviceServices::Of(GetApp());
    // For other languages both buttons stay as the scene has them.
    if (device && LanguageShowsVk(device->Info().language)) {
        SetActive(fbButon, false);
        SetActive(vkButon, true);
    }
    ShowNotices();
    Preferences& prefs = GetApp().Prefs();
    // The lobby opens once the login has answered (see LoginSettled); with a stored id it opens
    // whatever the answer.
    if (prefs.HasKey(kUserIdKey)) {
        std::string stored = prefs.GetString(kUserIdKey);
        if (UsableUserId(stored)) {
            // Taken before the login, so that the lobby has an id to use even if the login fails.
            PlayerID = std::move(stored);
        } else {
            // A damaged record: the device is treated as new and the login gives it its id again.
            GetLog().Warning("[MenuManager] - The stored user id is not usable ({} characters); it is dropped",
                             stored.size());
            // LoginResult and LoginError both branch on this key. With it gone, a success stores
            // the backend's id and a failure opens the error window instead of the lobby.
            prefs.DeleteKey(kUserIdKey);
            prefs.Save();
        }
    }
    LoginToService();
}

void MenuManager::WriteSettingsDefaults() { game::WriteSettingsDefaults(GetApp().Prefs()); }

void MenuManager::ShowNotices() {
    Preferences& prefs = GetApp().Prefs();
    bool deleted = false;
    for (const MenuNotice& notice : kMenuNotices) {
        if (!prefs.HasKey(notice.key)) continue;
        // Deleted before it is told, so a notice appears once, even when there is no message box
        // and it only reaches the log.
        prefs.DeleteKey(notice.key);
        deleted = true;
        if (MessageManager* box = message.Get()) box->ShowMessage("INFORMATION", notice.text);
        else GetLog().Warning("[MenuManager] - No message boxes to tell: {}", notice.text);
    }
    if (deleted) prefs.Save();
}

// Sends a request only when there is a backend, no fresh ticket, no login under way and a device
// identifier. The other cases end before this returns, through LoginError, ShowLobby or, for a
// login under way, by simply waiting for its answer.
void MenuManager::LoginToService() {
    App& app = GetApp();
    auto* device = services::DeviceServices::Of(app);
    services::BackendClient* backend = device ? device->Backend() : nullptr;
    if (!backend) {
        GetLog().Warning("[MenuManager] - No game backend on this device; no login");
        LoginError({services::BackendErrorCode::Unreachable, "No game backend on this device"});
        return;
    }
    // Logged in earlier in this run: the id and the ticket are known already. An expired ticket
    // would be refused by the room service, so the device logs in again for a new one.
    if (device->TicketFresh()) {
        // This path bypasses LoginResult, so the flag is set here, and neither the stored id nor
        // the published version is checked again.
        m_Answered = true;
        if (PlayerID.empty()) PlayerID = backend->PlayerId();
        ShowLobby();
        return;
    }
    // isLogging covers this menu, underWay the whole device. A request begun by an earlier menu is
    // not repeated, as its answer finds the current menu through Find.
    if (isLogging || device->Login().underWay) return;
    if (device->Info().uniqueId.empty()) {
        GetLog().Error("[MenuManager] - This device has no identifier to log in with");
        LoginError({services::BackendErrorCode::BadRequest, "This device has no identifier"});
        return;
    }
    // Both flags are raised before the call because the answer lowers them; raised afterwards,
    // they would stay set if the answer came during the call.
    isLogging = true;
    device->Login().underWay = true;
    services::DeviceLogin request;
    request.deviceModel = device->Info().model;
    request.deviceId = device->Info().uniqueId;
    request.os = device->Info().os;
    request.createAccount = true;
    request.titleId = services::kTitleId;
    // The answer goes to whichever menu is open when it comes: this one may be gone by then.
    backend->LoginWithDevice(request, [&app](const services::BackendResult<services::LoginAnswer>& result) {
        // The device's record and the network identity are updated before a menu is looked for, so
        // the login counts even if none is open.
        if (auto* here = services::DeviceServices::Of(app)) {
            auto& login = here->Login();
            login.underWay = false;
            login.answered = true;
            login.ok = static_cast<bool>(result);
            login.error = result ? std::string() : std::string(services::BackendErrorName(result.error.code));
            if (result) login.ticketExpiresAt = result.value->ticketExpiresAt;
        }
        // The next greeting goes out as the player the ticket proves.
        if (auto* network = app.Service<net::NetworkService>(); network && result) {
            network->SetTicket(result.value->ticket);
            network->SetUserId(result.value->playerId);
        }
        MenuManager* menu = Find(app);
        if (!menu) return;
        if (result) menu->LoginResult(*result.value);
        else menu->LoginError(result.error);
        menu->isLogging = false;
    });
}

// PlayerID ends up as the backend's id. With no stored id, or a different one, it is taken and
// saved; with an equal one nothing is written, since Start has already read it.
void MenuManager::LoginResult(const services::LoginAnswer& result) {
    m_Answered = true;
    Preferences& prefs = GetApp().Prefs();
    if (!prefs.HasKey(kUserIdKey)) {
        PlayerID = result.playerId;
        prefs.SetString(kUserIdKey, PlayerID);
        prefs.Save();
    } else if (prefs.GetString(kUserIdKey) != result.playerId) {
        // Only the backend's id is proven by its ticket; a stored one it no longer gives could
        // never enter a room that checks tickets.
        GetLog().Warning("[MenuManager] - The backend knows this device as player {}, not as the stored {}; "
                         "the backend's id is kept",
                         result.playerId, prefs.GetString(kUserIdKey));
        PlayerID = result.playerId;
        prefs.SetString(kUserIdKey, PlayerID);
        prefs.Save();
    }
    GetLog().Info("[MenuManager] - Logged in as player {}", PlayerID);
    ShowLobby();
    // Comes after the lobby has opened, so a slow or failed version check does not hold the player
    // up.
    CheckUpdate();
}

void MenuManager::LoginError(const services::BackendError& error) {
    m_Answered = true;
    GetLog().Warning("[MenuManager] - Login failed ({}): {}", services::BackendErrorName(error.code), error.message);
    // A stored id is enough to open the lobby without a new ticket. Without one there is no id to
    // play under, so the error window is shown and m_Settled is left alone.
    if (GetApp().Prefs().HasKey(kUserIdKey)) {
        ShowLobby();
        return;
    }
    SetActive(errorWindow, true);
    SetActive(loadingIndicator, false);
}

void MenuManager::ShowLobby() {
    // Set before the panels are enabled, so that whatever they run on being shown already finds
    // LoginSettled true.
    m_Settled = true;
    SetActive(topPanel, true);
    SetActive(serversUI, true);
    SetActive(loadingIndicator, false);
}

// The panels must be switched before the login starts. LoginToService can finish before it
// returns, for example without a backend, and sets the same panels; switching them afterwards
// would hide its error window.
void MenuManager::ReconnectService() {
    SetActive(errorWindow, false);
    SetActive(loadingIndicator, true);
    LoginToService();
}

void MenuManager::CheckUpdate() {
    auto* device = services::DeviceServices::Of(GetApp());
    services::BackendClient* backend = device ? device->Backend() : nullptr;
    if (!backend) return;
    // Unlike the login answer, this one serves only the menu that asked, and is dropped if that
    // menu is gone.
    backend->GetTitleData({"version"}, [self = Ref<MenuManager>(this)](const services::BackendResult<services::TitleData>& r) {
        if (!self) return;
        if (!r) {
            self->GetLog().Error("[MenuManager] - Version check failed: {}", r.error.message);
            return;
        }
        self->OnTitleData(*r.value);
    });
}

void MenuManager::OnTitleData(const services::TitleData& data) {
    const auto found = data.values.find("version");
    if (found == data.values.end()) {
        GetLog().Info("[MenuManager] - No version is published");
        return;
    }
    const std::optional<int> published = WholeNumber(found->second);
    if (!published) {
        GetLog().Warning("[MenuManager] - The published version is not a whole number ({} characters); ignored",
                         found->second.size());
        return;
    }
    // With version 1, a published "2" opens the window, while "1" or "0" does nothing.
    if (version < *published) {
        GetLog().Info("[MenuManager] - Version {} is published; this is {}", *published, version);
        SetActive(updateWindow, true);
    }
}

void MenuManager::GetUpdate() { OpenURL(storeUrl); }

void MenuManager::Play() {
    SetActive(mainUI, false);
    // The scene load below does not depend on the ad. If none is ready, the request stays pending
    // and may still be met during the two seconds of waiting.
    if (auto* ads = GetComponent<InterstitialAds>()) ads->ShowAdvertisement();
    StartRoutine(WaitAndPlay(2.f));
}

Routine MenuManager::WaitAndPlay(float seconds) {
    co_await WaitSeconds(seconds);
    GetApp().Scenes().LoadScene(MultiplayerConnector::kMapScene);
}

// Loads kOfflineScene at once, with neither the ad nor the wait that Play has.
void MenuManager::PlayOnline() {
    SetActive(mainUI, false);
    SetActive(serversUI, false);
    GetApp().Scenes().LoadScene(kOfflineScene);
}

void MenuManager::Settings() { SetActive(settingsUI, true); }

void MenuManager::Menu() { SetActive(settingsUI, false); }

void MenuManager::OpenURL(const std::string& url) {
    if (auto* device = services::DeviceServices::Of(GetApp())) device->OpenUrl(url);
    else GetLog().Info("[MenuManager] - No browser on this device to open {}", url);
}

void MenuManager::Update() {
    if (GetInput(GetApp()).BackKeyDown()) Exit();
}

void MenuManager::Exit() {
    App& app = GetApp();
    auto* device = services::DeviceServices::Of(app);
    if (!device) {
        GetLog().Warning("[MenuManager] - No dialog on this device to confirm the exit");
        return;
    }
    // The callback holds the app instead of this menu and looks the device services up again, so
    // it does not need the menu to exist when the player answers.
    device->Dialog().Show({"Confirm Exit", "Do you want to quit the game?", "Yes", "No"},
                          [&app](services::DialogButton button) {
                              if (button != services::DialogButton::Positive) return;
                              // Asked for a review once, then gone: "Yes" always quits.
                              if (!app.Prefs().HasKey(kRatedKey))
                                  if (auto* d = services::DeviceServices::Of(app)) d->Dialog().RequestStoreReview();
                              app.GetLog().Info("[MenuManager] - Quitting");
                              app.Quit();
                          });
}

} // namespace ew::game
