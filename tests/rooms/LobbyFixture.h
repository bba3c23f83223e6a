#pragma once
// Devices that open the game's menu in one room service with one game backend: each logs in, its
// lobby connects and lists the rooms, and a test plays the lobby's screens through its widgets.
// Scene 1 is a light stand-in for the island: the interface canvas with the chat and the players
// list, which is all the room screens need.
#include "MenuFixture.h"
#include "content/screens/ChatScreen.h"
#include "content/screens/LobbyScreens.h"
#include "content/screens/PlayersScreen.h"
#include "game/frontend/ChatManager.h"
#include "game/frontend/MessageTemplate.h"
#include "game/frontend/PlayersList.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/MultiplayerConnector.h"
#include "testkit/net/TestRoom.h"

#include <memory>
#include <string>
#include <vector>

namespace ew::testkit {

inline void BuildRoomScreens(Scene& scene) {
    SceneObject& root = scene.CreateObject("GameUI");
    root.AddComponent<Canvas>().SetReferenceResolution({1280.f, 720.f});
    auto* device = services::DeviceServices::Of(scene.GetApp());
    game::ChatManager& chat = content::BuildChatScreen(root, device ? &device->Keyboard() : nullptr);
    content::BuildPlayersScreen(root, chat);
}

class LobbyRoom {
public:
    explicit LobbyRoom(int devices) : room(devices) {
        room.RegisterScene(content::kMenuSceneIndex, "Menu", [](Scene& scene) { content::BuildMenuScene(scene); });
        room.RegisterScene(game::MultiplayerConnector::kMapScene, "Island", BuildRoomScreens);
        for (int i = 0; i < devices; ++i) {
            App& app = room[static_cast<std::size_t>(i)].app;
            fakes.push_back(services::InstallFakeDeviceServices(app, TestPhone("phone-" + std::to_string(i)),
                                                                backend.backend->CreateClient()));
            fakes.back().device->SetClock([this] { return backend.now; });
            MarkReturningDevice(app);
            app.Prefs().SetString("nickname", "device" + std::to_string(i));
            drivers.push_back(std::make_unique<UiDriver>(app));
        }
    }

    App& app(std::size_t i) { return room[i].app; }
    NetDevice& device(std::size_t i) { return room[i]; }
    UiDriver& ui(std::size_t i) { return *drivers.at(i); }

    // Every device opens the menu; its lobby logs in, connects and gets the first room list.
    void OpenMenus() {
        for (std::size_t i = 0; i < room.Size(); ++i) app(i).Scenes().LoadSceneNow(content::kMenuSceneIndex);
        room.Step(2);
        // Each menu's interstitial has loaded and waits to be shown.
        for (auto& f : fakes)
            if (f.ads->Loading()) f.ads->FinishLoad(true);
        room.Step(30);
    }
    game::LobbyManager& Lobby(std::size_t i) {
        game::LobbyManager* lobby = game::LobbyManager::Find(app(i));
        EXPECT_NE(lobby, nullptr) << "device " << i << " has no lobby";
        return *lobby;
    }
    // Taps a widget by name on device i and runs a frame.
    bool Tap(std::size_t i, std::string_view widget) {
        const bool tapped = ui(i).Tap(widget);
        room.Step();
        return tapped;
    }
    // Taps the field, types the text and ends the edit with Return.
    void Type(std::size_t i, std::string_view field, std::string_view text) {
        ui(i).Tap(field);
        room.Step();
        if (auto* input = ui(i).Find<InputField>(field)) input->SetText({});
        ui(i).TypeText(text);
        room.Step();
        ui(i).PressKey(Key::Return);
        room.Step(2);
    }
    // Steps until the condition holds, at most `seconds`; whether it came to hold.
    template <typename Condition>
    bool StepUntil(Condition condition, float seconds = 4.f) {
        for (float t = 0.f; t < seconds; t += TestRoom::kFrame) {
            if (condition()) return true;
            room.Step();
        }
        return condition();
    }
    // Long enough for the 2 s wait, the request, the answer and the scene that follows.
    void WaitForRoom() { room.StepSeconds(2.6f); }
    bool IsShownOn(std::size_t i, const std::string& name) { return Shown(app(i), name); }
    int SceneIndex(std::size_t i) { return app(i).Scenes().ActiveSceneIndex(); }
    std::vector<std::string> Boxes(std::size_t i) {
        std::vector<std::string> texts;
        if (auto* messages = game::MessageManager::Find(app(i).Scenes().ActiveScene()))
            for (auto* box : messages->OpenBoxes()) texts.push_back(box->title->GetText() + " | " + box->description->GetText());
        return texts;
    }

    MenuBackend backend;
    TestRoom room;
    std::vector<services::FakeDeviceServices> fakes;
    std::vector<std::unique_ptr<UiDriver>> drivers;
};

} // namespace ew::testkit
