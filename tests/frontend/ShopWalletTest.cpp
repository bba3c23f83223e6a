// The coin wallet: the stored balance, the label's count to each new balance frame by frame, and
// the refused payment's red flash.
#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "game/frontend/PrivacyTerms.h"
#include "game/shop/MoneyManager.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace ew::game {
namespace {

// Follows three numbers of a coin wallet that need not agree at a given moment: its money, the
// stored balance and what the label shows. Money and store change at once, while the label catches
// up over later frames for as long as `animated` is set. Start seeds the store first and then
// creates the wallet, which reads it on starting. CountFrames makes a change, steps the app until
// the count rests and returns the numbers shown on the way.
constexpr float kSixtyFps = 1.f / 60.f;
// Little red and much green, so the flash, tested as red above 0.9 or green below 0.3, cannot be
// confused with the resting colour.
constexpr Color kLabelColor{0.2f, 0.9f, 0.4f, 1.f};

class WalletTest : public ::testing::Test {
protected:
    // A wallet with its label; `stored` runs against the store before the wallet starts.
    void Start(const std::function<void(Preferences&)>& stored = {}) {
        if (stored) stored(device.app.Prefs());
        SceneObject& object = device.scene().CreateObject("Wallet");
        label = &object.AddComponent<Text>();
        label->SetColor(kLabelColor);
        wallet = &object.AddComponent<MoneyManager>();
        // Attached before the first frame, so the starting wallet has a label to show its balance
        // on.
        wallet->UIMoney = Ref<Text>(*label);
        device.Frame();
    }
    void StartWith(int coins) {
        Start([coins](Preferences& prefs) { prefs.SetInt(kCoinsKey, coins); });
    }

    // std::stoi throws on text that does not begin with a number, so such a label fails the test
    // instead of reading as 0.
    int Shown() const { return std::stoi(label->GetText()); }
    int Stored() { return device.app.Prefs().GetInt(kCoinsKey, -1); }

    // The label at each frame until the count rests, starting with what the change itself showed.
    std::vector<int> CountFrames(const std::function<void()>& change) {
        std::vector<int> shown;
        change();
        shown.push_back(Shown());
        // The limit on frames ends a count that never rests, so the test can fail on its checks
        // instead of hanging.
        for (int frame = 0; wallet->animated && frame < 1000; ++frame) {
            device.app.Step(kSixtyFps);
            // Frames that leave the number as it was are not recorded, so the length of the list
            // is the number of different values in a row, not of frames.
            if (Shown() != shown.back()) shown.push_back(Shown());
        }
        return shown;
    }

