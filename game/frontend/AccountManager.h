#pragma once
// Signs the player in to the platform's game services when its object starts, noting each step
// on a debug label, and opens the saved game named after its object.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace ew {
class Text;
}
namespace ew::services {
class PlatformSignIn;
}

namespace ew::game {

class AccountManager : public Component {
public:
    Ref<Text> debugText;

    void LogIn();
    void SignIn();
    void SignInNoSilent();
    void LoadSavedGame();

protected:
    void Start() override;

private:
    services::PlatformSignIn* Platform() const;
    // Appends a line (each starts with a line break).
    void Note(const std::string& line);
    // Interactive sign-in; `prefix` names the step in the notes ("SignInNoSilent" or "SignIn").
    void Interactive(const std::string& prefix, bool thenLoad);
};

} // namespace ew::game
