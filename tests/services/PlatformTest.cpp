// The embedded platform defaults, where they hold logic of their own.
#include "services/platform/PlatformServices.h"

#include <gtest/gtest.h>

namespace ew::services {
namespace {

// There is no polling here: the callbacks run inside the calls, so results are checked right after
// them.
TEST(HouseAdvertisingTest, ShowsEachLoadedInterstitialOnce) {
    int screens = 0;
    HouseAdvertising ads([&] { ++screens; });
    std::vector<bool> loads;
    // A load before Initialise still gets its callback, with false. That is the first entry of the
    // list compared below; the load after Initialise adds true.
    ads.LoadInterstitial([&](bool ok) { loads.push_back(ok); });
    EXPECT_FALSE(ads.IsInterstitialReady()) << "nothing loads before initialising";
    EXPECT_FALSE(ads.ShowInterstitial());

    bool initialised = false;
    ads.Initialise([&](bool ok) { initialised = ok; });
    ads.LoadInterstitial([&](bool ok) { loads.push_back(ok); });
    EXPECT_EQ(loads, (std::vector<bool>{false, true}));
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.ShowInterstitial());
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.ShowInterstitial()) << "a shown interstitial is used up";
    // Three calls to ShowInterstitial, but only the one with a loaded interstitial ran the screen
    // callback.
    EXPECT_EQ(screens, 1);
}

TEST(InGameDialogTest, OneDialogAtATimeEachAnsweredOnce) {
    Log log("dialog");
    log.SetConsole(false);
    LogCapture captured(log);
    InGameDialog dialog(log);
    std::vector<std::string> answers;
    // Builds a callback that notes the dialog's name with + for the positive button and -
    // otherwise. The name is copied because the callback outlives this call, while the list is
    // shared by reference.
    const auto record = [&](std::string name) {
        return [&answers, name](DialogButton b) {
            answers.push_back(name + (b == DialogButton::Positive ? "+" : "-"));
        };
    };
    const DialogRequest exit{"Confirm Exit", "Do you want to quit the game?", "Yes", "No"};
    dialog.Show(exit, record("first"));
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(*dialog.Open(), exit);
    // Showing over an open dialog answers the older one as if its negative button had been
    // pressed, so its caller is not left waiting.
    dialog.Show({"Other", "text", "Ok", "Cancel"}, record("second"));
    EXPECT_EQ(answers, (std::vector<std::string>{"first-"})) << "a newer dialog dismisses the older";
    EXPECT_EQ(dialog.Open()->title, "Other");

    // The answer may open the next dialog, which stays open.
    dialog.Show(exit, [&](DialogButton b) {
        answers.push_back(b == DialogButton::Positive ? "exit+" : "exit-");
        dialog.Show({"Rate", "Rate us?", "Sure", "Later"}, record("rate"));
    });
    EXPECT_TRUE(dialog.Answer(DialogButton::Positive));
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(dialog.Open()->title, "Rate");
    EXPECT_TRUE(dialog.Answer(DialogButton::Negative));
    EXPECT_FALSE(dialog.Answer(DialogButton::Positive)) << "nothing left to answer";
    // Four dialogs, four entries: two dismissed by a newer dialog, two answered by a button, and
    // the refused last Answer adds nothing.
    EXPECT_EQ(answers, (std::vector<std::string>{"first-", "second-", "exit+", "rate-"}));

    dialog.RequestStoreReview();
    EXPECT_TRUE(captured.Contains("Store review requested (no store on this device)"));
}

} // namespace
} // namespace ew::services
