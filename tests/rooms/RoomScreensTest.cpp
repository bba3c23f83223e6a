// In a room: the chat's lines and notices, its input with and without an on-screen keyboard, the
// players list with its host marker and kick, and the name labels over other players.
#include "LobbyFixture.h"

#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "game/frontend/NickLabel.h"
#include "game/frontend/PlayerListEntry.h"
#include "net/client/NetworkView.h"

namespace ew::testkit {
namespace {

// Three devices in room "R" on the room screens; device0 is the master client.
class InRoom : public ::testing::Test {
protected:
    // Device0 makes the room, so it is the master client. The others join one at a time, each
    // settled before the next, which fixes the order device0, device1, device2 that the tests on
    // list rows count on. A failed scene check here ends the test before its body runs.
    void SetUp() override {
        r.OpenMenus();
        net::RoomOptions options;
        // This limit is the 8 in the "3/8" and "2/8" that the players list shows.
        options.maxPlayers = 8;
        // The room has to be in the lobby the menu screens use, or a kicked player who is back in
        // the menu would not find "R" in the list.
        options.lobby = game::MultiplayerConnector::Lobby();
        r.device(0).net.JoinOrCreateRoom("R", options);
        r.room.Settle();
        for (std::size_t i = 1; i < 3; ++i) {
            r.device(i).net.JoinRoom("R");
            r.room.Settle();
        }
        for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(r.SceneIndex(i), 1) << i;
        r.room.Step(2);
    }
    // Dereferenced without a check, so device `i` has to be in a scene with a chat; after a kick
    // the tests ask only the devices still in the room.
    game::ChatManager& Chat(std::size_t i) { return *game::ChatManager::Find(r.app(i)); }
    game::PlayersList& List(std::size_t i) {
        return *r.app(i).Scenes().ActiveScene().FindFirstComponent<game::PlayersList>(true);
    }
    // A row whose destruction was requested can still be found by the search. Skipping those keeps
    // the count right just after the list is rebuilt or a player goes.
    std::vector<game::PlayerListEntry*> Rows(std::size_t i) {
        std::vector<game::PlayerListEntry*> rows;
        for (auto* row : r.app(i).Scenes().ActiveScene().FindComponents<game::PlayerListEntry>(true))
            if (!row->GetObject().IsDestroyRequested()) rows.push_back(row);
        return rows;
    }

    LobbyRoom r{3};
};

TEST_F(InRoom, SevenLinesAtMostEachForThreeSeconds) {
    game::ChatManager& chat = Chat(0);
    for (int i = 1; i <= 9; ++i) chat.DisplayMessage("line " + std::to_string(i), "", "", "", true);
    std::vector<std::string> lines = chat.Lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "line 3");
    EXPECT_EQ(lines.back(), "line 9");
    r.room.Step();
    EXPECT_EQ(List(0).GetObject().GetScene().FindObject(content::kChatLinesName)->Children().size(), 7u);
    // The two waits stand on either side of the three seconds: 2.8 s is still inside them, and 0.4
    // s more makes 3.2 s. All lines were added together, so they also go together.
    r.room.StepSeconds(2.8f);
    EXPECT_EQ(chat.Lines().size(), 7u);
    r.room.StepSeconds(0.4f);
    EXPECT_TRUE(chat.Lines().empty());
}

TEST_F(InRoom, LongMessagesAreCutAfterSixtyFourCharactersMarkupIncluded) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), std::string(64, 'a') + "..."},
        // The colour markup counts: 15 + 49 characters fill the limit before the text ends.
        {"<color=#57D957>" + std::string(60, 'b') + "</color>", "<color=#57D957>" + std::string(49, 'b') + "..."},
        {std::string(70, 'x'), std::string(64, 'x') + "..."},
    };
    for (const auto& c : cases) {
        // The limit covers the message alone. The ten characters of "[Server]: " stand in front
        // uncounted, so a cut line is 10 + 64 + 3 = 77 characters long. Earlier cases stay in the
        // chat, which is why the newest line is the one read.
        Chat(0).DisplayMessage(c.message, "[Server]: ", "", "", true);
        EXPECT_EQ(Chat(0).Lines().back(), "[Server]: " + c.shown);
    }
}

