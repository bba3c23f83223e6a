/*
 * Holds the main menu back until the terms are accepted. Start first lets WipeOnce reset the
 * stored data, then either shows the menu or hides it and opens the terms window, handing it the
 * menu to switch back on.
 */
#include "game/frontend/PrivacyTerms.h"

#include "engine/core/Core.h"
#include "game/frontend/PrivacyTermsWindow.h"

namespace ew::game {

bool WipeOnce(Preferences& prefs, const std::string& appVersion) {
    // Only the marker's presence counts, not the version in it, so a later appVersion does not
    // reset again.
    if (prefs.HasKey(kWipeMarkerKey)) return false;
    // Read before DeleteAll takes it; a missing balance is written back as 0.
    const int coins = prefs.GetInt(kCoinsKey, 0);
    prefs.DeleteAll();
    prefs.SetInt(kCoinsKey, coins);
    prefs.SetString(kWipeMarkerKey, appVersion);
    prefs.Save();
    return true;
}

void PrivacyTerms::Start() {
    Preferences& prefs = GetApp().Prefs();
    // Must come before the key check: the reset deletes the acceptance too, so the terms are then
    // asked again.
    if (WipeOnce(prefs, appVersion)) GetLog().Info("[PrivacyTerms] - Stored data reset once for version {}", appVersion);
    SceneObject* menu = mainMenuWindow.Get();
    if (prefs.HasKey(kTermsAcceptedKey)) {
        if (menu) menu->SetActive(true);
        return;
    }
    if (menu) menu->SetActive(false);
    SceneObject* window = privacyTermsWindow.build
                              ? GetApp().Instantiate(privacyTermsWindow, Vector3(0.f), Quaternion(),
                                                     windowParent ? &windowParent->GetTransform() : &GetTransform())
                              : nullptr;
    auto* terms = window ? window->GetComponent<PrivacyTermsWindow>() : nullptr;
    if (!terms) {
        GetLog().Error("[PrivacyTerms] - No terms window to show; the terms cannot be accepted");
        return;
    }
    if (menu) terms->Init(*menu);
}

} // namespace ew::game
