/*
 * Authors the island's daily cycle and builds the objects that play it. IslandDayNight gives
 * curves and gradients over one day that end on the value they start with, so midnight shows no
 * jump. The two clip makers synthesize the ambience from seeded noise, and Loop closes the seam.
 * BuildDayNight hands the look to the time of day and the ambience controller while their root is
 * inactive, then switches it on.
 */
#include "content/world/DayNight.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/world/AmbienceController.h"
#include "game/world/TimeOfDay.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ew::content {

namespace {

struct Point {
    float t, value;
};

// A smooth curve through the points that never overshoots them: flat at the ends, at turning
// points and on plateaus, so a light that is off at night stays exactly at 0.
Curve SmoothCurve(std::initializer_list<Point> points) {
    std::vector<Point> p(points);
    Curve curve;
    for (size_t i = 0; i < p.size(); ++i) {
        float tangent = 0.f;
        if (i > 0 && i + 1 < p.size()) {
            // Times must strictly increase: two points at the same time would divide by zero here.
            float before = (p[i].value - p[i - 1].value) / (p[i].t - p[i - 1].t);
            float after = (p[i + 1].value - p[i].value) / (p[i + 1].t - p[i].t);
            // The harmonic mean stays near the gentler slope, which prevents overshoot. The sun at
            // 0.29 has slopes 8.75 and about 9.17 and gets about 8.95; at noon they are 1.33 and
            // -1.33, so the tangent stays 0.
            if (before * after > 0.f) tangent = 2.f * before * after / (before + after);
        }
        curve.AddKey(Keyframe{p[i].t, p[i].value, tangent, tangent});
    }
    return curve;
}

Gradient Colours(std::vector<GradientColorKey> keys) { return Gradient(std::move(keys), {{1.f, 0.f}}); }

constexpr Color kNightFog{0.05f, 0.07f, 0.12f};
constexpr Color kTwilightFog{0.10f, 0.11f, 0.18f};
constexpr Color kDawnFog{0.95f, 0.62f, 0.42f};
constexpr Color kDuskFog{0.95f, 0.58f, 0.40f};
constexpr Color kDayFog{0.70f, 0.80f, 0.90f};
constexpr Color kNightAmbient{0.07f, 0.08f, 0.14f};
constexpr Color kTwilightAmbient{0.12f, 0.11f, 0.16f};
constexpr Color kDawnAmbient{0.45f, 0.38f, 0.34f};
constexpr Color kDuskAmbient{0.45f, 0.36f, 0.32f};
constexpr Color kDayAmbient{0.42f, 0.46f, 0.54f};
constexpr Color kLowSun{1.f, 0.50f, 0.28f};
constexpr Color kHighSun{1.f, 0.97f, 0.90f};
constexpr Color kMoonlight{0.60f, 0.70f, 1.f};

constexpr int kSampleRate = 22050;
constexpr float kLoopSeconds = 6.f;

// A small seeded generator, so every device makes the same sounds.
class Noise {
public:
    // A zero state would stay zero through every shift and XOR, so seed 0 becomes 1.
    explicit Noise(std::uint32_t seed) : m_State(seed ? seed : 1u) {}
    float Next() { // -1..1
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // The state is never 0, and 2147483648 is half its range: a state of 1 gives about -1,
        // 2147483648 gives 0 and the largest gives 1.
        return static_cast<float>(m_State) / 2147483648.f - 1.f;
    }

private:
    std::uint32_t m_State;
};

// Makes `length` samples with `make` (given the sample index) plus a tail that is cross-faded
// into the start, so the loop has no click where it wraps.
template <typename Make>
std::vector<float> Loop(int length, Make make) {
    // A quarter of a second, 5512 samples; length must be at least this, because the fade rewrites
    // that many samples at the start.
    const int fade = kSampleRate / 4;
    std::vector<float> extended(static_cast<size_t>(length + fade));
    // Indices run upward, once each, since the makers carry filter and noise state from one sample
    // to the next.
    for (int i = 0; i < length + fade; ++i) extended[static_cast<size_t>(i)] = make(i);
    std::vector<float> loop(extended.begin(), extended.begin() + length);
    for (int i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade);
        // Sample 0 becomes extended[length], the natural successor of the loop's last sample; by
        // the end of the fade the weight has moved almost fully back to the original start.
        loop[static_cast<size_t>(i)] = loop[static_cast<size_t>(i)] * w + extended[static_cast<size_t>(length + i)] * (1.f - w);
    }
    return loop;
}

} // namespace

