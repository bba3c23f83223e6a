// The platform game-services sign-in of the menu: each path through availability, silent and
// interactive sign-in noted line by line on the debug label, and the saved game it opens.
#include "MenuFixture.h"

#include "game/frontend/AccountManager.h"

namespace ew::testkit {
namespace {

// Each row gets a new device, so the label and the call list start afresh. The calls are compared
// as an ordered list, which also proves what was not called: a remembered account never tries the
// silent way and opens no saved game.
TEST(MenuAccountTest, EachSignInPathLeavesItsLinesAndOpensTheSavedGameOnlyAfterAFreshSignIn) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(services::FakePlatformSignIn&)> script;
        // The label's whole text. Every entry brings its own leading newline, so the text starts
        // with one.
        const char* lines;
        Calls calls;
    };
    // The scripts capture this by reference, so it has to outlive the table. Its message appears
    // only in the lines of a failed interactive sign-in; the silent failure line gives no reason.
    const services::SignInResult refused{false, "cancelled"};
    const std::vector<Case> cases = {
        {"silent sign-in", [](auto&) {}, "\nConnectionResult: success\nSilentSignIn success",
         {"SignInSilently", "OpenSavedGame MainMenu"}},
        {"silent fails, interactive works", [&](auto& p) { p.silent = refused; },
         "\nConnectionResult: success\nSilentSignIn failed\nSignIn success",
         {"SignInSilently", "SignInInteractively", "OpenSavedGame MainMenu"}},
        {"both fail", [&](auto& p) { p.silent = refused; p.interactive = refused; },
         "\nConnectionResult: success\nSilentSignIn failed\nSignIn failed: cancelled",
         {"SignInSilently", "SignInInteractively"}},
        {"a remembered account signs in interactively", [](auto& p) { p.lastAccount = true; },
         "\nConnectionResult: success\nSignInNoSilent success", {"SignInInteractively"}},
        {"a remembered account that fails", [&](auto& p) { p.lastAccount = true; p.interactive = refused; },
         "\nConnectionResult: success\nSignInNoSilent failed: cancelled", {"SignInInteractively"}},
        {"unavailable, then resolved", [](auto& p) { p.available = false; },
         "\nConnectionResult: failed, try resolve\nConnectionResult: resolved\nSilentSignIn success",
         {"MakeAvailable", "SignInSilently", "OpenSavedGame MainMenu"}},
        {"unavailable for good", [](auto& p) { p.available = false; p.resolves = false; },
         "\nConnectionResult: failed, try resolve\nConnectionResult: failed to resolve", {"MakeAvailable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuDevice phone(nullptr);
        MarkReturningDevice(phone.app());
        // The fake has to be set up before the menu opens, because the sign-in runs within the
        // frames that OpenMenu steps.
        c.script(*phone.fakes.signIn);
        phone.OpenMenu();
        auto* account = phone.app().Scenes().ActiveScene().FindFirstComponent<game::AccountManager>();
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->debugText->GetText(), c.lines);
        EXPECT_EQ(phone.fakes.signIn->calls, c.calls);
        // Checked in every row, including the one that ends at MakeAvailable, so the options may
        // not depend on a sign-in call being reached.
        EXPECT_TRUE(phone.fakes.signIn->lastOptions.requestId && phone.fakes.signIn->lastOptions.requestEmail &&
                    phone.fakes.signIn->lastOptions.requestProfile);
    }
}

TEST(MenuAccountTest, ASavedGameThatDoesNotOpenIsLoggedWithTheLastKnownGoodPolicy) {
    MenuDevice phone(nullptr);
    MarkReturningDevice(phone.app());
    // Silent sign-in succeeds by default, so the menu gets as far as opening the saved game and
    // meets this failure there.
    phone.fakes.signIn->savedGame = services::SavedGameResult{false, "no snapshot", {}};
    phone.OpenMenu();
    EXPECT_EQ(phone.fakes.signIn->lastPolicy, services::SavedGameConflict::LastKnownGood);
    EXPECT_EQ(phone.device.log.Count("Open Snapshots Failed: no snapshot"), 1);
}

} // namespace
} // namespace ew::testkit
