/*
 * Starts the device's advertising service, loads an interstitial once it is running, and shows it
 * when both the ad and a request for it are there. Whichever comes second calls Show:
 * ShowAdvertisement when the ad is ready, or OnIntersitialLoaded when showAd was set earlier.
 */
#include "game/frontend/InterstitialAds.h"

#include "engine/core/Core.h"
#include "services/device/DeviceServices.h"

namespace ew::game {

services::Advertising* InterstitialAds::Client() const {
    auto* device = services::DeviceServices::Of(GetApp());
    return device ? &device->Ads() : nullptr;
}

void InterstitialAds::Start() {
    services::Advertising* client = Client();
    if (!client) {
        GetLog().Info("[InterstitialAds] - No advertising service on this device; no ads in this scene");
        return;
    }
    // Answers may come during the call or on a later frame, when this scene may be gone.
    client->Initialise([self = Ref<InterstitialAds>(this)](bool ok) {
        if (!self) return;
        if (!ok) {
            self->GetLog().Info("[InterstitialAds] - The advertising service did not start; no ads in this scene");
            return;
        }
        // Must be set before LoadAd, which returns at once while it is false.
        self->m_Initialised = true;
        self->LoadAd();
    });
}

void InterstitialAds::LoadAd() {
    services::Advertising* client = Client();
    if (!client || !m_Initialised) return;
    client->LoadInterstitial([self = Ref<InterstitialAds>(this)](bool ok) {
        if (!self) return;
        if (ok) self->OnIntersitialLoaded();
        else self->GetLog().Info("[InterstitialAds] - No interstitial loaded");
    });
}

void InterstitialAds::OnIntersitialLoaded() {
    services::Advertising* client = Client();
    if (showAd && client && client->IsInterstitialReady()) Show();
}

void InterstitialAds::ShowAdvertisement() {
    services::Advertising* client = Client();
    // A show that failed leaves the count at 0, so a later request may try again.
    if (m_Shown > 0) return;
    if (client && client->IsInterstitialReady()) Show();
    else showAd = true;
}

// Both callers have already tested Client() for null, which is why it is used here untested.
void InterstitialAds::Show() {
    showAd = false;
    if (Client()->ShowInterstitial()) ++m_Shown;
}

} // namespace ew::game
