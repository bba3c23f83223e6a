#pragma once
// The terms check at the start of the menu: a one-time reset of the stored data (all but the
// coins), then the terms window until the player has accepted them once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"

#include <string>

namespace ew {
class Preferences;
class SceneObject;
} // namespace ew

namespace ew::game {

inline constexpr const char* kTermsAcceptedKey = "terms_accepted";
inline constexpr const char* kWipeMarkerKey = "wipeddd";
inline constexpr const char* kCoinsKey = "DONATE_COINS";

// The one-time reset: when the marker is absent, everything but the coin balance goes and the
// marker takes `appVersion`, all in one save, so a crash leaves either the old store or the new
// one, never a store without coins. True when it reset.
bool WipeOnce(Preferences& prefs, const std::string& appVersion);

class PrivacyTerms : public Component {
public:
    Ref<SceneObject> mainMenuWindow;
    // The terms window; its root carries a PrivacyTermsWindow.
    ObjectTemplate privacyTermsWindow;
    // Where the window is made (drawn above the menu); none: under this object.
    Ref<SceneObject> windowParent;
    // Written into the reset marker.
    std::string appVersion;

protected:
    void Start() override;
};

} // namespace ew::game