TEST_F(InRoom, LinesGoToEverybodyAndLocalNoticesStayHere) {
    // The last argument decides how far a line goes: false sends it to every device in the room,
    // true keeps it on the device that made the call.
    Chat(1).DisplayMessage("<color=cyan>device1</color> is respawned", "[Server]: ", "", "", false);
    Chat(2).DisplayMessage("<color=cyan>device9</color> is connected", "[Server]: ", "", "", true);
    r.room.Settle();
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<std::string> lines = Chat(i).Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Server]: <color=cyan>device1</color> is respawned"), 1) << i;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Server]: <color=cyan>device9</color> is connected"), i == 2 ? 1 : 0)
            << i;
    }
    // Lines from others are what the device received; its own and local ones are not.
    EXPECT_EQ(game::ChatCounters::Of(r.app(0)).received, 1);
    EXPECT_EQ(game::ChatCounters::Of(r.app(1)).received, 0);
    EXPECT_EQ(game::ChatCounters::Of(r.app(2)).received, 1);
}

TEST_F(InRoom, TheChatInputEndsItsEditWithoutAnOnScreenKeyboard) {
    // Set before the field is first tapped, so the whole edit runs on key presses and the chat has
    // no on-screen keyboard to ask how it ended.
    r.fakes[0].keyboard->supported = false;
    // Return sends; Escape (cancel) clears and sends nothing; an empty input sends nothing.
    r.Type(0, content::kChatInputName, "hello");
    r.room.Settle();
    EXPECT_EQ(Chat(1).Lines(), (std::vector<std::string>{"<color=#57D957>device0:</color> hello"}));
    EXPECT_EQ(Chat(0).chatInput->GetText(), "");

    r.ui(0).Tap(content::kChatInputName);
    r.room.Step();
    r.ui(0).TypeText("never sent");
    r.room.Step();
    r.ui(0).PressKey(Key::Escape);
    r.room.Step(2);
    // Return on the reopened field proves two things at once. Had Escape left "never sent" in the
    // input, this press would send it and device1 would have a second line.
    r.ui(0).Tap(content::kChatInputName);
    r.room.Step();
    r.ui(0).PressKey(Key::Return);
    r.room.Step(2);
    r.room.Settle();
    EXPECT_EQ(Chat(0).chatInput->GetText(), "");
    // The one line is the "hello" from above, and it lives for three seconds. The steps in between
    // have to stay shorter than that, or the count drops to 0.
    EXPECT_EQ(Chat(1).Lines().size(), 1u);
}

TEST_F(InRoom, TheOnScreenKeyboardSaysHowTheEditEnded) {
    services::FakeOnScreenKeyboard& keys = *r.fakes[0].keyboard;
    ASSERT_TRUE(keys.supported);
    r.ui(0).Tap(content::kChatInputName);
    r.room.Step();
    ASSERT_EQ(keys.opened.size(), 1u);
    EXPECT_FALSE(keys.opened[0].autocorrection);
    EXPECT_EQ(keys.opened[0].text, "");
    // The keyboard is given its outcome before the field is deactivated, because the end of the
    // edit is when the chat needs to know whether to send the text or drop it.
    keys.Type("from the keys");
    keys.Submit();
    Chat(0).chatInput->DeactivateInputField();
    r.room.Settle();
    EXPECT_EQ(Chat(2).Lines(), (std::vector<std::string>{"<color=#57D957>device0:</color> from the keys"}));

    // A tap on the chat lines first takes the focus off the input, so the next tap starts a new
    // edit.
    r.ui(0).Tap(r.ui(0).CenterOf(*r.ui(0).Find(content::kChatLinesName)));
    r.ui(0).Tap(content::kChatInputName);
    r.room.Step();
    keys.Type("dropped");
    keys.Cancel();
    Chat(0).chatInput->DeactivateInputField();
    r.room.Settle();
    EXPECT_EQ(Chat(2).Lines().size(), 1u);
    EXPECT_EQ(Chat(0).chatInput->GetText(), "");
}

