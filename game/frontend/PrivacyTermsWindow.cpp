/*
 * Handles the terms window's choices. Accepting shows the menu, stores the key PrivacyTerms::Start
 * looks for and removes the window; declining stores nothing before it quits, so the next start
 * asks again.
 */
#include "game/frontend/PrivacyTermsWindow.h"

#include "engine/core/Core.h"
#include "game/frontend/PrivacyTerms.h"
#include "services/device/DeviceServices.h"

namespace ew::game {

void PrivacyTermsWindow::OpenURL(const std::string& url) {
    if (auto* device = services::DeviceServices::Of(GetApp())) device->OpenUrl(url);
    else GetLog().Info("[PrivacyTermsWindow] - No browser on this device to open {}", url);
}

void PrivacyTermsWindow::AcceptTerms() {
    if (SceneObject* menu = mainMenuWindow.Get()) menu->SetActive(true);
    GetApp().Prefs().SetInt(kTermsAcceptedKey, 1);
    GetApp().Prefs().Save();
    GetApp().Destroy(GetObject());
}

void PrivacyTermsWindow::Exit() {
    GetLog().Info("[PrivacyTermsWindow] - Terms declined: quitting");
    GetApp().Quit();
}

} // namespace ew::game
