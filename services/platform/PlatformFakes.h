#pragma once
// Headless fakes of the platform services: they answer as the test scripts them and remember
// what they were asked, so a test can play every path of the menu without a phone.
#include "services/platform/Advertising.h"
#include "services/platform/NativeDialog.h"
#include "services/platform/OnScreenKeyboard.h"
#include "services/platform/PlatformSignIn.h"

#include <vector>

namespace ew::services {

// Initialises as scripted; a load stays under way until the test finishes it.
class FakeAdvertising final : public Advertising {
public:
    bool initialiseSucceeds = true;

    void Initialise(Done done) override;
    void LoadInterstitial(Done done) override;
    bool IsInterstitialReady() const override { return m_Ready; }
    bool ShowInterstitial() override;

    // Ends the load under way; false when none is.
    bool FinishLoad(bool ok);
    bool Loading() const { return static_cast<bool>(m_Loading); }
    int Loads() const { return m_Loads; }
    int Shows() const { return m_Shows; }

private:
    Done m_Loading;
    bool m_Ready = false;
    int m_Loads = 0;
    int m_Shows = 0;
};

// Answers every request at once with the scripted result, and logs the requests in order.
class FakePlatformSignIn final : public PlatformSignIn {
public:
    bool available = true;
    bool resolves = true;      // MakeAvailable's answer; makes the services available
    bool lastAccount = false;  // the platform remembers a signed-in account
    SignInResult silent{true, {}};
    SignInResult interactive{true, {}};
    SavedGameResult savedGame{true, {}, {}};
    std::vector<std::string> calls; // "MakeAvailable", "SignInSilently", ..., "OpenSavedGame NAME"

    bool IsAvailable() const override { return available; }
    void MakeAvailable(AvailableDone done) override;
    bool HasLastSignedInAccount() const override { return lastAccount; }
    void SignInSilently(const SignInOptions& options, SignInDone done) override;
    void SignInInteractively(const SignInOptions& options, SignInDone done) override;
    void OpenSavedGame(const std::string& name, SavedGameConflict policy, SavedGameDone done) override;

    SignInOptions lastOptions;
    SavedGameConflict lastPolicy = SavedGameConflict::MostRecentlySaved;
};

// Keeps every dialog shown; answers at once with `autoAnswer` when set, else when told.
class FakeNativeDialog final : public NativeDialog {
public:
    std::optional<DialogButton> autoAnswer;
    std::vector<DialogRequest> shown;
    int storeReviews = 0;

    void Show(const DialogRequest& request, Answered answered) override;
    void RequestStoreReview() override { ++storeReviews; }
    // Answers the dialog shown last and not yet answered; false when there is none.
    bool Answer(DialogButton button);

private:
    Answered m_Answered;
};

// A keyboard the test types on.
class FakeOnScreenKeyboard final : public OnScreenKeyboard {
public:
    bool supported = true;
    std::vector<KeyboardRequest> opened;

    bool IsSupported() const override { return supported; }
    bool Open(const KeyboardRequest& request) override;
    KeyboardStatus Status() const override { return m_Status; }
    const std::string& Text() const override { return m_Text; }
    void Close() override { m_Status = KeyboardStatus::Closed; }

    // While visible: replaces the text, then ends the edit as done or cancelled.
    void Type(std::string text);
    void Submit();
    void Cancel();

private:
    KeyboardStatus m_Status = KeyboardStatus::Closed;
    std::string m_Text;
};

} // namespace ew::services
