/*
 * Carries a chat line from the input field to the screens of the room. The end of an edit goes
 * through OnEndEdit to SendMessageToAll, and DisplayMessage then cuts and wraps the text and
 * either sends it as an RPC or adds it here. Arriving lines are checked in DisplayMessageRPC, and
 * both ways end in AddLine, which makes room, builds the line and sets its expiry. Awake has to
 * register the RPC under the same name that DisplayMessage sends.
 */
#include "game/frontend/ChatManager.h"

#include "engine/core/Core.h"
#include "engine/input/Utf8.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"
#include "net/client/NetworkView.h"
#include "services/platform/OnScreenKeyboard.h"

namespace ew::game {

ChatCounters& ChatCounters::Of(App& app) {
    // The first caller creates the service, so nothing has to set it up beforehand.
    if (auto* counters = app.Service<ChatCounters>()) return *counters;
    return app.SetService(std::make_unique<ChatCounters>());
}

ChatManager* ChatManager::Find(App& app) { return app.Scenes().ActiveScene().FindFirstComponent<ChatManager>(true); }

void ChatManager::Awake() {
    if (auto* view = GetComponent<net::NetworkView>()) view->RegisterRpc("DisplayMessageRPC", *this, &ChatManager::DisplayMessageRPC);
    else GetLog().Error("[ChatManager] - '{}' has no network view; chat lines reach nobody", GetObject().Name());
}

void ChatManager::Start() {
    InputField* input = chatInput.Get();
    if (!input) return;
    // The listener holds a Ref rather than a bare pointer, so a call after the chat is gone does
    // nothing.
    m_EndEditListener = input->onEndEdit.AddListener([self = Ref<ChatManager>(*this)](const std::string& text) {
        if (ChatManager* chat = self.Get()) chat->OnEndEdit(text);
    });
}

void ChatManager::OnDestroy() {
    if (InputField* input = chatInput.Get(); input && m_EndEditListener != 0) input->onEndEdit.RemoveListener(m_EndEditListener);
    m_EndEditListener = 0;
}

void ChatManager::OnInputEvent() {
    if (!mobileKeys || !mobileKeys->IsSupported()) return;
    services::KeyboardRequest request;
    request.autocorrection = false;
    mobileKeys->Open(request);
}

void ChatManager::OnEndEdit(const std::string&) {
    InputField* input = chatInput.Get();
    if (!input) return;
    // The on-screen keyboard says how the edit ended where there is one; a real keyboard ends it
    // with Return (done) or Escape (cancelled), which the field itself tells.
    bool done = !input->WasCanceled();
    if (mobileKeys && mobileKeys->IsSupported() && mobileKeys->Status() != services::KeyboardStatus::Closed) {
        done = mobileKeys->Status() == services::KeyboardStatus::Done;
        // SendMessageToAll reads the field, so the keyboard's text has to be put there first.
        if (done) input->SetTextWithoutNotify(mobileKeys->Text());
        mobileKeys->Close();
    }
    if (done) SendMessageToAll();
    else input->SetText({});
}

void ChatManager::SendMessageToAll() {
    InputField* input = chatInput.Get();
    if (!input || input->GetText().empty()) return;
    // Copied before the field is cleared, since the line is built afterwards.
    const std::string typed = input->GetText();
    input->SetText({});
    // The colour covers only the name. Its markup and the colon take 25 characters of the size
    // limit, so with a limit of 64 and a name of 5, 34 typed characters fit.
    DisplayMessage(kChatColor + LocalName() + ":</color> " + typed, "", "", "", false);
}

void ChatManager::DisplayMessage(const std::string& message, const std::string& tag, const std::string& startTag,
                                 const std::string& closeTag, bool local) {
    std::string body = message;
    const std::size_t limit = messageSizeLimit > 0 ? static_cast<std::size_t>(messageSizeLimit) : 0;
    // The dots come on top of the limit: 70 characters with a limit of 64 become 67. A limit of
    // zero or less turns any non-empty message into just the dots.
    if (utf8::Length(body) > limit) body = std::string(utf8::Prefix(body, limit)) + "...";
    const std::string line = tag + startTag + body + closeTag;
    if (local) {
        AddLine(line);
        return;
    }
    net::NetworkView* view = GetComponent<net::NetworkView>();
    // Out of a room the line is still shown here: nobody else would read it.
    if (!view || !isConnected() || !view->RPC("DisplayMessageRPC", net::RpcTargets::All, line)) AddLine(line);
}

void ChatManager::DisplayMessageRPC(const std::string& line, const net::MessageInfo& info) {
    const net::NetworkService* service = Network();
    // The line goes to all players, the sender included, so a player's own line also arrives here;
    // it skips the checks and is not counted as received.
    const bool own = service && info.sender.actor == service->LocalActor();
    if (!own) {
        // Validity is tested first, so Length is not asked to count malformed text.
        if (!utf8::IsValid(line) || utf8::Length(line) > kLongestLine) {
            GetLog().Warning("[ChatManager] - A chat line from player {} was dropped: {}", info.sender.actor,
                             utf8::IsValid(line) ? "longer than any line of the game" : "not UTF-8 text");
            return;
        }
        ++ChatCounters::Of(GetApp()).received;
    }
    AddLine(utf8::WithoutControls(line));
}

void ChatManager::AddLine(const std::string& line) {
    RectNode* area = notificationsRect.Get();
    if (!area) return;
    SceneObject& parent = area->GetObject();
    // Lines already on their way out (destroyed at the end of the frame) no longer count.
    std::vector<SceneObject*> live;
    for (const auto& child : parent.Children())
        if (!child->IsDestroyRequested()) live.push_back(child.get());
    const std::size_t limit = messageCountLimit > 0 ? static_cast<std::size_t>(messageCountLimit) : 0;
    // Leaves room for the new line: with a limit of 7, 7 live lines lose 1 and 9 lose 3. With a
    // limit of 0 the excess is one more than there are lines, which is why the loop also checks
    // the size.
    const std::size_t excess = live.size() >= limit ? live.size() - limit + 1 : 0;
    for (std::size_t i = 0; i < excess && i < live.size(); ++i) GetApp().Destroy(*live[i]);

    SceneObject* made = GetApp().Instantiate(lineTemplate, Vector3(0.f), IdentityRotation(), &parent.GetTransform());
    if (!made) return;
    // Keeps the children in order of age, which the removal above and Lines both rely on.
    made->GetTransform().SetAsLastSibling();
    if (Text* text = made->GetComponentInChildren<Text>(true)) text->SetText(line);
    ++ChatCounters::Of(GetApp()).shown;
    GetApp().Destroy(*made, static_cast<float>(destroyTime));
}

std::vector<std::string> ChatManager::Lines() const {
    std::vector<std::string> lines;
    RectNode* area = notificationsRect.Get();
    if (!area) return lines;
    for (const auto& child : area->GetObject().Children()) {
        if (child->IsDestroyRequested()) continue;
        if (Text* text = child->GetComponentInChildren<Text>(true)) lines.push_back(text->GetText());
    }
    return lines;
}

} // namespace ew::game
