#pragma once
// Interstitial advertisements, as the game asks for them: initialise, load one, ask whether it
// is ready, show it. Callbacks come on the game's main thread, during the call or later.
#include <functional>

namespace ew::services {

class Advertising {
public:
    using Done = std::function<void(bool ok)>;
    virtual ~Advertising() = default;

    virtual void Initialise(Done done) = 0;
    // Loads one interstitial; `done` says whether it loaded.
    virtual void LoadInterstitial(Done done) = 0;
    virtual bool IsInterstitialReady() const = 0;
    // Shows the loaded interstitial and uses it up; false when none is ready.
    virtual bool ShowInterstitial() = 0;
};

// The embedded default: the game's own house interstitial, which needs no network and no
// account. Showing it opens the screen the game hands in (none: nothing is drawn).
class HouseAdvertising final : public Advertising {
public:
    using OpenScreen = std::function<void()>;
    explicit HouseAdvertising(OpenScreen openScreen = {}) : m_OpenScreen(std::move(openScreen)) {}
    void SetScreen(OpenScreen openScreen) { m_OpenScreen = std::move(openScreen); }

    void Initialise(Done done) override;
    void LoadInterstitial(Done done) override;
    bool IsInterstitialReady() const override { return m_Ready; }
    bool ShowInterstitial() override;

private:
    OpenScreen m_OpenScreen;
    bool m_Initialised = false;
    bool m_Ready = false;
};

} // namespace ew::services
