/*
 * Checks playback through a backend that keeps starts, updates, stops and finishes as records, so
 * sounds are judged as data. A source or the service starts a voice, stepping frames advances it,
 * and the tests read the records, the voices still playing and their computed gain. A frame lasts
 * 0.02 s. A change of position or listener volume is checked on a playing voice only after a
 * Frame() call, which carries it to the backend.
 */
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew {
namespace {

using testkit::TestDevice;
using Kind = AudioRecord::Kind;

struct AudioDevice : TestDevice {
    // The TestDevice base is built first, so app exists when the recording backend is installed in
    // it.
    AudioDevice() : audio(InstallRecordingAudio(app)) {}
    AudioSource& Source(const char* name, const Vector3& at = Vec3::zero) {
        auto& o = scene().CreateObject(name);
        o.GetTransform().SetPosition(at);
        return o.AddComponent<AudioSource>();
    }
    RecordingAudioBackend& audio;
};

TEST(Audio, ClipPlaysForItsLengthAndFinishes) {
    AudioDevice d;
    auto& src = d.Source("Campfire");
    src.SetClip(MakeToneClip("crackle", 0.1f, 440.f));
    EXPECT_NEAR(src.Clip()->Length(), 0.1f, 1e-6f);
    src.SetVolume(0.8f);
    src.Play();
    ASSERT_EQ(d.audio.StartCount("crackle"), 1);
    auto start = d.audio.Starts("crackle")[0];
    EXPECT_FLOAT_EQ(start.params.volume, 0.8f);
    // A 2D sound at full listener volume has a gain equal to its volume.
    EXPECT_FLOAT_EQ(start.params.gain, 0.8f);
    EXPECT_FALSE(start.params.spatial);
    EXPECT_TRUE(src.IsPlaying());

    d.Frame(5); // the frame it started in does not count: 0.08 s played
    EXPECT_TRUE(src.IsPlaying());
    // The sixth frame brings the time played to 5 * 0.02 = 0.1 s, the clip's length.
    d.Frame();
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(d.audio.Records().back().kind, Kind::Finish);
    EXPECT_FALSE(d.audio.IsPlaying("crackle"));
}

TEST(Audio, PitchSpeedsPlaybackAndLoopsRunUntilStopped) {
    AudioDevice d;
    auto& src = d.Source("Engine");
    src.SetClip(MakeClip("hum", 0.2f));
    src.SetPitch(2.f);
    src.Play();
    d.Frame(6);
    EXPECT_FALSE(src.IsPlaying()) << "0.2 s at double pitch is over in 0.1 s";

    src.SetPitch(1.f);
    src.SetLoop(true);
    src.Play();
    // 49 counted frames are 0.98 s, so the 0.2 s clip is in its fifth round.
    d.Frame(50);
    EXPECT_TRUE(src.IsPlaying());
    src.SetLoop(false);
    // Eleven frames are 0.22 s, longer than a whole round, so the clip ends wherever in it the
    // loop was switched off.
    d.Frame(11);
    EXPECT_FALSE(src.IsPlaying()) << "the last round ends once the loop is off";

    src.SetLoop(true);
    src.Play();
    src.Stop();
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_EQ(d.audio.Records().back().kind, Kind::Stop);
}

TEST(Audio, OneShotsLayerOverTheMainClipAndStopEndsAll) {
    AudioDevice d;
    auto& src = d.Source("Player");
    src.SetClip(MakeClip("breathing", 5.f));
    src.SetLoop(true);
    src.SetVolume(0.5f);
    src.Play();
    src.PlayOneShot(MakeClip("hurt", 0.3f), 0.6f);
    src.PlayOneShot(MakeClip("hurt", 0.3f), 1.f);
    ASSERT_EQ(d.audio.StartCount("hurt"), 2);
    // Source volume 0.5 times the one-shot's own scale 0.6.
    EXPECT_FLOAT_EQ(d.audio.Starts("hurt")[0].params.gain, 0.3f);
    EXPECT_FALSE(d.audio.Starts("hurt")[0].params.loop) << "a one-shot never loops";
    EXPECT_TRUE(d.audio.IsPlaying("breathing"));

    // Playing the main clip again restarts it; one-shots stay.
    src.Play();
    EXPECT_EQ(d.audio.StartCount("breathing"), 2);
    // One breathing voice and two hurt voices: the restart replaced the old main voice instead of
    // adding a fourth.
    EXPECT_EQ(d.audio.Playing().size(), 3u);

    src.Stop();
    EXPECT_TRUE(d.audio.Playing().empty());
    EXPECT_FALSE(src.IsPlaying());
}

TEST(Audio, PositionalSoundsFadeWithDistanceFromTheListener) {
    AudioDevice d;
    auto& ears = d.scene().CreateObject("Camera");
    ears.AddComponent<AudioListener>();
    auto& src = d.Source("Left Foot Footstep", {6.f, 0.f, 0.f});
    src.SetSpatial(true);
    src.SetMinDistance(3.f);
    src.SetClip(MakeClip("step", 1.f));
    src.Play();
    // Gain is the minimum distance over the actual distance, here 3 / 6.
    EXPECT_FLOAT_EQ(d.audio.Starts()[0].params.gain, 0.5f) << "twice the minimum distance";

    src.GetTransform().SetPosition({2.f, 0.f, 0.f});
    d.Frame();
    EXPECT_FLOAT_EQ(d.audio.Playing().begin()->second.params.gain, 1.f) << "inside the minimum distance";
    EXPECT_EQ(d.audio.Records().back().kind, Kind::Update);

    src.GetTransform().SetPosition({3000.f, 0.f, 0.f});
    d.Frame();
    // 3000 is past the maximum of 500 that applies when none is set, so the gain stops falling at
    // 3 / 500 = 0.006.
    EXPECT_FLOAT_EQ(d.audio.Playing().begin()->second.params.gain, 3.f / 500.f) << "held at the maximum distance";

    src.SetSpatial(false);
    d.Frame();
    EXPECT_FLOAT_EQ(d.audio.Playing().begin()->second.params.gain, 1.f) << "a 2D sound ignores distance";
}

TEST(Audio, PlayAtPointAndListenerVolume) {
    AudioDevice d;
    auto& ears = d.scene().CreateObject("Camera");
    ears.AddComponent<AudioListener>();
    auto& svc = AudioService::Of(d.app);
    // Voice id 0 means that nothing was started.
    EXPECT_EQ(svc.PlayClipAtPoint(nullptr, Vec3::zero), 0u);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[Audio] - PlayClipAtPoint was called without a clip."));

    VoiceId v = svc.PlayClipAtPoint(MakeClip("door", 0.5f), {0.f, 0.f, 4.f}, 0.9f);
    ASSERT_NE(v, 0u);
    auto start = d.audio.Starts("door")[0];
    EXPECT_TRUE(start.params.spatial);
    EXPECT_EQ(start.params.position, Vector3(0.f, 0.f, 4.f));
    // The minimum distance is 1 here, so at distance 4 the gain is 0.9 * 1 / 4 = 0.225. Half the
    // listener volume below makes it 0.1125.
    EXPECT_FLOAT_EQ(start.params.gain, 0.9f * 0.25f);

    svc.SetListenerVolume(0.5f);
    d.Frame();
    EXPECT_FLOAT_EQ(d.audio.ListenerVolume(), 0.5f);
    EXPECT_FLOAT_EQ(d.audio.Playing().at(v).params.gain, 0.9f * 0.25f * 0.5f);
    svc.SetListenerVolume(3.f);
    EXPECT_FLOAT_EQ(svc.ListenerVolume(), 1.f);
    // A NaN would spread into the gains it multiplies, so the volume has to stay at 1.
    svc.SetListenerVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(svc.ListenerVolume(), 1.f);

    // With the frame above, 26 have run; the first does not count, which leaves 25 * 0.02 = 0.5 s,
    // the clip's length.
    d.Frame(25);
    EXPECT_FALSE(svc.IsPlaying(v));
}

TEST(Audio, InactiveSourcesStayQuietAndDyingSourcesStop) {
    AudioDevice d;
    auto& src = d.Source("Lamp");
    src.Play();
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[AudioSource] - 'Lamp' has no clip to play."));
    src.SetClip(MakeClip("click", 1.f));
    src.SetEnabled(false);
    src.Play();
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "[AudioSource] - 'Lamp' is not active and cannot play."));
    // Without a name, StartCount() covers all clips.
    EXPECT_EQ(d.audio.StartCount(), 0);

    src.SetEnabled(true);
    src.Play();
    src.SetEnabled(false);
    EXPECT_TRUE(d.audio.Playing().empty()) << "disabling stops it";

    auto& loop = d.Source("Ambience");
    loop.SetClip(MakeClip("wind", 3.f));
    loop.SetLoop(true);
    loop.SetPlayOnAwake(true);
    // The object was already active when play-on-awake was set, so it is switched off and on to go
    // through activation again.
    loop.GetObject().SetActive(false);
    loop.GetObject().SetActive(true);
    EXPECT_TRUE(loop.IsPlaying()) << "plays when it becomes active";
    d.app.Destroy(loop.GetObject());
    d.Frame();
    EXPECT_TRUE(d.audio.Playing().empty());
    EXPECT_EQ(AudioService::Of(d.app).VoiceCount(), 0);
}

TEST(Audio, DevicesHearOnlyTheirOwnSounds) {
    AudioDevice a, b;
    auto& src = a.Source("Gun");
    src.PlayOneShot(MakeClip("shot", 0.2f));
    EXPECT_EQ(a.audio.StartCount("shot"), 1);
    EXPECT_EQ(b.audio.StartCount(), 0);
}

} // namespace
} // namespace ew
