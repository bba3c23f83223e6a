/*
 * Carries three numbers between the preferences store, the sliders with their labels, and the
 * renderer. Start fills in absent keys before UpdateValues reads them, because an absent key
 * yields nothing to show or apply. Loading checks each stored number against its slider's range
 * and places the slider silently. The handlers go the other way, from slider to label to store,
 * and save on each call. Of the three settings only texture quality goes on to the renderer from
 * here, both on load and on change.
 */
#include "game/frontend/SettingsManager.h"

#include "engine/base/NumberText.h"
#include "engine/core/Core.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <limits>

namespace ew::game {
namespace {

constexpr float kSensitivitySteps = 10.f; // the slider's units per unit of sensitivity

void ShowSetting(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.Get()) t->SetText(text);
}

// Silent on purpose: a notifying set during a load would run the slider's handler and write the
// value just read back to the store.
void Place(const Ref<Slider>& slider, float value) {
    if (Slider* s = slider.Get()) s->SetValueWithoutNotify(value);
}

// One slider unit is a tenth of sensitivity, so one decimal is enough to tell whole steps apart:
// 13 on the slider reads "1.3".
std::string SensitivityLabel(float sensitivity) { return fmt::format("{:.1f}", sensitivity); }
// The default of 18 reads "1800".
std::string DrawDistanceLabel(int hundreds) { return std::to_string(hundreds * 100); }
// Quality 4 reads "100%", 3 reads "75%" and 0 reads "0%".
std::string TextureQualityLabel(int quality) { return std::to_string(quality * 25) + "%"; }

} // namespace

bool WriteSettingsDefaults(Preferences& prefs) {
    // Each on its own: a stored draw distance survives a missing texture quality.
    bool wrote = false;
    if (!prefs.HasKey(SettingsManager::kDrawDistanceKey)) {
        prefs.SetInt(SettingsManager::kDrawDistanceKey, SettingsManager::kDefaultDrawDistance);
        wrote = true;
    }
    if (!prefs.HasKey(SettingsManager::kTextureQualityKey)) {
        prefs.SetInt(SettingsManager::kTextureQualityKey, SettingsManager::kDefaultTextureQuality);
        wrote = true;
    }
    if (!prefs.HasKey(SettingsManager::kSensitivityKey)) {
        prefs.SetFloat(SettingsManager::kSensitivityKey, SettingsManager::kDefaultSensitivity);
        wrote = true;
    }
    // One save covers up to three writes, and a store that already has all three keys is not saved
    // again.
    if (wrote) prefs.Save();
    return wrote;
}

void SettingsManager::Start() {
    RenderSettings::Of(GetApp()).SetTargetFrameRate(kTargetFrameRate);
    // Has to come before UpdateValues: on a fresh store all three reads would come back empty, and
    // no texture quality would be applied.
    WriteSettingsDefaults(GetApp().Prefs());
    UpdateValues();
}

std::optional<float> SettingsManager::Stored(const char* key, const Ref<Slider>& slider, bool whole, float perUnit) const {
    const Preferences& prefs = GetApp().Prefs();
    if (!prefs.HasKey(key)) return std::nullopt;
    // Either kind of number will do; a text will not.
    std::optional<float> value;
    // The two fallbacks mark a failed read, since neither can be taken for a usable setting: NaN
    // fails the finite test below, and INT_MIN is treated as no number.
    const float asFloat = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    const int asInt = prefs.GetInt(key, INT_MIN);
    if (std::isfinite(asFloat)) value = asFloat;
    else if (asInt != INT_MIN) value = static_cast<float>(asInt);
    const Slider* s = slider.Get();
    // The slider's ends are brought to the setting's own unit: with perUnit 10, a slider from 1 to
    // 30 admits sensitivities from 0.1 to 3. Without a slider the range is that of all finite
    // floats, so a stored texture quality can still be applied.
    const float min = s ? s->MinValue() / perUnit : -std::numeric_limits<float>::max();
    const float max = s ? s->MaxValue() / perUnit : std::numeric_limits<float>::max();
    // The slack of 1e-4 admits a value that rounding has put just past an end. It does not loosen
    // the whole-number test, which is exact.
    if (value && (!whole || std::floor(*value) == *value) && *value >= min - 1e-4f && *value <= max + 1e-4f) return value;
    // A number out of range is logged as a number, anything else as the quoted text, so the log
    // tells the two cases apart.
    const std::string seen = value ? FormatFloat(*value) : "\"" + prefs.GetString(key) + "\"";
    GetLog().Warning("[SettingsManager] - Ignored the stored \"{}\" ({}): not a {} from {} to {}; the setting stays as it is", key,
                     seen, whole ? "whole number" : "number", FormatFloat(min), FormatFloat(max));
    return std::nullopt;
}

void SettingsManager::UpdateValues() {
    if (const auto sensitivity = Stored(kSensitivityKey, sensSlider, false, kSensitivitySteps)) {
        ShowSetting(sensText, SensitivityLabel(*sensitivity));
        // The store keeps the sensitivity itself and the slider ten times that: a stored 1.5 puts
        // the slider at 15.
        Place(sensSlider, *sensitivity * kSensitivitySteps);
    }
    if (const auto distance = Stored(kDrawDistanceKey, ddSlider, true, 1.f)) {
        ShowSetting(ddText, DrawDistanceLabel(static_cast<int>(*distance)));
        Place(ddSlider, *distance);
    }
    if (const auto quality = Stored(kTextureQualityKey, tqSlider, true, 1.f)) {
        ShowSetting(tqText, TextureQualityLabel(static_cast<int>(*quality)));
        Place(tqSlider, *quality);
        // Inside the check, so a refused value leaves the renderer's texture setting alone too.
        ApplyTextureQuality(static_cast<int>(*quality));
    }
}

void SettingsManager::SetSensValue() {
    const Slider* slider = sensSlider.Get();
    if (!slider) return;
    // The inverse of the load: 15 on the slider is stored as 1.5.
    const float sensitivity = slider->Value() / kSensitivitySteps;
    ShowSetting(sensText, SensitivityLabel(sensitivity));
    Preferences& prefs = GetApp().Prefs();
    prefs.SetFloat(kSensitivityKey, sensitivity);
    prefs.Save();
}

void SettingsManager::SetDDValue() {
    const Slider* slider = ddSlider.Get();
    if (!slider) return;
    // Floored before it is shown and stored, so both agree on one whole number: 18.7 is kept as 18
    // and reads "1800".
    const int distance = static_cast<int>(std::floor(slider->Value()));
    ShowSetting(ddText, DrawDistanceLabel(distance));
    Preferences& prefs = GetApp().Prefs();
    prefs.SetInt(kDrawDistanceKey, distance);
    prefs.Save();
}

void SettingsManager::SetTQValue() {
    const Slider* slider = tqSlider.Get();
    if (!slider) return;
    const int quality = static_cast<int>(std::floor(slider->Value()));
    ShowSetting(tqText, TextureQualityLabel(quality));
    Preferences& prefs = GetApp().Prefs();
    prefs.SetInt(kTextureQualityKey, quality);
    prefs.Save();
    ApplyTextureQuality(quality);
}

void SettingsManager::ApplyTextureQuality(int quality) {
    // Quality counts up while skipped levels count down: quality 4 skips none, 3 skips one and 0
    // skips four.
    RenderSettings::Of(GetApp()).SetTextureLevelsSkipped(kBestTextureQuality - quality);
}

} // namespace ew::game
