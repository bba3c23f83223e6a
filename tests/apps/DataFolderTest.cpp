// The default folder of a device's files comes from its nickname, which anybody can type.
#include "apps/emberwild/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ew::apps::DataFolderName;
using ew::apps::DeviceDataDirectory;

struct Case {
    std::string nickname;
    std::string folder;
};

TEST(DataFolderTest, ANicknameBecomesOnePlainFolderInsideTheBase) {
    // The rows expect ASCII letters, digits, '-' and '_' to stay and each other byte to become
    // '_': "../../etc" has six such bytes before "etc", hence six underscores. An empty name gives
    // "_", and 300 bytes are cut to 64.
    const Case cases[] = {
        {"Ann", "Ann"},
        {"Player0042", "Player0042"},
        {"bot-7_b", "bot-7_b"},
        {"/tmp/x/abs", "_tmp_x_abs"},
        {"..", "__"},
        {".", "_"},
        {"../../etc", "______etc"},
        {"a/../b", "a____b"},
        {"C:\\Users\\x", "C__Users_x"},
        {"Ann Lee", "Ann_Lee"},
        {"", "_"},
        {"Zoë", "Zo__"}, // the two bytes of 'ë'
        {"熊", "___"},
        {std::string("a\0b", 3), "a_b"},
        {"~", "_"},
        {std::string(300, 'x'), std::string(64, 'x')},
    };
    const fs::path base = fs::path("/home/someone/.local/share") / "emberwild";
    for (const Case& c : cases) {
        SCOPED_TRACE("nickname '" + c.nickname + "'");
        EXPECT_EQ(DataFolderName(c.nickname), c.folder);
        const fs::path folder = DeviceDataDirectory(base, c.nickname);
        EXPECT_EQ(folder.parent_path(), base);
        // Normalising resolves a folder named ".." to a place above the base, which the plain
        // parent check before it would not notice.
        EXPECT_EQ(folder.lexically_normal().parent_path(), base);
        EXPECT_EQ(folder.filename().string(), c.folder);
        const fs::path inside = folder.lexically_relative(base);
        // Exactly one path component, so no separator from the nickname got through.
        EXPECT_EQ(std::distance(inside.begin(), inside.end()), 1) << inside;
    }
}

} // namespace
