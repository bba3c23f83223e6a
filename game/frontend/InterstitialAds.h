#pragma once
// The interstitial advertisement of a scene: loads one when the scene starts and shows it at most
// once, when asked while it is ready or as soon as it has loaded if it was asked before.
#include "engine/core/Component.h"

namespace ew::services {
class Advertising;
}

namespace ew::game {

class InterstitialAds : public Component {
public:
    // A show was asked for before an interstitial was ready.
    bool showAd = false;

    void LoadAd();
    void OnIntersitialLoaded();
    void ShowAdvertisement();

    // How many this component has shown (at most one).
    int Shown() const { return m_Shown; }

protected:
    void Start() override;

private:
    // The device's advertising service, or none.
    services::Advertising* Client() const;
    void Show();

    bool m_Initialised = false;
    int m_Shown = 0;
};

} // namespace ew::game
