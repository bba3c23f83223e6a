#pragma once
// The local player's heads-up display on the map's interface: the vitals bars and the defense
// label at the bottom left, the crosshair with its prompts at the centre and the black death fade
// over the view. Objects: "HUD", "Vitals", "Health Bar", "Stamina Bar", "Hunger Bar", "Thirst Bar",
// "Defense", "Crosshair", "Open Message", "Grab Message", "Screen Fader". Also the durability bar
// every item slot carries.
namespace ew {
class SceneObject;
}
namespace ew::game {
class CrosshairManager;
class DurabilityBar;
class PlayerStatsGUI;
class PlayerVitalsGUI;
class ScreenFader;
} // namespace ew::game

namespace ew::content {

inline constexpr const char* kHudName = "HUD";
inline constexpr const char* kScreenFaderName = "Screen Fader";
inline constexpr const char* kCrosshairName = "Crosshair";
inline constexpr const char* kOpenMessageName = "Open Message";
inline constexpr const char* kGrabMessageName = "Grab Message";

struct HudScreen {
    SceneObject* root = nullptr;
    game::PlayerVitalsGUI* vitals = nullptr;
    game::PlayerStatsGUI* stats = nullptr;
    game::CrosshairManager* crosshair = nullptr;
    game::ScreenFader* fader = nullptr;
};

// Builds the display under parent (a node stretched over an interface canvas of 1280 x 720). The
// fader is its own child of parent, so that the caller can put it under everything else.
HudScreen BuildHudScreen(SceneObject& parent);

// The durability strip along the bottom of an item slot, hidden until the slot shows an item
// that wears out.
game::DurabilityBar& BuildDurabilityBar(SceneObject& slot);

} // namespace ew::content
