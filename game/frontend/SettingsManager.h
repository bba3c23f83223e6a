#pragma once
// The settings panel: look sensitivity, draw distance and texture quality on three sliders, kept
// in the preferences store. Texture quality applies at once; the game scene reads the other two
// when it starts. The stored values are outside input: one that is not a number of its slider's
// range is left alone, with a warning, and its slider and label stay as they are.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <optional>

namespace ew {
class Preferences;
class Slider;
class Text;
} // namespace ew

namespace ew::game {

// Writes each setting that is absent with its default (and saves); true when one was written. A
// fresh device would otherwise read a sensitivity of 0 and a look that never turns.
bool WriteSettingsDefaults(Preferences& prefs);

class SettingsManager final : public Component {
public:
    static constexpr const char* kSensitivityKey = "sensitivity";
    static constexpr const char* kDrawDistanceKey = "draw_distance";
    static constexpr const char* kTextureQualityKey = "tex_quality";
    static constexpr float kDefaultSensitivity = 1.f;
    static constexpr int kDefaultDrawDistance = 18;
    static constexpr int kDefaultTextureQuality = 4;
    static constexpr int kBestTextureQuality = 4; // full resolution: no level skipped
    static constexpr int kTargetFrameRate = 60;

    // ---- authored: a slider and its label per setting (the slider ranges too)
    Ref<Slider> sensSlider; // ten times the sensitivity
    Ref<Text> sensText;
    Ref<Slider> ddSlider; // hundreds of units
    Ref<Text> ddText;
    Ref<Slider> tqSlider; // 0 to 4
    Ref<Text> tqText;

    // Reads the three settings into the sliders and labels and applies the texture quality.
    void UpdateValues();
    // The sliders' handlers: each keeps its setting and shows it.
    void SetSensValue();
    void SetDDValue();
    void SetTQValue();

protected:
    void Start() override;

private:
    // The stored value of `key` when it is a number (whole when `whole`) of the slider's range,
    // with the slider's values divided by `perUnit`; none otherwise (a warning unless absent).
    std::optional<float> Stored(const char* key, const Ref<Slider>& slider, bool whole, float perUnit) const;
    void ApplyTextureQuality(int quality);
};

} // namespace ew::game
