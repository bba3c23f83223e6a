/*
 * Builds the chat's objects and connects them to a ChatManager, which gets the container for the
 * lines, the template for one line, the input field and the on-screen keyboard. The field's select
 * event leads back to the manager.
 */
#include "content/screens/ChatScreen.h"

#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/ChatManager.h"
#include "net/client/NetworkView.h"

namespace ew::content {

ObjectTemplate ChatLineTemplate() {
    return ObjectTemplate{"UI/Chat Line", "Chat Line", [](SceneObject& root) {
                              EnsureRectNode(root).SetSizeDelta({520.f, 20.f});
                              // The vertical layout group that holds the lines takes their height
                              // from here, so it matches the size set above.
                              root.AddComponent<LayoutElement>().SetPreferredHeight(20.f);
                              Text& text = root.AddComponent<Text>();
                              text.SetFontSize(17.f);
                              // Lines lie over the play area, so taps on them must pass through to
                              // what is beneath.
                              text.SetRaycastTarget(false);
                              text.SetWrap(false);
                              text.SetColor(Color{1.f, 1.f, 1.f, 0.95f});
                          }};
}

game::ChatManager& BuildChatScreen(SceneObject& uiRoot, services::OnScreenKeyboard* keyboard) {
    SceneObject& root = menu::FullNode(uiRoot, kChatName);
    root.AddComponent<net::NetworkView>().SetSceneViewId(game::ChatManager::kSceneViewId);

    // Right of the stick, left of the action buttons, over the hotbar: the newest line lowest.
    SceneObject& lines = Pin(menu::Node(root, kChatLinesName, {0.f, 0.f}, {520.f, 150.f}), {0.f, 0.f}, {300.f, 150.f});
    lines.AddComponent<VerticalLayoutGroup>().SetSpacing(1.f);
    InputField& input = InputBox(root, kChatInputName, "Chat...", {0.f, 0.f}, {360.f, 40.f}, 64);
    Pin(input.GetObject(), {0.f, 0.f}, {300.f, 104.f});

    auto& chat = root.AddComponent<game::ChatManager>();
    chat.notificationsRect = Ref<RectNode>(EnsureRectNode(lines));
    chat.lineTemplate = ChatLineTemplate();
    chat.chatInput = Ref<InputField>(input);
    chat.mobileKeys = keyboard;
    // Holds the chat by Ref and looks it up on each select, so an event after the chat is
    // destroyed is ignored.
    input.onSelect.AddListener([ref = Ref<game::ChatManager>(chat)] {
        if (game::ChatManager* c = ref.Get()) c->OnInputEvent();
    });
    return chat;
}

} // namespace ew::content
