#pragma once
// Devices of one room that play the game itself: the menu, the island, the player template, the
// on-screen controls. Each enters the room through its menu, as a player would.
#include "content/scenes/GameContent.h"
#include "content/scenes/GameControls.h"
#include "content/scenes/MenuScene.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/frontend/PrivacyTerms.h"
#include "game/rooms/MultiplayerConnector.h"
#include "game/player/PlayerManager.h"
#include "net/client/NetworkView.h"
#include "testkit/net/TestRoom.h"

#include <functional>
#include <memory>
#include <string>

namespace ew::slice {

class SliceRoom {
public:
    static constexpr const char* kRoomName = "Slice";

    explicit SliceRoom(int devices, net::LoopbackConditions conditions = {}) : room(devices, conditions) {
        for (std::size_t i = 0; i < room.Size(); ++i) {
            content::RegisterGameContent(Device(i));
            // Devices of one seed would all pick the same spot at the same spawn point.
            Device(i).GetRandom().SetSeed(static_cast<std::uint32_t>(100 + i));
            // Devices that ran this build before: the menu's one-time reset of the store is behind them.
            Device(i).Prefs().SetString(game::kWipeMarkerKey, game::MultiplayerConnector::kAppVersion);
        }
    }

    ew::App& Device(std::size_t i) { return room[i].app; }

    // Steps every device until the condition holds; false if it never did within the time.
    bool StepUntil(const std::function<bool()>& done, float seconds = 10.f) {
        const int frames = static_cast<int>(seconds / testkit::TestRoom::kFrame);
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            room.Step();
        }
        return done();
    }

    // Device i asks for the room in its menu and plays on the island once it has its player.
    bool Enter(std::size_t i, const std::string& roomName = kRoomName) {
        content::RequestRoom(Device(i), roomName);
        Device(i).Scenes().LoadSceneNow(content::kMenuSceneIndex);
        return StepUntil([&] { return Local(i) != nullptr; });
    }

    // The device's own player.
    game::PlayerManager* Local(std::size_t i) {
        auto* hub = game::GameStatics::Of(Device(i)).LocalPlayer.Get();
        return hub ? hub->GetComponent<game::PlayerManager>() : nullptr;
    }

    // On device `observer`, the copy of the player that device `owner` plays.
    game::PlayerManager* CopyOf(std::size_t observer, std::size_t owner) {
        const std::int32_t actor = room[owner].net.LocalActor();
        for (auto* player : Device(observer).Scenes().ActiveScene().FindComponents<game::PlayerManager>(true)) {
            auto* view = player->GetComponent<net::NetworkView>();
            if (view && !view->IsMine() && view->OwnerActor() == actor) return player;
        }
        return nullptr;
    }

    // A finger on device i's screen.
    UiDriver Finger(std::size_t i, int id) { return UiDriver(Device(i), id); }
    // Screen centre of one of device i's on-screen controls.
    Vector2 CenterOf(std::size_t i, const std::string& objectName) {
        UiDriver driver(Device(i));
        SceneObject* o = driver.Find(objectName);
        return o ? driver.CenterOf(*o) : Vector2(-1.f);
    }

    testkit::TestRoom room;
};

} // namespace ew::slice
