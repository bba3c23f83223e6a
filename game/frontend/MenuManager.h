#pragma once
// The main menu: shows the notices the last game left, signs the device in to the game backend
// (its player id becomes the user id, its ticket goes with every greeting to the room service),
// opens the lobby once both are known, checks for a newer published version, and hosts the
// menu's panels, the exit dialog and the way into a game.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <string>

namespace ew {
class SceneObject;
}
namespace ew::services {
struct BackendError;
struct LoginAnswer;
struct TitleData;
} // namespace ew::services

namespace ew::game {

class MessageManager;

// The keys a game leaves for the menu to tell, in the order the menu tells them, with the text.
struct MenuNotice {
    const char* key;
    const char* text;
};
inline constexpr MenuNotice kMenuNotices[] = {
    {"kicked", "You were kicked from the server"},
    {"serveroff", "Server owner left the game"},
    {"disconnected", "Connection aborted.\nCheck your Internet connection"},
};
inline constexpr const char* kUserIdKey = "USER_ID";
inline constexpr const char* kRatedKey = "Rated";
inline constexpr int kOfflineScene = 2;

class MenuManager : public Component {
public:
    Ref<SceneObject> mainUI, serversUI, settingsUI, fbButon, vkButon, topPanel, updateWindow, errorWindow,
        loadingIndicator;
    Ref<MessageManager> message;

    // The player's user id: the backend's player id.
    std::string PlayerID;
    // This build's version number, compared with the published "version".
    int version = 1;
    bool isLogging = false;
    // The application's store page, opened by GetUpdate.
    std::string storeUrl;

    void LoginToService();
    void LoginResult(const services::LoginAnswer& result);
    void LoginError(const services::BackendError& error);
    void ReconnectService();
    void CheckUpdate();
    void GetUpdate();
    void Play();
    void PlayOnline();
    void Settings();
    void Menu();
    void OpenURL(const std::string& url);
    void Exit();

    // The login has answered, one way or the other, and the lobby may use PlayerID (with the
    // device's ticket when the login succeeded). Until then the lobby stays closed: a greeting
    // without the ticket would be refused by a room service that checks them.
    bool LoginSettled() const { return m_Settled; }
    // The login has answered, whether or not the lobby opened (it stays closed after a failed first
    // login). A device told to enter one room goes on from here with whatever id it has.
    bool LoginAnswered() const { return m_Answered; }

    // The menu of the device's active scene, or none.
    static MenuManager* Find(App& app);

protected:
    void Start() override;
    void Update() override;

private:
    void WriteSettingsDefaults();
    void ShowNotices();
    void ShowLobby();
    void OnTitleData(const services::TitleData& data);
    Routine WaitAndPlay(float seconds);

    bool m_Settled = false;
    bool m_Answered = false;
};

} // namespace ew::game
