/*
 * Polls the screen each frame and runs the terms, the lobby or the room branch, in that order, or
 * nothing when none applies. In the lobby, m_Step goes from Look to a tapped row or a filled form
 * and then to Wait, which leads back to Look if the bot is still there. TypeInto spreads typing
 * over several frames through m_TypeStage, which the lobby and the room share, so one field has to
 * be finished before another is begun.
 */
#include "content/bot/BotMenu.h"

#include "content/screens/ChatScreen.h"
#include "content/screens/LobbyScreens.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GameStatics.h"
#include "game/frontend/ChatManager.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/MessageTemplate.h"
#include "game/frontend/PrivacyTermsWindow.h"
#include "game/rooms/LobbyManager.h"
#include "game/rooms/LobbyRoomEntry.h"

namespace ew::content {
namespace {

constexpr int kBotFinger = 11;
constexpr const char* kTermsAcceptName = "Accept";

bool Shown(const Ref<SceneObject>& o) { return o && o->ActiveInHierarchy(); }

} // namespace

void BotMenu::Awake() { m_Ui = std::make_unique<UiDriver>(GetApp(), kBotFinger); }

void BotMenu::Update() {
    App& app = GetApp();
    const int scene = app.Scenes().ActiveSceneIndex();
    if (scene != m_Scene) {
        // A new scene: whatever was under way there is gone.
        m_Scene = scene;
        m_Step = Step::Look;
        // A half-typed field would otherwise carry its stage into the new scene, and the next text
        // would go in without its field being tapped first.
        m_TypeStage = 0;
        m_Wait = m_Random.Range(0.5f, 1.5f);
        m_NextChat = kFirstChat;
    }
    m_Wait -= Time().DeltaTime();
    // A fresh device asks for the terms first; the bot accepts them as a player does.
    if (app.Scenes().ActiveScene().FindFirstComponent<game::PrivacyTermsWindow>()) {
        if (m_Wait <= 0.f) {
            m_Ui->Tap(kTermsAcceptName);
            m_Wait = 0.5f;
        }
        return;
    }
    if (game::LobbyManager* lobby = game::LobbyManager::Find(app); lobby && lobby->IsActiveAndEnabled()) {
        InLobby();
        return;
    }
    if (game::ChatManager::Find(app) && game::GameStatics::Of(app).LocalPlayer.Get()) InRoom();
}

// Call it once a frame with the same arguments until it returns true. For a field holding "abc"
// that takes seven calls if the first tap lands and each Backspace removes one letter: the tap,
// three Backspaces, one that finds the field empty, the text, then Return. A field that can't be
// found in the second stage counts as empty.
bool BotMenu::TypeInto(const char* field, const std::string& text) {
    switch (m_TypeStage) {
    case 0:
        if (!m_Ui->Tap(field)) return false;
        ++m_TypeStage;
        return false;
    case 1:
        // A field keeps what it had: cleared as a thumb on Backspace would, one a frame.
        if (auto* input = m_Ui->Find<InputField>(field); input && !input->GetText().empty()) {
            GetInput(GetApp()).TapKey(Key::Backspace);
            return false;
        }
        ++m_TypeStage;
        return false;
    case 2:
        m_Ui->TypeText(text);
        ++m_TypeStage;
        return false;
    default:
        m_Ui->PressKey(Key::Return);
        m_TypeStage = 0;
        return true;
    }
}

void BotMenu::InLobby() {
    game::LobbyManager& lobby = *game::LobbyManager::Find(GetApp());
    // Holds back every step, so the 6 seconds set on the way into Wait pass here before that case
    // runs.
    if (m_Wait > 0.f) return;
    switch (m_Step) {
    case Step::Look: {
        // The list has come and the lobby's buttons work: the room, or a form to make it.
        if (!lobby.roomListReceived || !lobby.roomCreateButton || !lobby.roomCreateButton->Interactable()) return;
        if (Shown(lobby.loadingUI)) return;
        // The device's own name first, through the nickname window.
        if (!GetApp().Name().empty() && lobby.Nickname() != GetApp().Name()) {
            // The result of this tap is not checked; the next step repeats its own tap on the
            // field until one succeeds.
            m_Ui->Tap(kNicknameOpenName);
            m_Step = Step::Nickname;
            return;
        }
        for (auto* row : GetApp().Scenes().ActiveScene().FindComponents<game::LobbyRoomEntry>()) {
            // A row already marked for destruction can still be found in the scene, so it is
            // passed over like a private room or another name.
            if (row->roomInfo.name != roomName || row->isPrivate || row->GetObject().IsDestroyRequested()) continue;
            m_Ui->Tap(m_Ui->CenterOf(row->GetObject()));
            ++m_Tally.joins;
            m_Step = Step::Wait;
            m_Wait = kRetryAfter;
            return;
        }
        m_Ui->Tap(kCreateRoomOpenName);
        m_Step = Step::Name;
        return;
    }
    case Step::Nickname:
        if (!TypeInto(kNicknameFieldName, GetApp().Name())) return;
        m_Step = Step::ConfirmNickname;
        return;
    case Step::ConfirmNickname:
        m_Ui->Tap("Ok");
        m_Step = Step::Look;
        // After this pause Look compares the names again, and opens the window once more if they
        // still differ.
        m_Wait = 0.3f;
        return;
    case Step::Name:
        if (TypeInto(kRoomNameFieldName, roomName)) m_Step = Step::Create;
        return;
    case Step::Create:
        m_Ui->Tap(kCreateButtonName);
        ++m_Tally.creates;
        m_Step = Step::Wait;
        m_Wait = kRetryAfter;
        return;
    case Step::Wait:
        // Still here after the wait: the entry failed. Close what it said and look again.
        if (Shown(lobby.loadingUI)) return;
        // The number of boxes is read once, so the loop ends after that many rounds even if a box
        // stays open.
        if (game::MessageManager* boxes = lobby.message.Get())
            for (std::size_t open = boxes->OpenBoxes().size(); open > 0; --open)
                if (Button* close = boxes->OpenBoxes().back()->closeButton.Get()) m_Ui->Tap(m_Ui->CenterOf(close->GetObject()));
        m_Ui->Tap(kRefreshButtonName);
        m_Step = Step::Look;
        m_Wait = 1.f;
        return;
    }
}

void BotMenu::InRoom() {
    m_NextChat -= Time().DeltaTime();
    // The countdown stays at or below zero while a line is being typed, and the next 8 seconds
    // start only after Return.
    if (m_NextChat > 0.f && m_TypeStage == 0) return;
    if (!TypeInto(kChatInputName, fmt::format("hello from {}", GetApp().Name()))) return;
    ++m_Tally.lines;
    m_NextChat = kChatEvery;
}

BotMenu& StartBotMenu(App& app, std::uint32_t seed, std::string roomName) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Menu Bot");
    BotMenu& bot = o.AddComponent<BotMenu>();
    // Awake uses neither the seed nor the room name, so both can be set after the component is
    // added.
    bot.SetSeed(seed);
    bot.roomName = std::move(roomName);
    return bot;
}

} // namespace ew::content
