/*
 * Refuses each request before the call returns: MakeAvailable with a bare false, the others with a
 * failed result carrying kReason. An empty callback is skipped.
 */
#include "services/platform/PlatformSignIn.h"

namespace ew::services {

void NoPlatformSignIn::MakeAvailable(AvailableDone done) {
    if (done) done(false);
}

void NoPlatformSignIn::SignInSilently(const SignInOptions&, SignInDone done) {
    if (done) done({false, kReason});
}

void NoPlatformSignIn::SignInInteractively(const SignInOptions&, SignInDone done) {
    if (done) done({false, kReason});
}

void NoPlatformSignIn::OpenSavedGame(const std::string&, SavedGameConflict, SavedGameDone done) {
    if (done) done({false, kReason, {}});
}

} // namespace ew::services
