// The on-screen buttons' layout: its text read entry by entry, a layout saved and read back, the
// reset, bad stored entries that leave their buttons where they are with one warning, and the
// game's own controls laid out as the player saved them.
#include "SettingsFixture.h"

#include "content/scenes/GameControls.h"
#include "game/frontend/SetButtonsManager.h"

#include <optional>
#include <vector>

namespace ew::testkit {
namespace {

using Layout = std::vector<std::optional<Vector2>>;

TEST(ButtonLayoutTest, TheLayoutTextReadsEntryByEntry) {
    struct Case {
        const char* text;
        Layout positions;
        // Indices of entries that held something but gave no position. An empty entry also reads
        // as nullopt but is not listed: in "|5/6|" entry 0 is skipped silently, while in
        // "1/2|junk|3/4|" entry 1 is reported.
        std::vector<int> unreadable;
    };
    const Case cases[] = {
        {"120/-45.5|300/80|", {Vector2(120.f, -45.5f), Vector2(300.f, 80.f)}, {}},
        {"", {}, {}},
        {"1/2", {Vector2(1.f, 2.f)}, {}},                                   // no closing bar
        {"1/2/9|", {Vector2(1.f, 2.f)}, {}},                                 // a third part is not read
        {"|5/6|", {std::nullopt, Vector2(5.f, 6.f)}, {}},                    // an empty entry leaves its button
        {"1/2|junk|3/4|", {Vector2(1.f, 2.f), std::nullopt, Vector2(3.f, 4.f)}, {1}},
        {"a/2|1/b|/|nan/1|1/inf|", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {0, 1, 2, 3, 4}},
        {" 7 / -8 |", {Vector2(7.f, -8.f)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> unreadable;
        EXPECT_EQ(game::SetButtonsManager::ReadLayout(c.text, &unreadable), c.positions);
        EXPECT_EQ(unreadable, c.unreadable);
    }
    // 0.1 and 0.001 have no exact binary form, so these catch a writer that prints too few digits;
    // the comparison below is exact.
    const std::vector<Vector2> exact = {{120.f, -45.5f}, {0.1f, 1e-3f}, {-1280.f, 719.999f}};
    Layout back;
    for (const Vector2& p : exact) back.emplace_back(p);
    EXPECT_EQ(game::SetButtonsManager::LayoutText({{120.f, -45.5f}, {300.f, 80.f}}), "120/-45.5|300/80|");
    EXPECT_EQ(game::SetButtonsManager::ReadLayout(game::SetButtonsManager::LayoutText(exact)), back) << "every float reads back the same";
}

// Three buttons on a canvas, with their manager asleep until the test wakes it.
struct ThreeButtons {
    ThreeButtons() {
        GetUi(device.app).SetScreenSize({1280.f, 720.f});
        SceneObject& canvas = device.scene().CreateObject("Canvas");
        canvas.AddComponent<Canvas>().SetReferenceResolution({1280.f, 720.f});
        holder = &device.scene().CreateObject("Layout", &canvas);
        // Adding the manager to an active object would enable it before its buttons and defaults
        // are filled in.
        holder->SetActive(false);
        manager = &holder->AddComponent<game::SetButtonsManager>();
        for (int i = 0; i < 3; ++i) {
            // The buttons hang from the canvas, not from the holder, so switching the holder off
            // and on leaves them active.
            SceneObject& b = device.scene().CreateObject("Button " + std::to_string(i), &canvas);
            RectNode& node = PlaceRect(b, {1.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, kDefaults[i], {90.f, 90.f});
            // The two lists are parallel: entry i of a layout text, button i and default i belong
            // together.
            manager->m_ButtonsRT.emplace_back(node);
            manager->m_DefaultPos.push_back(kDefaults[i]);
        }
    }
    Vector2 At(int i) { return manager->m_ButtonsRT[static_cast<size_t>(i)]->AnchoredPosition(); }
    // The manager applies the stored layout when it is enabled. Switching off first makes a real
    // change of state even when the holder is already awake, so each call reads the preferences
    // again.
    void Wake() {
        holder->SetActive(false);
        holder->SetActive(true);
    }

    static constexpr Vector2 kDefaults[3] = {{-150.f, 200.f}, {-300.f, 110.f}, {-110.f, 380.f}};
    TestDevice device;
    SceneObject* holder = nullptr;
    game::SetButtonsManager* manager = nullptr;
};

// Follows one layout through save, restore and reset on a single device, so each step starts from
// what the one before left in the preferences.
TEST(ButtonLayoutTest, ASavedLayoutReadsBackAndTheResetPutsTheDefaultsBackForGood) {
    ThreeButtons rig;
    rig.Wake();
    // Halves and quarters are exact in binary, so both the text and the positions can be compared
    // for equality.
    const Vector2 moved[3] = {{-640.f, 330.5f}, {-1000.f, 90.f}, {-40.25f, 600.f}};
    for (int i = 0; i < 3; ++i) rig.manager->m_ButtonsRT[static_cast<size_t>(i)]->SetAnchoredPosition(moved[i]);
    rig.manager->SaveCustomPos();
    EXPECT_EQ(rig.device.app.Prefs().GetString("CUSTOM_BUTTONS_POS"), "-640/330.5|-1000/90|-40.25/600|");
    // Saving also writes the preferences out; merely setting the key would leave a change pending.
    EXPECT_FALSE(rig.device.app.Prefs().HasUnsavedChanges());

    // Moved away and shown again: the saved places come back.
    for (int i = 0; i < 3; ++i) rig.manager->m_ButtonsRT[static_cast<size_t>(i)]->SetAnchoredPosition({0.f, 0.f});
    rig.Wake();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.At(i), moved[i]) << i;

    // The reset moves the buttons at once, without a wake, and drops the key instead of storing
    // the defaults, so a later wake finds nothing to apply.
    rig.manager->SetDefaultPos();
    EXPECT_FALSE(rig.device.app.Prefs().HasKey("CUSTOM_BUTTONS_POS"));
    EXPECT_FALSE(rig.device.app.Prefs().HasUnsavedChanges());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.At(i), ThreeButtons::kDefaults[i]) << i;
    rig.Wake();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.At(i), ThreeButtons::kDefaults[i]) << "enabling after the reset changes nothing";
}

TEST(ButtonLayoutTest, StoredEntriesThatDoNotReadLeaveTheirButtonsWithOneWarning) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> store;
        std::vector<Vector2> expected;
        // Counted per wake, not per bad entry: "x/1|2/y|5/6|" has two unreadable entries and gives
        // 1. Too few or too many entries give 0, since buttons past the end of the text keep their
        // defaults and surplus entries are ignored.
        int warnings;
    };
    const auto d = ThreeButtons::kDefaults;
    const Case cases[] = {
        {"an entry without a slash", [](Preferences& p) { p.SetString("CUSTOM_BUTTONS_POS", "10/20|30|50/60|"); },
         {{10.f, 20.f}, d[1], {50.f, 60.f}}, 1},
        {"two bad entries, still one warning", [](Preferences& p) { p.SetString("CUSTOM_BUTTONS_POS", "x/1|2/y|5/6|"); },
         {d[0], d[1], {5.f, 6.f}}, 1},
        {"fewer entries than buttons", [](Preferences& p) { p.SetString("CUSTOM_BUTTONS_POS", "1/2|"); },
         {{1.f, 2.f}, d[1], d[2]}, 0},
        {"more entries than buttons", [](Preferences& p) { p.SetString("CUSTOM_BUTTONS_POS", "1/2|3/4|5/6|7/8|9/9|"); },
         {{1.f, 2.f}, {3.f, 4.f}, {5.f, 6.f}}, 0},
        {"a number instead of a text", [](Preferences& p) { p.SetInt("CUSTOM_BUTTONS_POS", 7); }, {d[0], d[1], d[2]}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case starts from the default positions and its own log, so the warning
        // count belongs to this case alone.
        ThreeButtons rig;
        c.store(rig.device.app.Prefs());
        rig.Wake();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.At(i), c.expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(rig.device.log.Count("[SetButtonsManager]"), c.warnings);
        EXPECT_TRUE(rig.device.app.Prefs().HasKey("CUSTOM_BUTTONS_POS")) << "nothing stored is thrown away";
    }
}

TEST(ButtonLayoutTest, TheGamesControlsAreLaidOutAsThePlayerSavedThem) {
    TestDevice device;
    GetUi(device.app).SetScreenSize({1280.f, 720.f});
    const std::vector<content::ControlButtonLook> looks = content::ControlButtonLooks();
    ASSERT_GE(looks.size(), 2u);
    // The second button moved, the others left as authored.
    std::vector<Vector2> saved;
    // Entries follow the order of the looks, so saved[i] is the place of the button named by
    // looks[i].
    for (const auto& look : looks) saved.push_back(look.position);
    saved[1] = {-700.f, 300.f};
    // Stored before the controls are built, so it is there whenever their layout manager first
    // reads it.
    device.app.Prefs().SetString("CUSTOM_BUTTONS_POS", game::SetButtonsManager::LayoutText(saved));
    SceneObject& canvas = device.scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>().SetReferenceResolution({1280.f, 720.f});
    SceneObject& group = device.scene().CreateObject("ControlButtons", &canvas);
    EnsureRectNode(group).Stretch();
    const content::GameControls controls = content::BuildGameControls(device.scene(), group);
    device.Frame();
    ASSERT_NE(controls.layout, nullptr);
    for (size_t i = 0; i < looks.size(); ++i) {
        SceneObject* button = nullptr;
        for (auto* node : device.scene().FindComponents<RectNode>())
            if (node->GetObject().Name() == content::ControlButtonObject(looks[i].name)) button = &node->GetObject();
        ASSERT_NE(button, nullptr) << looks[i].name;
        // Button 1 has to stand at (-700, 300) and the rest where their looks put them, so a shift
        // in the pairing of entries and buttons shows up.
        EXPECT_EQ(button->GetComponent<RectNode>()->AnchoredPosition(), saved[i]) << looks[i].name;
    }
}

} // namespace
} // namespace ew::testkit
