#pragma once
// The menu's settings: the panel with the sensitivity, draw distance and texture quality sliders,
// and the control layout editor it opens, where the game's on-screen buttons are dragged into new
// places, saved, or put back where they were authored.
//
// Object names, for tests and the bot, are the constants below.
#include <functional>

namespace ew {
class SceneObject;
}
namespace ew::game {
class SetButtonsManager;
class SettingsManager;
} // namespace ew::game

namespace ew::content {

inline constexpr const char* kSettingsPanelName = "SettingsUI";
inline constexpr const char* kSensitivitySliderName = "Sensitivity Slider";
inline constexpr const char* kSensitivityValueName = "Sensitivity Value";
inline constexpr const char* kDrawDistanceSliderName = "Draw Distance Slider";
inline constexpr const char* kDrawDistanceValueName = "Draw Distance Value";
inline constexpr const char* kTextureSliderName = "Texture Quality Slider";
inline constexpr const char* kTextureValueName = "Texture Quality Value";
inline constexpr const char* kControlsOpenName = "Controls";
inline constexpr const char* kLayoutEditorName = "SetButtonsUI";
inline constexpr const char* kLayoutAreaName = "Button Area";
inline constexpr const char* kLayoutSaveName = "Save Layout";
inline constexpr const char* kLayoutResetName = "Reset Layout";
inline constexpr const char* kLayoutBackName = "Close Layout";

// Slider ranges, in the sliders' own units.
inline constexpr float kSensitivitySliderMin = 1.f;  // 0.1
inline constexpr float kSensitivitySliderMax = 50.f; // 5.0
inline constexpr float kDrawDistanceMin = 2.f;        // 200
inline constexpr float kDrawDistanceMax = 18.f;       // 1800
inline constexpr float kTextureQualityMin = 0.f;      // 0%
inline constexpr float kTextureQualityMax = 4.f;      // 100%

struct SettingsScreen {
    SceneObject* panel = nullptr;  // inactive until the menu opens it
    SceneObject* editor = nullptr; // inactive until the panel opens it
    game::SettingsManager* settings = nullptr;
    game::SetButtonsManager* layout = nullptr;
};

// Builds the panel and the editor under the menu's canvas. The settings component goes on `host`,
// an object awake from the menu's start, so the stored texture quality applies before the panel is
// first opened. `back` closes the panel.
SettingsScreen BuildSettingsScreen(SceneObject& canvas, SceneObject& host, std::function<void()> back);

} // namespace ew::content
