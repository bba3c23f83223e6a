// The vitals bars, the defense label, the death fade and the durability bars of the slots.
#include "HudFixture.h"
#include "engine/audio/AudioService.h"
#include "game/frontend/DurabilityBar.h"

#include <gtest/gtest.h>

namespace ew::game::testing {
namespace {

// Checks the heads-up display from the values of the player hub to the widgets: bar widths, the
// defense label, the death fade with its sound, and the durability bar of an inventory slot.
// HandOver ties the display to the current player, so tests that set a value before it check the
// first reading and those that set one after it check the updates. The fade tests count frames of
// 0.02 s, and the fader's opacity and the listener volume always add up to one at the points where
// they are checked.
float Width(const Ref<RectNode>& bar) { return bar->Size().x; }

TEST_F(HudTest, EachBarIsAsWideAsItsValueFromTheFirstHandOverOn) {
    // Set before the hand-over, so the bars have to read the present values then and not wait for
    // the next change. A bar is one unit wide per point: 37.5 health gives a width of 37.5.
    hub->Health.Set(37.5f);
    hub->Thirst.Set(64.f);
    HandOver();
    PlayerVitalsGUI& vitals = *hud.vitals;
    EXPECT_FLOAT_EQ(Width(vitals.m_HealthBar), 37.5f);
    EXPECT_FLOAT_EQ(Width(vitals.m_ThirstBar), 64.f);
    EXPECT_FLOAT_EQ(Width(vitals.m_StaminaBar), 100.f);

    // Holds references, so setting the value through a row changes the hub itself.
    struct Case {
        Value<float>& value;
        const Ref<RectNode>& bar;
        float set;
    };
    const Case cases[] = {{hub->Health, vitals.m_HealthBar, 12.25f}, {hub->Stamina, vitals.m_StaminaBar, 0.f},
                          {hub->Hunger, vitals.m_HungerBar, 99.f}, {hub->Thirst, vitals.m_ThirstBar, 3.5f}};
    for (const Case& c : cases) {
        const float height = c.bar->Size().y;
        c.value.Set(c.set);
        EXPECT_FLOAT_EQ(Width(c.bar), c.set);
        EXPECT_FLOAT_EQ(c.bar->Size().y, height) << "only the width shows the value";
    }
}

TEST_F(HudTest, DefenseReadsAsAWholePercentage) {
    hub->Defense.Set(7);
    HandOver();
    Text& label = *hud.stats->m_DefenseText;
    EXPECT_EQ(label.GetText(), "7%");
    hub->Defense.Set(12);
    EXPECT_EQ(label.GetText(), "12%");
    hub->Defense.Set(0);
    EXPECT_EQ(label.GetText(), "0%");
}

TEST_F(HudTest, AfterARespawnTheDisplayFollowsTheNewPlayerAlone) {
    HandOver();
    PlayerEventHandler& old = *hub;
    // NewPlayer gives the interface the new player but leaves hub on the first one, and the
    // display follows only from the next HandOver on.
    PlayerEventHandler& next = NewPlayer("Player (respawned)");
    next.Health.Set(80.f);
    next.Defense.Set(5);
    HandOver();
    EXPECT_FLOAT_EQ(Width(hud.vitals->m_HealthBar), 80.f);
    EXPECT_EQ(hud.stats->m_DefenseText->GetText(), "5%");

    // The old body lingers until the end of the frame and may still change.
    old.Health.Set(0.f);
    // Would show as 40% if the second hand-over had left the display listening to the old player.
    old.Defense.Set(40);
    EXPECT_FLOAT_EQ(Width(hud.vitals->m_HealthBar), 80.f);
    EXPECT_EQ(hud.stats->m_DefenseText->GetText(), "5%");
}

TEST_F(HudTest, DeathFadesPictureAndSoundOutInAboutThreeSecondsAndRespawnBringsThemBack) {
    HandOver();
    ScreenFader& fader = *hud.fader;
    AudioService& audio = AudioService::Of(device.app);
    EXPECT_FALSE(fader.m_Image->Enabled()) << "nothing covers the view while alive";

    hub->Death.Send();
    // The fade runs at 0.3 per second, so 1.5 s gives 0.45.
    device.Frame(75); // 1.5 s
    EXPECT_TRUE(fader.m_Image->Enabled());
    EXPECT_NEAR(fader.Opacity(), 0.45f, 0.01f);
    EXPECT_NEAR(audio.ListenerVolume(), 1.f - fader.Opacity(), 1e-5f) << "the sound fades with the picture";
    // 169 frames at 0.3 per second would come to 1.014. The fade is full after about 3.33 s and
    // has to stop at exactly one.
    device.Frame(94); // 3.38 s in all
    EXPECT_FLOAT_EQ(fader.Opacity(), 1.f);
    EXPECT_FLOAT_EQ(audio.ListenerVolume(), 0.f);
    EXPECT_FALSE(fader.Fading());

    hub->Respawn.Send();
    // One second of fading back: 1 - 0.3 = 0.7.
    device.Frame(50);
    EXPECT_NEAR(fader.Opacity(), 0.7f, 0.01f);
    // A death in the middle of fading back in turns the fade round at once.
    const float halfway = fader.Opacity();
    hub->Death.Send();
    device.Frame(1);
    EXPECT_GT(fader.Opacity(), halfway);
    hub->Respawn.Send();
    // 3.5 s is enough for a full fade of 1.05, so it surely covers the roughly 0.7 that is left
    // here.
    device.Frame(175);
    EXPECT_FLOAT_EQ(fader.Opacity(), 0.f);
    EXPECT_FLOAT_EQ(audio.ListenerVolume(), 1.f);
    EXPECT_FALSE(fader.m_Image->Enabled()) << "a clear fader is switched off";
}

TEST_F(HudTest, TheFadeBackInGoesOnAcrossTheNewPlayer) {
    HandOver();
    hub->Death.Send();
    device.Frame(170);
    hub->Respawn.Send();
    // Only 0.2 s, so the opacity is still near 0.94 when the new player is handed over.
    device.Frame(10);
    NewPlayer("Player (respawned)");
    HandOver(); // the spawn of the new body, right after the respawn message of the old
    // The remaining 0.94 needs about 3.1 s and gets 3.4 s. A hand-over that halted the fade would
    // leave the view dark and the sound low.
    device.Frame(170);
    EXPECT_FLOAT_EQ(hud.fader->Opacity(), 0.f);
    EXPECT_FLOAT_EQ(AudioService::Of(device.app).ListenerVolume(), 1.f);
}

TEST_F(HudTest, TheDurabilityBarFillsAndColoursWithTheWear) {
    Slot& slot = SlotOf("Inventory", 0);
    DurabilityBar& bar = *slot.m_DurabilityBar;
    auto axe = Put("Inventory", 0, "Axe");
    EXPECT_TRUE(bar.Active);
    EXPECT_TRUE(bar.m_Bar->GetObject().ActiveSelf());
    const Color fresh = bar.m_Bar->GetColor();

    auto durability = axe->GetPropertyValue("Durability");
    // The pair is the current and the full value, so 25 of 100 fills a quarter of the bar, and the
    // colour is taken from the gradient at that same quarter.
    durability->SetValue(IP::Type::Float, IP::Float{25.f, 100.f}, true);
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0.25f);
    const Color worn = bar.m_Bar->GetColor();
    EXPECT_EQ(worn, bar.m_ColorGradient.Evaluate(0.25f));
    EXPECT_GT(worn.r, fresh.r) << "redder as it wears";
    EXPECT_LT(worn.g, fresh.g);

