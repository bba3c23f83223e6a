// What the vitals sound like: cries when hurt (not more than one a second), the crunch of a
// landing that hurts, heavy breathing when out of breath, and the death cry, with the player's own
// voice from the template.
#include "content/player/PlayerVoice.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/MathUtil.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameStatics.h"
#include "game/player/EntityDeathHandler.h"
#include "game/player/HitBox.h"
#include "game/player/PlayerDeathHandler.h"
#include "player/VitalsFixture.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ew;
using namespace ew::testkit;

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Starts of the clips whose names begin with prefix, in order.
std::vector<AudioRecord> StartsOf(const RecordingAudioBackend& audio, const std::string& prefix) {
    std::vector<AudioRecord> out;
    for (const AudioRecord& start : audio.Starts())
        if (StartsWith(start.clip, prefix)) out.push_back(start);
    return out;
}

// A player or creature that speaks with the player's voice on its own source.
template <typename Scene>
struct Voiced : Scene {
    AudioSource& source;
    content::PlayerVoice voice;
    Voiced() : source(this->object.template AddComponent<AudioSource>()), voice(content::MakePlayerVoice(this->app)) {
        this->vitals.m_AudioSource = Ref<AudioSource>(source);
        this->vitals.m_HurtAudio = voice.hurt;
        this->vitals.m_FallDamageAudio = voice.fallDamage;
    }
    void FrameUntil(double time) {
        while (this->app.Time().Time() < time) this->Frame();
    }
};

TEST(VitalsSound, AHurtCriesOutAtMostOnceASecond) {
    struct Hit {
        double at;
        float delta;
        bool cries;
    };
    const Hit hits[] = {
        {0.1, -5.f, true},   // the first hurt always
        {0.5, -5.f, false},  // too soon
        {1.05, -5.f, false}, // still within the second after the cry
        {1.2, -5.f, true},
        {1.3, 5.f, false},   // healing is no hurt, and the clock goes on
        {2.3, -5.f, true},
        {2.4, -80.f, false}, // however hard
        {4.0, -1.f, true},
    };
    Voiced<AnimalScene> s;
    s.vitals.m_HealthRegeneration.m_Enabled = false;
    std::vector<double> expected;
    for (const Hit& hit : hits) {
        s.FrameUntil(hit.at);
        ASSERT_TRUE(s.Hurt(hit.delta)) << hit.at;
        if (hit.cries) expected.push_back(s.app.Time().Time());
    }
    const std::vector<AudioRecord> cries = StartsOf(s.audio, "Player/Hurt");
    std::vector<double> heard;
    for (const AudioRecord& cry : cries) heard.push_back(cry.time);
    ASSERT_EQ(heard.size(), expected.size());
    // Heard in the frame after the hit at the latest.
    for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(heard[i], expected[i], 1.5 * TestDevice::kFrame) << i;
    for (std::size_t i = 1; i < cries.size(); ++i) EXPECT_NE(cries[i].clip, cries[i - 1].clip) << "never the same cry twice";
}

TEST(VitalsSound, OnlyALandingThatHurtsCrunches) {
    struct Case {
        float landSpeed;
        bool crunches;
    };
    for (const Case c : {Case{2.f, false}, Case{3.99f, false}, Case{4.f, true}, Case{9.f, true}, Case{30.f, true}}) {
        SCOPED_TRACE(c.landSpeed);
        Voiced<PlayerScene> s;
        s.hub.Land.Send(c.landSpeed);
        s.Frame();
        EXPECT_EQ(StartsOf(s.audio, "Player/Fall Damage").size(), c.crunches ? 1u : 0u);
        EXPECT_EQ(s.Health() < 100.f, c.crunches);
        // A hurting landing cries out too; a soft one is silent altogether.
        EXPECT_EQ(StartsOf(s.audio, "Player/Hurt").size(), c.crunches ? 1u : 0u);
        if (!c.crunches) {
            EXPECT_EQ(s.audio.StartCount(), 0);
        }
    }
}

