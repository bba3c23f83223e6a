#pragma once
// The room creation form: a proposed name, the most players (2 to 8) and an optional password.
// After the 2 s wait it joins the room of that name, creating it when nobody has it; a password
// goes with the request as its digest, and the room service lets in only who brings the same.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/rooms/LobbyWindow.h"
#include "net/protocol/Protocol.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ew {
class InputField;
class SceneObject;
class Slider;
class Text;
class Toggle;
} // namespace ew

namespace ew::game {

class InterstitialAds;

class LobbyCreateRoom : public LobbyWindow {
public:
    static constexpr int kMinPlayers = 2;
    static constexpr int kMaxPlayers = 8;

    // ---- authored in the scene
    Ref<InputField> serverName;
    Ref<Slider> maxPlayersSlider;
    Ref<Text> maxPlayersValue;
    Ref<Toggle> passwordToggle;
    Ref<InputField> passwordField;
    Ref<SceneObject> loadingUI;
    Ref<InterstitialAds> ads;
    std::uint8_t maxPlayers = 4;

    void ChangeMaxPlayers();
    void StartServer();
    // Join-or-create with the game's room options; `password` is the digest, none for an open room.
    void CreateRoom(const std::string& name, const std::optional<std::string>& password);
    // The room options of a room made by this form.
    net::RoomOptions Options(const std::optional<std::string>& password) const;

protected:
    void Start() override;
    InputField* BlinkedField() const override { return serverName.Get(); }

private:
    Routine CreateRoomCoroutine(std::string name, std::optional<std::string> password);
};

} // namespace ew::game