TEST_F(InRoom, ALineNoDeviceOfTheGameSendsIsDropped) {
    // The calls are put straight into the view with device1 as sender, which gets past the sending
    // side and its cut at 64 characters. Invoke returns true even for a dropped line, since the
    // handler was found and ran; the refusal shows only in the lines and the log.
    auto* view = Chat(0).GetComponent<net::NetworkView>();
    net::MessageInfo from;
    from.sender = *r.device(0).net.FindPlayer(r.device(1).net.LocalActor());
    EXPECT_TRUE(view->Invoke("DisplayMessageRPC", {net::Value(std::string(300, 'z'))}, from));
    // The byte 0xFF occurs nowhere in valid UTF-8. The space after it matters too: without it, the
    // "b" would be read as another hex digit of the escape.
    EXPECT_TRUE(view->Invoke("DisplayMessageRPC", {net::Value(std::string("bad \xff byte"))}, from));
    // A good line from the same sender still gets through, so it is the content that was refused
    // and not the player.
    EXPECT_TRUE(view->Invoke("DisplayMessageRPC", {net::Value(std::string("fine"))}, from));
    EXPECT_EQ(Chat(0).Lines(), (std::vector<std::string>{"fine"}));
    EXPECT_EQ(r.room[0].log.Count(
                  fmt::format("[ChatManager] - A chat line from player {} was dropped", r.device(1).net.LocalActor())),
              2);
}

TEST_F(InRoom, ThePlayersListShowsTheHostAndKickButtonsOnlyToTheMaster) {
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(List(i).serverTitle->GetText(), "R");
        EXPECT_EQ(List(i).playersCount->GetText(), "3/8");
        const std::vector<game::PlayerListEntry*> rows = Rows(i);
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(rows[k]->nickname->GetText(), "device" + std::to_string(k));
            EXPECT_EQ(rows[k]->hostLabel->ActiveSelf(), k == 0);
            // Only the master sees kick buttons, and never on its own row.
            EXPECT_EQ(rows[k]->kickButton->GetObject().ActiveSelf(), i == 0 && k != 0);
        }
    }
    // Three rows of 37 units each make the list 111 high.
    EXPECT_FLOAT_EQ(List(0).playersListParent->Size().y, 3 * 37.f);
}

TEST_F(InRoom, TheMasterKicksAndTheServerTakesThePlayerOut) {
    // The tap further down goes to a position on the screen, so the panel with the row has to be
    // open first.
    ASSERT_TRUE(r.Tap(0, content::kPlayersButtonName));
    ASSERT_TRUE(r.IsShownOn(0, content::kPlayersPanelName));
    game::PlayerListEntry* row = Rows(0)[2];
    ASSERT_EQ(row->player.nickname, "device2");
    r.ui(0).Tap(r.ui(0).CenterOf(row->kickButton->GetObject()));
    r.room.Settle();
    r.room.Step(5);

    EXPECT_FALSE(r.device(2).net.InRoom());
    EXPECT_EQ(r.SceneIndex(2), 0);
    // The menu told the kicked player and forgot the flag.
    EXPECT_FALSE(r.app(2).Prefs().HasKey("kicked"));
    const std::vector<std::string> boxes = r.Boxes(2);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "INFORMATION | You were kicked from the server"), boxes.end());
    // Back in the lobby, which lists the room it was kicked from.
    EXPECT_TRUE(r.StepUntil([&] { return r.Lobby(2).roomListReceived && r.Lobby(2).RowCount() == 1; }, 3.f));
    EXPECT_EQ(r.Lobby(2).allRoomsList.at(0).name, "R");
    // Chat lines last three seconds, and the wait for the lobby list has already used some of that
    // time. A longer wait before this check would find the "was kicked" line expired.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::string> lines = Chat(i).Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Server]: <color=#FF4040>device2</color> was kicked"), 1) << i;
        EXPECT_EQ(List(i).playersCount->GetText(), "2/8");
        EXPECT_EQ(Rows(i).size(), 2u);
    }
}

