// The desktop device's identifier: made once, kept in its folder, and made again when the file
// holds something that is not one.
#include "services/device/DeviceIdentity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace ew::services {
namespace {

// The folder member is initialised before the constructor body uses it. The process id keeps runs
// at the same time apart, and remove_all also clears subfolders a test adds.
struct DeviceIdentityTest : ::testing::Test {
    DeviceIdentityTest() { std::filesystem::create_directories(folder); }
    ~DeviceIdentityTest() override { std::filesystem::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next load. Opening it truncates, so nothing of an earlier case remains.
    void Write(const std::string& text) { std::ofstream(folder / kDeviceIdFile, std::ios::binary) << text; }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("emberwild-device-id-" + std::to_string(::getpid()));
};

TEST_F(DeviceIdentityTest, TheFirstIdIsKeptAndReadBackOnEveryLaterStart) {
    const DeviceIdentity first = LoadDeviceIdentity(folder);
    EXPECT_TRUE(IsUsableDeviceId(first.id)) << first.id;
    EXPECT_EQ(first.id.size(), 16u);
    EXPECT_TRUE(first.replaced.empty());
    EXPECT_TRUE(first.notKept.empty());
    EXPECT_EQ(LoadDeviceIdentity(folder).id, first.id);
    EXPECT_NE(LoadDeviceIdentity(folder / "other").id, first.id) << "another folder is another device";
}

TEST_F(DeviceIdentityTest, AStoredTextThatIsNoIdIsReplacedAndSaidSo) {
    struct Case {
        const char* what;
        std::string text;
        bool kept;
    };
    const std::string tooLong(129, 'a');
    // The control character case is split into two literals because a hex escape takes every hex
    // digit that follows, and the c would otherwise become part of it.
    const std::vector<Case> cases = {
        {"one line", "abc123\n", true},
        {"without a line break", "abc123", true},
        {"empty", "", false},
        {"a space inside", "abc 123\n", false},
        {"two lines", "abc\ndef\n", false},
        {"a control character", std::string("ab\x01" "c\n"), false},
        {"too long", tooLong, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        const DeviceIdentity identity = LoadDeviceIdentity(folder);
        EXPECT_TRUE(IsUsableDeviceId(identity.id));
        // Only a kept text gives abc123 back. In the other cases the id is a new one and replaced
        // must be non-empty, so the caller can tell that the device changed its identity.
        EXPECT_EQ(identity.id == "abc123", c.kept);
        EXPECT_EQ(identity.replaced.empty(), c.kept);
        // What replaced it is kept for the next start.
        EXPECT_EQ(LoadDeviceIdentity(folder).id, identity.id);
    }
}

} // namespace
} // namespace ew::services