    // The stone takes the axe's slot, and both the bar and its background have to go.
    Put("Inventory", 0, "Stone");
    EXPECT_FALSE(bar.Active);
    EXPECT_FALSE(bar.m_Background->ActiveSelf());
    EXPECT_FALSE(bar.m_Bar->GetObject().ActiveSelf());
}

TEST(DurabilityBar, WithoutABackgroundOnlyTheBarIsShownOrHidden) {
    testkit::TestDevice device;
    SceneObject& slot = device.scene().CreateObject("Slot");
    SceneObject& fill = device.scene().CreateObject("Bar", &slot);
    // m_Background stays unset, so switching the bar must work without one and must not touch the
    // slot's own object.
    auto& bar = slot.AddComponent<DurabilityBar>();
    bar.m_Bar = Ref<Image>(fill.AddComponent<Image>());
    bar.m_ColorGradient.SetKeys({{Color{1.f, 0.f, 0.f, 1.f}, 0.f}, {Color{0.f, 1.f, 0.f, 1.f}, 1.f}}, {});
    bar.SetActive(false);
    EXPECT_FALSE(fill.ActiveSelf());
    EXPECT_TRUE(slot.ActiveSelf());
    bar.SetActive(true);
    bar.SetFillAmount(0.5f);
    EXPECT_TRUE(fill.ActiveSelf());
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0.5f);
    // Halfway between the red key at 0 and the green key at 1 each channel is 0.5. The second key
    // list is empty, and alpha still comes out as 1.
    EXPECT_EQ(bar.m_Bar->GetColor(), (Color{0.5f, 0.5f, 0.f, 1.f}));
}

} // namespace
} // namespace ew::game::testing
