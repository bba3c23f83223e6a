#pragma once
// The platform's game services: silent and interactive sign-in, and opening a saved game.
// Callbacks come on the game's main thread, during the call or later.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ew::services {

// What the sign-in asks the platform for; the defaults are the games sign-in defaults.
struct SignInOptions {
    bool requestId = true;
    bool requestEmail = true;
    bool requestProfile = true;
};

struct SignInResult {
    bool ok = false;
    std::string error; // when not ok
};

enum class SavedGameConflict { LastKnownGood, MostRecentlySaved, LongestPlaytime };

struct SavedGameResult {
    bool ok = false;
    std::string error;
    std::vector<std::uint8_t> data;
};

class PlatformSignIn {
public:
    using AvailableDone = std::function<void(bool ok)>;
    using SignInDone = std::function<void(const SignInResult&)>;
    using SavedGameDone = std::function<void(const SavedGameResult&)>;
    virtual ~PlatformSignIn() = default;

    virtual bool IsAvailable() const = 0;
    // Asks the platform to make its game services available (install, update, enable).
    virtual void MakeAvailable(AvailableDone done) = 0;
    virtual bool HasLastSignedInAccount() const = 0;
    virtual void SignInSilently(const SignInOptions& options, SignInDone done) = 0;
    virtual void SignInInteractively(const SignInOptions& options, SignInDone done) = 0;
    virtual void OpenSavedGame(const std::string& name, SavedGameConflict policy, SavedGameDone done) = 0;
};

// The embedded default on a device without such services (the desktop): never available, and
// every request fails with the same reason.
class NoPlatformSignIn final : public PlatformSignIn {
public:
    static constexpr const char* kReason = "This device has no platform game services";

    bool IsAvailable() const override { return false; }
    void MakeAvailable(AvailableDone done) override;
    bool HasLastSignedInAccount() const override { return false; }
    void SignInSilently(const SignInOptions& options, SignInDone done) override;
    void SignInInteractively(const SignInOptions& options, SignInDone done) override;
    void OpenSavedGame(const std::string& name, SavedGameConflict policy, SavedGameDone done) override;
};

} // namespace ew::services
