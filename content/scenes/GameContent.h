#pragma once
// Everything the game registers on a device before it plays: the menu and map scenes, the object
// templates, the remote procedure table and the physics layers it names.
#include <memory>

namespace ew {
class App;
}

namespace ew::game {
class ItemDatabase;
}

namespace ew::content {

inline constexpr int kMenuSceneIndex = 0;
inline constexpr int kMapSceneIndex = 1;
inline constexpr const char* kMenuSceneName = "Menu";
inline constexpr const char* kMapSceneName = "Island";
inline constexpr int kOfflineSceneIndex = 2;
inline constexpr const char* kOfflineSceneName = "Offline";
// State stream updates per second. A player's update is about 67 bytes, so each other player costs
// a receiver some 540 bytes a second; remote copies ease toward the last update at 9 per second,
// which hides the gap between two updates.
inline constexpr int kStreamSendRate = 8;

// Registers scenes 0, 1 and 2, the player template, the procedure table and the stream send rate (on
// the device's network service, when it has one) and the "Player" layer. Safe to call again.
void RegisterGameContent(App& app);

// The device's item database, loaded once per device; none (logged) if the built-in data is broken.
std::shared_ptr<const game::ItemDatabase> GameItemDatabase(App& app);

} // namespace ew::content