TEST_F(InRoom, OnlyTheMasterKicks) {
    // A press on a client that is not the master does nothing.
    List(1).KickPlayer(*r.device(1).net.FindPlayer(r.device(2).net.LocalActor()));
    r.room.Settle();
    EXPECT_TRUE(r.device(2).net.InRoom());
    // A kick that claims to come from anyone but the master is ignored by the player it names.
    auto* view = List(2).GetComponent<net::NetworkView>();
    net::MessageInfo from;
    from.sender = *r.device(2).net.FindPlayer(r.device(1).net.LocalActor());
    // True means only that the handler ran. That the kick was refused shows in the room, the
    // missing "kicked" flag and the single log line.
    EXPECT_TRUE(view->Invoke("KickRPC", {}, from));
    r.room.Settle();
    EXPECT_TRUE(r.device(2).net.InRoom());
    EXPECT_FALSE(r.app(2).Prefs().HasKey("kicked"));
    EXPECT_EQ(r.room[2].log.Count(fmt::format("[PlayersList] - A kick from player {} was ignored", r.device(1).net.LocalActor())),
              1);
    // And a client that does not answer its kick is taken out by the server all the same.
    List(2).SetEnabled(false);
    // With its list disabled and the object inactive, device2 does not act on the kick, so its
    // leaving can only be the server's doing.
    view->GetObject().SetActive(false);
    List(0).KickPlayer(*r.device(0).net.FindPlayer(r.device(2).net.LocalActor()));
    r.room.Settle();
    EXPECT_FALSE(r.device(2).net.InRoom());
    EXPECT_EQ(r.device(0).net.CurrentRoom()->players.size(), 2u);
}

TEST(NickLabel, ShownNearAndInFrontOfTheCamera) {
    TestDevice device;
    SceneObject& o = device.scene().CreateObject("Label");
    auto& label = o.AddComponent<game::NickLabel>();
    // The viewer stands at the origin and looks along +z, so a target's z tells front from behind.
    // The range is 15, inclusive. The side cases are both about 5.004 away and differ only in the
    // sign of z. The target on the camera has no direction at all and still counts as shown.
    const Vector3 eye(0.f), ahead(0.f, 0.f, 1.f);
    const struct {
        Vector3 target;
        bool shown;
    } cases[] = {
        {{0.f, 0.f, 14.9f}, true},
        {{0.f, 0.f, 15.f}, true},
        {{0.f, 0.f, 15.5f}, false},
        {{0.f, 0.f, -3.f}, false},      // behind
        {{5.f, 0.f, 0.2f}, true},       // just in front of the side
        {{5.f, 0.f, -0.2f}, false},     // just behind the side
        {{0.f, 0.f, 0.f}, true},        // on the camera
    };
    for (const auto& c : cases)
        EXPECT_EQ(label.Visible(eye, ahead, c.target), c.shown) << c.target.x << " " << c.target.z;
}

TEST(NickLabel, AHiddenLabelIsSwitchedOffAndAShownOneFacesTheViewer) {
    TestDevice device;
    Scene& scene = device.scene();
    SceneObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Camera>();
    SceneObject& body = scene.CreateObject("Body");
    SceneObject& labelObject = scene.CreateObject("Name Label", &body);
    // The component sits on the body and not on the label it switches, so it keeps running while
    // the label is off and can turn it on again.
    auto& label = body.AddComponent<game::NickLabel>();
    label.character = Ref<SceneObject>(body);
    label.nickLabel = Ref<SceneObject>(labelObject);
    body.GetTransform().SetPosition({0.f, 0.f, 10.f});
    // The label takes over the camera's rotation. An unturned label would give a dot product of
    // cos 15° = 0.966 and fail the check below. The body stays in front, as 30° is well short of
    // 90°.
    cameraObject.GetTransform().SetRotation(Euler(0.f, 30.f, 0.f));
    device.Frame(2);
    EXPECT_TRUE(labelObject.ActiveSelf());
    EXPECT_NEAR(glm::dot(labelObject.GetTransform().Rotation(), cameraObject.GetTransform().Rotation()), 1.f, 1e-4f);
    // Half a unit past the range of 15; coming back to 5 has to show the label again.
    body.GetTransform().SetPosition({0.f, 0.f, 15.5f});
    device.Frame();
    EXPECT_FALSE(labelObject.ActiveSelf());
    body.GetTransform().SetPosition({0.f, 0.f, 5.f});
    device.Frame();
    EXPECT_TRUE(labelObject.ActiveSelf());
}

} // namespace
} // namespace ew::testkit