    testkit::TestDevice device;
    Text* label = nullptr;
    MoneyManager* wallet = nullptr;
};

TEST_F(WalletTest, AFreshDeviceShowsNothingAndStoresABalanceOfNothing) {
    Start();
    EXPECT_EQ(label->GetText(), "0");
    EXPECT_EQ(wallet->money, 0);
    EXPECT_EQ(Stored(), 0);
    EXPECT_FALSE(device.app.Prefs().HasUnsavedChanges()) << "the first balance is saved at once";
}

TEST_F(WalletTest, AStoredBalanceIsShownAndOneThatIsNoCountOfCoinsIsLeftOutWithAWarning) {
    struct Case {
        const char* what;
        std::function<void(Preferences&)> store;
        int money;
        bool warned;
    };
    const Case cases[] = {
        {"a balance", [](Preferences& p) { p.SetInt(kCoinsKey, 250); }, 250, false},
        {"a negative number", [](Preferences& p) { p.SetInt(kCoinsKey, -40); }, 0, true},
        {"a text", [](Preferences& p) { p.SetString(kCoinsKey, "lots"); }, 0, true},
        {"a fraction", [](Preferences& p) { p.SetFloat(kCoinsKey, 12.5f); }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one device, so the store and the log are emptied here and the wallet's
        // object is destroyed at the end of each round.
        device.app.Prefs().DeleteAll();
        device.log.Clear();
        Start(c.store);
        EXPECT_EQ(wallet->money, c.money);
        EXPECT_EQ(Shown(), c.money);
        EXPECT_EQ(device.log.Contains(LogLevel::Warning,
                                      "[MoneyManager] - The stored coin balance is not a count of coins; showing 0"),
                  c.warned);
        device.app.Destroy(wallet->GetObject());
        device.Frame();
    }
}

TEST_F(WalletTest, AFewCoinsTickOnePerFrame) {
    StartWith(100);
    // The list starts at 101 because the gift itself moves the label by one coin before any frame
    // is stepped.
    EXPECT_EQ(CountFrames([&] { wallet->GiveMoney(5); }), (std::vector<int>{101, 102, 103, 104, 105}));
    EXPECT_FALSE(wallet->animated);
    EXPECT_EQ(Stored(), 105);
}

TEST_F(WalletTest, ABigGiftCountsInStepsThatGrowThenShrinkAndEndsOneCoinAtATime) {
    StartWith(100);
    const std::vector<int> shown = CountFrames([&] { wallet->GiveMoney(500); });
    EXPECT_EQ(Stored(), 600) << "the balance is stored at once, whatever the label shows";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 600);
    EXPECT_EQ(shown.size(), 46u) << "100 to 600 at 60 frames a second";
    // The first step is measured from the old balance, since the first number shown already
    // includes the move made by the gift.
    std::vector<int> steps{shown.front() - 100};
    for (std::size_t i = 1; i < shown.size(); ++i) steps.push_back(shown[i] - shown[i - 1]);
    const auto peak = std::max_element(steps.begin(), steps.end());
    EXPECT_GT(*peak, 10);
    // Equal neighbours count as sorted, so the steps may stay level for a while on either side of
    // the peak.
    EXPECT_TRUE(std::is_sorted(steps.begin(), peak)) << "steps grow up to the largest";
    EXPECT_TRUE(std::is_sorted(peak, steps.end(), std::greater<>())) << "and shrink after it";
    // Within nine coins of the balance, one coin a frame.
    const auto near = std::find_if(shown.begin(), shown.end(), [](int v) { return 600 - v < 10; });
    ASSERT_NE(near, shown.end());
    // Starts one past the first value in range, because the step that reached it may still have
    // been a larger one.
    for (auto v = near + 1; v != shown.end(); ++v) EXPECT_EQ(*v - *(v - 1), 1) << "at " << *v;
    // At one coin a frame, eight values up to 600 mean that the slow part begins at 593 or
    // earlier.
    EXPECT_GE(shown.end() - near, 8) << "the last coins tick one by one";
}

TEST_F(WalletTest, AHugeBalanceStillCountsToItsEnd) {
    // Beyond what a float holds exactly: the blend must land on the balance itself.
    StartWith(0);
    // Floats just below 2^31 are 128 apart, so this balance would round to 2^31, which no longer
    // fits in an int.
    const std::vector<int> shown = CountFrames([&] { wallet->GiveMoney(INT_MAX - 3); });
    EXPECT_FALSE(wallet->animated);
    EXPECT_EQ(shown.back(), INT_MAX - 3);
    // Only 3 coins of headroom are left, so a plain addition of 100 would overflow the int.
    wallet->GiveMoney(100);
    EXPECT_EQ(wallet->money, INT_MAX) << "a gift past the largest balance stops there";
}

TEST_F(WalletTest, SpendingTheWholeBalanceLeavesNothingAndOneCoinMoreIsRefusedWithARedFlash) {
    StartWith(120);
    EXPECT_FALSE(wallet->SpendMoney(121));
    EXPECT_EQ(wallet->money, 120);
    EXPECT_EQ(Stored(), 120);
    EXPECT_FALSE(wallet->animated) << "a refusal counts nothing";
    EXPECT_GT(label->GetColor().r, 0.9f);
    EXPECT_LT(label->GetColor().g, 0.3f) << "the label turns red at once";
    device.app.Step(0.25f);
    const Color halfway = label->GetColor();
    EXPECT_FALSE(Approximately(halfway, kLabelColor)) << "still on its way back after a quarter of a second";
    // Brings the time since the refusal to 0.55 seconds, just past the length of the flash.
    device.app.Step(0.3f);
    EXPECT_TRUE(Approximately(label->GetColor(), kLabelColor)) << "back to its colour after half a second";

    EXPECT_TRUE(wallet->SpendMoney(120));
    EXPECT_EQ(wallet->money, 0);
    EXPECT_EQ(Stored(), 0);
    EXPECT_FALSE(device.app.Prefs().HasUnsavedChanges());
}

TEST_F(WalletTest, CheckingNeverChangesTheBalance) {
    StartWith(50);
    EXPECT_TRUE(wallet->CheckMoney(50));
    EXPECT_FALSE(wallet->CheckMoney(51));
    EXPECT_LT(label->GetColor().g, 0.3f) << "a check that fails flashes too";
    EXPECT_FALSE(wallet->CheckMoney(-1)) << "no negative amount of coins";
    // Gives a count started by mistake time to show on the label before it is read.
    device.Frame(40);
    EXPECT_EQ(wallet->money, 50);
    EXPECT_EQ(Shown(), 50);
    EXPECT_EQ(Stored(), 50);
}

TEST_F(WalletTest, SpendingDuringACountUpCountsDownFromTheBalanceBeforeTheSpend) {
    StartWith(100);
    wallet->GiveMoney(500);
    device.app.Step(kSixtyFps);
    device.app.Step(kSixtyFps);
    ASSERT_LT(Shown(), 600);
    ASSERT_TRUE(wallet->animated);
    const int before = Shown();
    // A failed ASSERT_TRUE leaves only the lambda, so the size check that follows is what protects
    // the indexing below it.
    std::vector<int> shown = CountFrames([&] { ASSERT_TRUE(wallet->SpendMoney(200)); });
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], before) << "the label moves on the next frame";
    EXPECT_LE(shown[1], 600);
    // The wallet already held 600 when it paid, though the label showed less. The label therefore
    // jumps up once, to between 581 and 600, and then falls to 400.
    EXPECT_GT(shown[1], 580) << "the count carries on from the balance before the spend";
    EXPECT_EQ(shown.back(), 400);
    // Skips the first entry, the lower number from before the jump, which would break the falling
    // order.
    EXPECT_TRUE(std::is_sorted(shown.begin() + 1, shown.end(), std::greater<>())) << "down all the way";
    EXPECT_EQ(Stored(), 400);
}

