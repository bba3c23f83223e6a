#pragma once
// The room's chat: a short-lived stack of text lines shared by every player of the room, which the
// game also uses for its server notices. A line stays destroyTime seconds, or until more than
// messageCountLimit lines would be shown; the chat's procedure travels on its own scene view.
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "game/core/NetworkHelper.h"

#include <cstdint>
#include <string>

namespace ew {
class InputField;
class RectNode;
class SceneObject;
namespace services {
class OnScreenKeyboard;
}
} // namespace ew

namespace ew::game {

// What the device's chats have shown, counted across rooms (the headless summary reads it).
class ChatCounters final : public AppService {
public:
    int received = 0; // lines sent by other players (chat and their notices)
    int shown = 0;    // every line added, own and local ones included

    static ChatCounters& Of(App& app);
};

class ChatManager : public NetworkHelper {
public:
    static constexpr std::int32_t kSceneViewId = 11;
    static constexpr const char* kChatColor = "<color=#57D957>";
    static constexpr const char* kKickColor = "<color=#FF4040>";
    // A received line longer than this (in characters) is no line of the game's and is dropped.
    static constexpr std::size_t kLongestLine = 256;

    // ---- authored in the scene
    Ref<RectNode> notificationsRect;
    // One chat line: an object with a text element.
    ObjectTemplate lineTemplate;
    Ref<InputField> chatInput;
    int messageCountLimit = 7;
    int messageSizeLimit = 64;
    int destroyTime = 3;
    // The device's on-screen keyboard (a device service; none on a desktop with a real keyboard).
    services::OnScreenKeyboard* mobileKeys = nullptr;

    // Opens the on-screen keyboard for the chat input (the input field's press).
    void OnInputEvent();
    // Sends what is typed, as the local player's line, to everybody; an empty input sends nothing.
    void SendMessageToAll();
    // Cuts the message to messageSizeLimit characters (markup counts) and adds "..."; the line is
    // tag + startTag + message + closeTag, shown here only when local, else sent to everybody.
    void DisplayMessage(const std::string& message, const std::string& tag, const std::string& startTag,
                        const std::string& closeTag, bool local);
    void DisplayMessageRPC(const std::string& line, const net::MessageInfo& info);

    // The lines shown now, oldest first.
    std::vector<std::string> Lines() const;

    // The scene's chat, or none.
    static ChatManager* Find(App& app);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void AddLine(const std::string& line);
    void OnEndEdit(const std::string& text);

    int m_EndEditListener = 0;
};

} // namespace ew::game
