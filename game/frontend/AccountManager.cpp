/*
 * Signs the player in to the platform's game services and reports each step in an on-screen text.
 * Start makes sure the services are available, LogIn picks the silent or the interactive way, and
 * a successful SignIn goes on to open the saved game. The results arrive in callbacks, so each one
 * holds a Ref to this component and gives up if it has been destroyed meanwhile.
 */
#include "game/frontend/AccountManager.h"

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "services/device/DeviceServices.h"

namespace ew::game {

// Null on a device without these services. Each step asks again instead of keeping the pointer.
services::PlatformSignIn* AccountManager::Platform() const {
    auto* device = services::DeviceServices::Of(GetApp());
    return device ? &device->SignIn() : nullptr;
}

// Appends to the text, so the steps stay readable in order.
void AccountManager::Note(const std::string& line) {
    if (Text* text = debugText.Get()) text->SetText(text->GetText() + "\n" + line);
}

void AccountManager::Start() {
    services::PlatformSignIn* platform = Platform();
    if (!platform) {
        GetLog().Info("[AccountManager] - No platform game services on this device");
        return;
    }
    if (platform->IsAvailable()) {
        Note("ConnectionResult: success");
        LogIn();
        return;
    }
    Note("ConnectionResult: failed, try resolve");
    platform->MakeAvailable([self = Ref<AccountManager>(this)](bool ok) {
        if (!self) return;
        if (!ok) {
            self->Note("ConnectionResult: failed to resolve");
            return;
        }
        self->Note("ConnectionResult: resolved");
        self->LogIn();
    });
}

void AccountManager::LogIn() {
    services::PlatformSignIn* platform = Platform();
    if (!platform) return;
    // A known account goes straight to the interactive sign-in; otherwise the silent one is tried
    // first.
    if (platform->HasLastSignedInAccount()) SignInNoSilent();
    else SignIn();
}

void AccountManager::SignIn() {
    services::PlatformSignIn* platform = Platform();
    if (!platform) return;
    platform->SignInSilently(services::SignInOptions{}, [self = Ref<AccountManager>(this)](const services::SignInResult& r) {
        if (!self) return;
        if (r.ok) {
            self->Note("SilentSignIn success");
            self->LoadSavedGame();
            return;
        }
        self->Note("SilentSignIn failed");
        // The silent attempt may fail simply because the player has to choose or confirm an
        // account, so the interactive one follows.
        self->Interactive("SignIn", true);
    });
}

void AccountManager::SignInNoSilent() { Interactive("SignInNoSilent", false); }

// The prefix tells in the notes which route was taken. thenLoad is true only when coming from
// SignIn.
void AccountManager::Interactive(const std::string& prefix, bool thenLoad) {
    services::PlatformSignIn* platform = Platform();
    if (!platform) return;
    platform->SignInInteractively(services::SignInOptions{},
                                  [self = Ref<AccountManager>(this), prefix, thenLoad](const services::SignInResult& r) {
                                      if (!self) return;
                                      if (!r.ok) {
                                          self->Note(prefix + " failed: " + r.error);
                                          return;
                                      }
                                      self->Note(prefix + " success");
                                      if (thenLoad) self->LoadSavedGame();
                                  });
}

void AccountManager::LoadSavedGame() {
    services::PlatformSignIn* platform = Platform();
    if (!platform) return;
    // The saved game is looked up by the name of this scene object, so renaming the object makes
    // it open a different save.
    platform->OpenSavedGame(GetObject().Name(), services::SavedGameConflict::LastKnownGood,
                            [self = Ref<AccountManager>(this)](const services::SavedGameResult& r) {
                                if (self && !r.ok) self->GetLog().Warning("Open Snapshots Failed: {}", r.error);
                            });
}

} // namespace ew::game