DayNightLook IslandDayNight() {
    DayNightLook look;
    // Each light shines only while it stands above the horizon: the sun from six to six.
    look.sunIntensity = SmoothCurve({{0.f, 0.f}, {0.25f, 0.f}, {0.29f, 0.35f}, {0.35f, 0.9f}, {0.5f, 1.1f},
                                     {0.65f, 0.9f}, {0.71f, 0.35f}, {0.75f, 0.f}, {1.f, 0.f}});
    // The moon reaches 0 at 0.25, exactly where the sun starts to rise, and returns from 0.75, so
    // the two never shine together.
    look.moonIntensity = SmoothCurve({{0.f, 0.4f}, {0.2f, 0.32f}, {0.25f, 0.f}, {0.75f, 0.f}, {0.8f, 0.32f}, {1.f, 0.4f}});
    look.fogDensity = SmoothCurve({{0.f, 0.0028f}, {0.25f, 0.0035f}, {0.35f, 0.0018f}, {0.65f, 0.0018f},
                                   {0.75f, 0.0026f}, {1.f, 0.0028f}});
    look.skyboxBlend = SmoothCurve({{0.f, 1.f}, {0.21f, 1.f}, {0.31f, 0.f}, {0.69f, 0.f}, {0.79f, 1.f}, {1.f, 1.f}});
    look.fogColor = Colours({{kNightFog, 0.f}, {kTwilightFog, 0.22f}, {kDawnFog, 0.27f}, {kDayFog, 0.35f},
                             {kDayFog, 0.65f}, {kDuskFog, 0.73f}, {kTwilightFog, 0.78f}, {kNightFog, 1.f}});
    look.ambientColor = Colours({{kNightAmbient, 0.f}, {kTwilightAmbient, 0.24f}, {kDawnAmbient, 0.30f},
                                 {kDayAmbient, 0.40f}, {kDayAmbient, 0.60f}, {kDuskAmbient, 0.70f},
                                 {kTwilightAmbient, 0.76f}, {kNightAmbient, 1.f}});
    // No keys are needed at night, because the sun's intensity is 0 before 0.25 and after 0.75.
    look.sunColor = Colours({{kLowSun, 0.25f}, {kHighSun, 0.35f}, {kHighSun, 0.65f}, {kLowSun, 0.75f}});
    look.moonColor = Colours({{kMoonlight, 0.f}});
    look.dayVolume = SmoothCurve({{0.f, 0.f}, {0.22f, 0.f}, {0.32f, 1.f}, {0.68f, 1.f}, {0.78f, 0.f}, {1.f, 0.f}});
    // Night fades out over 0.22 to 0.30 while day fades in over 0.22 to 0.32, so dawn mixes both
    // loops; dusk mirrors this.
    look.nightVolume = SmoothCurve({{0.f, 1.f}, {0.22f, 1.f}, {0.30f, 0.f}, {0.70f, 0.f}, {0.78f, 1.f}, {1.f, 1.f}});
    return look;
}

AudioClipPtr MakeDayAmbienceClip() {
    const int length = static_cast<int>(kLoopSeconds * kSampleRate);
    Noise noise(0xDA7u);
    float low = 0.f;
    // Birds: short rising chirps at fixed places in the loop.
    const float chirpStarts[] = {0.6f, 0.75f, 2.3f, 3.9f, 4.05f, 4.2f};
    auto sample = [&](int i) {
        float s = static_cast<float>(i) / kSampleRate;
        low += 0.02f * (noise.Next() - low); // a soft wind: heavily smoothed noise
        // One full sine per loop, swinging between 0.2 and 1, so the wind's strength matches at
        // both ends.
        float gust = 0.6f + 0.4f * std::sin(2.f * kPi * s / kLoopSeconds);
        float value = low * 2.5f * gust;
        // Loop asks for samples past six seconds; wrapping the time makes the tail repeat the
        // start, which lies before the first chirp at 0.6 s.
        float loopTime = std::fmod(s, kLoopSeconds);
        for (float start : chirpStarts) {
            float into = loopTime - start;
            if (into < 0.f || into > 0.09f) continue;
            float envelope = std::sin(kPi * into / 0.09f);
            // The pitch heard climbs twice as fast as this value, because the phase multiplies it
            // by time again: from 2600 Hz to about 4220 Hz.
            float frequency = 2600.f + 9000.f * into; // rises as it sings
            value += 0.12f * envelope * std::sin(2.f * kPi * frequency * into);
        }
        return value;
    };
    return std::make_shared<AudioClip>("Ambience/Day", Loop(length, sample), kSampleRate);
}

