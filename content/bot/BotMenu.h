#pragma once
// The bot's way through the menu and the room's chat, with the same controls a player uses: in
// the server list it taps the row of the room it was asked for, or fills the creation form with
// that name and presses create (after giving the lobby the device's nickname in its window); in the room it types a line into the chat now and then and sends
// it with Return. What it taps and types goes through the device's input, like a finger and keys.
//
// It lives on an object that survives scene changes and does nothing while neither the lobby nor
// the chat is on screen.
#include "engine/base/Random.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ew {
class App;
class UiDriver;
} // namespace ew

namespace ew::content {

class BotMenu final : public Component {
public:
    static constexpr float kFirstChat = 3.f;   // seconds in the room before the first line
    static constexpr float kChatEvery = 8.f;   // seconds between two lines
    static constexpr float kRetryAfter = 6.f;  // seconds before asking again after a failed entry

    struct Tally {
        int joins = 0;    // taps on a room's row
        int creates = 0;  // creation forms sent
        int lines = 0;    // chat lines sent
    };

    std::string roomName;
    const Tally& Done() const { return m_Tally; }
    void SetSeed(std::uint32_t seed) { m_Random.SetSeed(seed); }

protected:
    void Awake() override;
    void Update() override;

private:
    enum class Step { Look, Nickname, ConfirmNickname, Name, Create, Wait };

    void InLobby();
    void InRoom();
    // One stage a frame: tap the field, empty it, type, press Return; true once Return is pressed.
    bool TypeInto(const char* field, const std::string& text);

    std::unique_ptr<UiDriver> m_Ui;
    Random m_Random{1};
    Tally m_Tally;
    Step m_Step = Step::Look;
    int m_TypeStage = 0;
    float m_Wait = 0.f;
    float m_NextChat = kFirstChat;
    int m_Scene = -1;
};

// Puts the menu bot on the device, asked to enter `roomName`.
BotMenu& StartBotMenu(App& app, std::uint32_t seed, std::string roomName);

} // namespace ew::content