TEST(VitalsSound, OutOfBreathThePlayerGaspsInItsOwnHeadOnceEveryElevenSeconds) {
    Voiced<PlayerScene> s;
    s.vitals.m_BreathingHeavyAudio = s.voice.breathingHeavy;
    SceneObject& controller = s.scene().CreateObject("Game Sounds");
    controller.AddComponent<AudioSource>();
    game::GameStatics::Of(s.app).Audio = Ref<game::AudioUtils>(controller.AddComponent<game::AudioUtils>());

    // 100 stamina at 30 a second: empty after 3.33 s of running.
    ASSERT_TRUE(s.hub.Run.TryStart());
    s.FrameUntil(3.3);
    EXPECT_TRUE(StartsOf(s.audio, "Player/Breathing Heavy").empty()) << "still some breath";
    s.FrameUntil(20.0);
    std::vector<AudioRecord> gasps = StartsOf(s.audio, "Player/Breathing Heavy");
    ASSERT_EQ(gasps.size(), 2u) << "at 3.34 s and 11 s later";
    EXPECT_NEAR(gasps[0].time, 3.34, 0.03);
    EXPECT_NEAR(gasps[1].time - gasps[0].time, 11.0, 0.03);
    EXPECT_NE(gasps[0].clip, gasps[1].clip);
    EXPECT_FALSE(gasps[0].params.spatial) << "on the game's non-positional source";

    // Stopped, still empty while the stamina waits to come back: not again so soon.
    s.hub.Run.ForceStop();
    s.FrameUntil(30.0);
    EXPECT_GT(s.hub.Stamina.Get(), 0.f);
    EXPECT_EQ(StartsOf(s.audio, "Player/Breathing Heavy").size(), 2u);

    // Emptied while the stamina is not held back (a jump): no gasp. Trying to run on empty holds it.
    s.hub.Stamina.Set(0.f);
    s.FrameUntil(45.0);
    EXPECT_EQ(StartsOf(s.audio, "Player/Breathing Heavy").size(), 2u);
    s.hub.Stamina.Set(0.f);
    EXPECT_FALSE(s.hub.Run.TryStart());
    s.Frame();
    EXPECT_EQ(StartsOf(s.audio, "Player/Breathing Heavy").size(), 3u);
}

TEST(VitalsSound, ACreatureCriesOutOnceWhenItDies) {
    Voiced<AnimalScene> s;
    auto& death = s.object.AddComponent<game::EntityDeathHandler>();
    death.m_AudioSource = Ref<AudioSource>(s.source);
    death.m_DeathAudio = s.voice.death;
    s.Frame();
    ASSERT_TRUE(s.Hurt(-500.f));
    EXPECT_FALSE(s.Hurt(-5.f)) << "the dead are not hurt";
    s.Frame();
    EXPECT_EQ(StartsOf(s.audio, "Player/Death").size(), 1u);
}

// Two devices playing the game: what each hears of the first device's player.
TEST(VitalsSound, EveryDeviceHearsAPlayerCryOutAndDieButOnlyItsOwnerHearsItsFallAndItsBreath) {
    slice::SliceRoom s(2);
    std::vector<RecordingAudioBackend*> heard;
    for (std::size_t i = 0; i < 2; ++i) heard.push_back(&InstallRecordingAudio(s.Device(i)));
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(1, 0) != nullptr; }));
    s.room.StepSeconds(3.f); // down from the spawn points
    game::PlayerManager& owner = *s.Local(0);
    game::PlayerManager& copy = *s.CopyOf(1, 0);
    game::PlayerEventHandler& hub = *owner.Player();
    ASSERT_FLOAT_EQ(hub.Health.Get(), 100.f);
    for (RecordingAudioBackend* audio : heard) audio->Clear();
    const auto count = [&](std::size_t device, const char* prefix) { return StartsOf(*heard[device], prefix).size(); };

    // A fall that hurts: the owner lands, the other device only learns the new health.
    hub.Land.Send(owner.playerVitals->m_MinFallSpeed * 1.2f);
    s.room.StepSeconds(0.2f);
    EXPECT_EQ(count(0, "Player/Fall Damage"), 1u);
    EXPECT_EQ(count(1, "Player/Fall Damage"), 0u);
    EXPECT_EQ(count(0, "Player/Hurt"), 1u);
    EXPECT_EQ(count(1, "Player/Hurt"), 1u) << "the copy cries out as its health drops";

    // Out of breath: only in the owner's own head.
    hub.Stamina.Set(0.f);
    EXPECT_FALSE(hub.Run.TryStart());
    s.room.StepSeconds(0.2f);
    EXPECT_EQ(count(0, "Player/Breathing Heavy"), 1u);
    EXPECT_EQ(count(1, "Player/Breathing Heavy"), 0u);

    // The second device strikes the copy a second later, then kills it.
    s.room.StepSeconds(1.f);
    copy.GetComponentInChildren<game::HitBox>()->ReceiveDamage(game::HealthEventData(-10.f));
    s.room.StepSeconds(0.2f);
    EXPECT_EQ(count(0, "Player/Hurt"), 2u);
    EXPECT_EQ(count(1, "Player/Hurt"), 2u);
    copy.GetComponentInChildren<game::HitBox>()->ReceiveDamage(game::HealthEventData(-500.f));
    s.room.StepSeconds(0.2f);
    ASSERT_FLOAT_EQ(hub.Health.Get(), 0.f);
    ASSERT_TRUE(copy.playerDeathHandler->IsDead());
    EXPECT_EQ(count(0, "Player/Death"), 1u);
    EXPECT_EQ(count(1, "Player/Death"), 1u);
    // The copy's cries come from where the copy stands.
    const AudioRecord cry = StartsOf(*heard[1], "Player/Death")[0];
    EXPECT_TRUE(cry.params.spatial);
    EXPECT_NEAR(Distance(cry.params.position, copy.GetTransform().Position()), 0.f, 0.01f);
}

} // namespace
