/*
 * Scripted answers for tests. Sign-in and saved-game requests are logged and answered inside the
 * call from public fields the test sets, while an interstitial load, or a dialog without an
 * automatic answer, keeps its callback until the test finishes it. A kept callback is moved out
 * and cleared before it runs, so it may start the next load or dialog.
 */
#include "services/platform/PlatformFakes.h"

namespace ew::services {

void FakeAdvertising::Initialise(Done done) {
    if (done) done(initialiseSucceeds);
}

void FakeAdvertising::LoadInterstitial(Done done) {
    ++m_Loads;
    // An empty callback becomes one that does nothing, because a non-empty m_Loading is what marks
    // a load as under way.
    m_Loading = done ? std::move(done) : Done([](bool) {});
}

bool FakeAdvertising::FinishLoad(bool ok) {
    if (!m_Loading) return false;
    Done done = std::move(m_Loading);
    m_Loading = nullptr;
    m_Ready = ok;
    done(ok);
    return true;
}

bool FakeAdvertising::ShowInterstitial() {
    if (!m_Ready) return false;
    m_Ready = false;
    ++m_Shows;
    return true;
}

void FakePlatformSignIn::MakeAvailable(AvailableDone done) {
    calls.push_back("MakeAvailable");
    if (resolves) available = true;
    if (done) done(resolves);
}

void FakePlatformSignIn::SignInSilently(const SignInOptions& options, SignInDone done) {
    calls.push_back("SignInSilently");
    lastOptions = options;
    if (silent.ok) lastAccount = true;
    if (done) done(silent);
}

void FakePlatformSignIn::SignInInteractively(const SignInOptions& options, SignInDone done) {
    calls.push_back("SignInInteractively");
    lastOptions = options;
    if (interactive.ok) lastAccount = true;
    if (done) done(interactive);
}

void FakePlatformSignIn::OpenSavedGame(const std::string& name, SavedGameConflict policy, SavedGameDone done) {
    calls.push_back("OpenSavedGame " + name);
    lastPolicy = policy;
    if (done) done(savedGame);
}

void FakeNativeDialog::Show(const DialogRequest& request, Answered answered) {
    shown.push_back(request);
    m_Answered = std::move(answered);
    // Comes after the callback is stored, since Answer takes it from m_Answered and returns false
    // when that is empty.
    if (autoAnswer) Answer(*autoAnswer);
}

bool FakeNativeDialog::Answer(DialogButton button) {
    if (!m_Answered) return false;
    Answered answered = std::move(m_Answered);
    m_Answered = nullptr;
    answered(button);
    return true;
}

bool FakeOnScreenKeyboard::Open(const KeyboardRequest& request) {
    if (!supported) return false;
    opened.push_back(request);
    // The edit starts from the text passed in, so submitting without typing reports it unchanged.
    m_Text = request.text;
    m_Status = KeyboardStatus::Visible;
    return true;
}

void FakeOnScreenKeyboard::Type(std::string text) {
    if (m_Status == KeyboardStatus::Visible) m_Text = std::move(text);
}

void FakeOnScreenKeyboard::Submit() {
    if (m_Status == KeyboardStatus::Visible) m_Status = KeyboardStatus::Done;
}

void FakeOnScreenKeyboard::Cancel() {
    if (m_Status == KeyboardStatus::Visible) m_Status = KeyboardStatus::Canceled;
}

} // namespace ew::services