AudioClipPtr MakeNightAmbienceClip() {
    const int length = static_cast<int>(kLoopSeconds * kSampleRate);
    Noise noise(0x419u);
    float low = 0.f;
    auto sample = [&](int i) {
        float s = static_cast<float>(i) / kSampleRate;
        low += 0.01f * (noise.Next() - low);
        float value = low * 1.5f;
        // A cricket: a chirp of three pulses every 0.75 s.
        float inChirp = std::fmod(s, 0.75f);
        if (inChirp < 0.1f) {
            float pulse = std::fmod(inChirp, 1.f / 30.f) * 30.f; // 0..1 within one pulse
            // Sound fills the first 60% of each 1/30 s pulse, 20 ms, and the remaining 13 ms are
            // silent, which separates the three pulses.
            float envelope = pulse < 0.6f ? std::sin(kPi * pulse / 0.6f) : 0.f;
            // Eight chirp periods fill the six seconds and 4400 Hz completes whole cycles in them,
            // so the tail lines up with the start.
            value += 0.08f * envelope * std::sin(2.f * kPi * 4400.f * s);
        }
        return value;
    };
    return std::make_shared<AudioClip>("Ambience/Night", Loop(length, sample), kSampleRate);
}

SceneObject& BuildDayNight(Scene& scene) {
    // Built asleep, so the time of day wakes up with its lights and curves already in place.
    SceneObject& root = scene.CreateObject("Day Night");
    root.SetActive(false);

    Light& sun = scene.CreateObject("Sun", &root).AddComponent<Light>(LightType::Directional);
    Light& moon = scene.CreateObject("Moon", &root).AddComponent<Light>(LightType::Directional);

    RenderSettings& settings = RenderSettings::Of(scene.GetApp());
    settings.SetFog(true);
    auto sky = std::make_shared<Material>("Skybox/DayNight");
    sky->SetFloat("_Blend", 0.f);
    settings.SetSkybox(sky);

    DayNightLook look = IslandDayNight();
    auto& time = root.AddComponent<game::TimeOfDay>();
    time.m_Sun = Ref<Light>(&sun);
    time.m_Moon = Ref<Light>(&moon);
    time.m_FogIntensity = look.fogDensity;
    time.m_SunIntensity = look.sunIntensity;
    time.m_MoonIntensity = look.moonIntensity;
    time.m_SkyboxBlend = look.skyboxBlend;
    time.m_FogColor = look.fogColor;
    time.m_AmbientLightColor = look.ambientColor;
    time.m_SunColor = look.sunColor;
    time.m_MoonColor = look.moonColor;
    // The same shared material the render settings hold, so a blend set through it shows in the
    // sky.
    time.m_Skybox = sky;

    SceneObject& ambience = scene.CreateObject("Ambience", &root);
    auto loopSource = [&](const char* name, AudioClipPtr clip) {
        auto& source = scene.CreateObject(name, &ambience).AddComponent<AudioSource>();
        source.SetClip(std::move(clip));
        source.SetLoop(true);
        source.SetSpatial(false);
        source.SetVolume(0.f);
        source.SetPlayOnAwake(true);
        return Ref<AudioSource>(&source);
    };
    auto& controller = ambience.AddComponent<game::AmbienceController>();
    controller.m_DaySource = loopSource("Day Ambience", MakeDayAmbienceClip());
    controller.m_NightSource = loopSource("Night Ambience", MakeNightAmbienceClip());
    controller.m_DayVolCurve = look.dayVolume;
    controller.m_NightVolCurve = look.nightVolume;

    root.SetActive(true);
    return root;
}

} // namespace ew::content