TEST_F(WalletTest, AWalletWhoseLabelSleptThroughACountShowsTheBalanceAndCountsAgainLater) {
    StartWith(100);
    wallet->GiveMoney(500);
    wallet->GetObject().SetActive(false);
    // This gift arrives while the earlier count is cut short. On waking, the label must show 100 +
    // 500 + 10 = 610 without a frame, and the unfinished count must not hold up the next one.
    wallet->GiveMoney(10);
    wallet->GetObject().SetActive(true);
    EXPECT_EQ(Shown(), 610);
    EXPECT_EQ(CountFrames([&] { wallet->GiveMoney(2); }), (std::vector<int>{611, 612}));
}

TEST_F(WalletTest, AWalletThatHasNotStartedPaysFromTheStoredBalance) {
    device.app.Prefs().SetInt(kCoinsKey, 100);
    SceneObject& asleep = device.scene().CreateObject("Asleep");
    asleep.SetActive(false);
    auto& early = asleep.AddComponent<MoneyManager>();
    // The object was never active, so the wallet has to fetch the stored 100 before adding 5.
    // Counting from 0 would overwrite the balance with 5. It has no label either, so both calls
    // must manage without one.
    early.GiveMoney(5);
    EXPECT_EQ(early.money, 105);
    EXPECT_EQ(Stored(), 105);
    EXPECT_TRUE(early.SpendMoney(105));
    EXPECT_EQ(Stored(), 0);
}

} // namespace
} // namespace ew::game
