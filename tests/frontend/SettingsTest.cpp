// The settings panel: defaults on a fresh device, the sliders' labels and what they store, the
// texture quality applied at once, the values kept across a restart, and stored values that are
// not numbers of their slider's range left alone with one warning each.
#include "SettingsFixture.h"

#include "game/frontend/SettingsManager.h"

#include <functional>

namespace ew::testkit {
namespace {

// Drives the settings sliders on a SettingsPhone and compares the views of each setting: the
// label's text, the stored preference and, for texture quality, how many texture levels the
// renderer skips. Anything a test puts in the store has to be there before OpenMenu, because the
// values are read when the menu scene loads. ShownOn gathers the three labels and ExpectShown
// compares them one at a time, so a failure points at the setting that differs.
struct Shown {
    std::string sensitivity, distance, texture;
};

Shown ShownOn(SettingsPhone& phone) {
    return {phone.TextOf(content::kSensitivityValueName), phone.TextOf(content::kDrawDistanceValueName),
            phone.TextOf(content::kTextureValueName)};
}

void ExpectShown(SettingsPhone& phone, const Shown& expected) {
    const Shown seen = ShownOn(phone);
    EXPECT_EQ(seen.sensitivity, expected.sensitivity);
    EXPECT_EQ(seen.distance, expected.distance);
    EXPECT_EQ(seen.texture, expected.texture);
}

TEST(SettingsTest, AFreshDeviceStoresAndShowsTheDefaults) {
    SettingsPhone phone;
    // Has to follow the construction, which calls MarkReturningDevice on a store without the
    // "wipeddd" key, and to precede OpenMenu, which writes the defaults checked below.
    phone.app.Prefs().DeleteAll(); // not even the terms: the one-time reset and the terms come first
    phone.OpenMenu();
    EXPECT_FLOAT_EQ(phone.app.Prefs().GetFloat("sensitivity"), 1.f);
    EXPECT_EQ(phone.app.Prefs().GetInt("draw_distance"), 18);
    EXPECT_EQ(phone.app.Prefs().GetInt("tex_quality"), 4);
    // Labels and sliders use different scales: sensitivity shows a tenth of its slider (10 gives
    // 1.0), draw distance a hundred times its slider (18 gives 1800), and texture quality 25% a
    // step (4 gives 100%).
    ExpectShown(phone, {"1.0", "1800", "100%"});
    EXPECT_FLOAT_EQ(phone.SliderOf(content::kSensitivitySliderName), 10.f);
    EXPECT_FLOAT_EQ(phone.SliderOf(content::kDrawDistanceSliderName), 18.f);
    EXPECT_FLOAT_EQ(phone.SliderOf(content::kTextureSliderName), 4.f);
    EXPECT_EQ(phone.LevelsSkipped(), 0);
    EXPECT_EQ(RenderSettings::Of(phone.app).TargetFrameRate(), game::SettingsManager::kTargetFrameRate);
}

TEST(SettingsTest, EachSliderShowsAndStoresItsSettingAndTextureQualityAppliesAtOnce) {
    SettingsPhone phone;
    phone.OpenMenu();
    ASSERT_TRUE(phone.Press("Settings", "MainUI"));
    phone.Frame();
    phone.Find<Slider>(content::kTextureSliderName)->SetValue(2.f);
    EXPECT_EQ(phone.TextOf(content::kTextureValueName), "50%");
    EXPECT_EQ(phone.app.Prefs().GetInt("tex_quality"), 2);
    // Levels skipped run opposite to quality, 4 minus the slider: 2 skips 2 here, and in the tests
    // below 1 skips 3 and 0 skips 4.
    EXPECT_EQ(phone.LevelsSkipped(), 2) << "before any frame";

    phone.Find<Slider>(content::kSensitivitySliderName)->SetValue(25.f);
    EXPECT_EQ(phone.TextOf(content::kSensitivityValueName), "2.5");
    EXPECT_FLOAT_EQ(phone.app.Prefs().GetFloat("sensitivity"), 2.5f);

    phone.Find<Slider>(content::kDrawDistanceSliderName)->SetValue(6.f);
    EXPECT_EQ(phone.TextOf(content::kDrawDistanceValueName), "600");
    EXPECT_EQ(phone.app.Prefs().GetInt("draw_distance"), 6);
    // The flag is asked of the whole store, so false here means none of the three writes above is
    // still pending.
    EXPECT_FALSE(phone.app.Prefs().HasUnsavedChanges()) << "each change is saved";

    // A finger on the slider's left end: the least texture detail.
    Slider* texture = phone.Find<Slider>(content::kTextureSliderName);
    // One unit inside the left edge keeps the press on the bar while being close enough to its end
    // to give 0.
    const Rect bar = texture->GetObject().GetComponent<RectNode>()->ScreenRect();
    UiDriver(phone.app).Tap(Vector2(bar.xMin() + 1.f, bar.Center().y));
    EXPECT_EQ(phone.TextOf(content::kTextureValueName), "0%");
    EXPECT_EQ(phone.LevelsSkipped(), 4);
}

TEST(SettingsTest, TheSettingsAreKeptAcrossARestart) {
    // Declared before both phones and so destroyed after them, since its destructor removes the
    // directory they store in.
    DataFolder folder("settings-restart");
    {
        // This phone is gone at the end of the scope, before the next one opens the same folder,
        // so the second can only learn the values from what was written there.
        SettingsPhone phone(folder.path);
        phone.OpenMenu();
        phone.Find<Slider>(content::kSensitivitySliderName)->SetValue(32.f);
        phone.Find<Slider>(content::kDrawDistanceSliderName)->SetValue(4.f);
        phone.Find<Slider>(content::kTextureSliderName)->SetValue(1.f);
    }
    SettingsPhone again(folder.path);
    EXPECT_EQ(again.LevelsSkipped(), 0) << "a new run starts at full detail until the menu reads the store";
    again.OpenMenu();
    ExpectShown(again, {"3.2", "400", "25%"});
    EXPECT_FLOAT_EQ(again.SliderOf(content::kSensitivitySliderName), 32.f);
    EXPECT_FLOAT_EQ(again.SliderOf(content::kDrawDistanceSliderName), 4.f);
    EXPECT_FLOAT_EQ(again.SliderOf(content::kTextureSliderName), 1.f);
    EXPECT_EQ(again.LevelsSkipped(), 3);
}

TEST(SettingsTest, AStoredValueThatIsNotANumberOfItsRangeIsLeftAloneWithOneWarning) {
    using Store = std::function<void(Preferences&)>;
    // A bad case expects one warning and the default on the label; any other expects no warning
    // and the stored value on the label.
    struct Case {
        const char* name;
        const char* key;
        Store store;
        bool bad;
        Shown shown;
        int levelsSkipped;
    };
    // Each case seeds a single key, so the other two settings show their defaults. Kind and range
    // both count: a whole 2 is accepted as sensitivity 2.0, 7.5 is refused as a draw distance, and
    // quality 0 is accepted as the low end.
    const Case cases[] = {
        {"sensitivity as a text", "sensitivity", [](Preferences& p) { p.SetString("sensitivity", "fast"); }, true,
         {"1.0", "1800", "100%"}, 0},
        {"sensitivity past its slider", "sensitivity", [](Preferences& p) { p.SetFloat("sensitivity", 99.f); }, true,
         {"1.0", "1800", "100%"}, 0},
        {"sensitivity as a whole number", "sensitivity", [](Preferences& p) { p.SetInt("sensitivity", 2); }, false,
         {"2.0", "1800", "100%"}, 0},
        {"draw distance below its slider", "draw_distance", [](Preferences& p) { p.SetInt("draw_distance", -3); }, true,
         {"1.0", "1800", "100%"}, 0},
        {"draw distance with a fraction", "draw_distance", [](Preferences& p) { p.SetFloat("draw_distance", 7.5f); }, true,
         {"1.0", "1800", "100%"}, 0},
        {"texture quality past 4", "tex_quality", [](Preferences& p) { p.SetInt("tex_quality", 9); }, true,
         {"1.0", "1800", "100%"}, 0},
        {"texture quality as a text", "tex_quality", [](Preferences& p) { p.SetString("tex_quality", "high"); }, true,
         {"1.0", "1800", "100%"}, 0},
        {"texture quality 0", "tex_quality", [](Preferences& p) { p.SetInt("tex_quality", 0); }, false,
         {"1.0", "1800", "0%"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new phone with its store in memory for each case, so no entry or warning carries over
        // from the case before.
        SettingsPhone phone;
        c.store(phone.app.Prefs());
        // The cases store different kinds of value, so the entry is read through all three getters
        // and the comparison need not know which kind was written.
        const std::string before = phone.app.Prefs().GetString(c.key) + "|" + std::to_string(phone.app.Prefs().GetInt(c.key)) +
                                   "|" + std::to_string(phone.app.Prefs().GetFloat(c.key));
        phone.OpenMenu();
        // The text matched runs to the closing quote of the key, so a warning about another
        // setting is not counted.
        EXPECT_EQ(phone.log.Count(std::string("[SettingsManager] - Ignored the stored \"") + c.key + "\""), c.bad ? 1 : 0);
        ExpectShown(phone, c.shown);
        EXPECT_EQ(phone.LevelsSkipped(), c.levelsSkipped);
        const std::string after = phone.app.Prefs().GetString(c.key) + "|" + std::to_string(phone.app.Prefs().GetInt(c.key)) +
                                  "|" + std::to_string(phone.app.Prefs().GetFloat(c.key));
        EXPECT_EQ(after, before) << "the stored entry is kept as it was";
    }
}

TEST(SettingsTest, AStoredDrawDistanceSurvivesAMissingTextureQuality) {
    SettingsPhone phone;
    // Only one of the keys is seeded. If a single missing key made the menu write all the
    // defaults, this 5 would become 18.
    phone.app.Prefs().SetInt("draw_distance", 5);
    phone.OpenMenu();
    EXPECT_EQ(phone.app.Prefs().GetInt("draw_distance"), 5);
    EXPECT_EQ(phone.app.Prefs().GetInt("tex_quality"), 4);
    EXPECT_EQ(phone.TextOf(content::kDrawDistanceValueName), "500");
}

} // namespace
} // namespace ew::testkit
