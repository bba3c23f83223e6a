// The window's command-line options: sizes are read strictly, and --headless wins over a display.
#include "render/DesktopClient.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::render {
namespace {

// Checks the options at two levels: ParseWindowSize turns text into a size or nullopt, while
// RunDesktop returns nullopt to hand the run back to its caller and 2 for options it refuses.
TEST(DesktopOptionsTest, WindowSizesAreWidthByHeightWithinBounds) {
    struct Case { const char* text; std::optional<Vector2Int> size; };
    // The limits are probed from both sides: 16 passes and 15 fails, 8192 passes and 9000 fails.
    // The last width does not fit a 32-bit int and must give nullopt, not a wrapped number.
    const Case cases[] = {{"1280x720", Vector2Int(1280, 720)}, {"640x360", Vector2Int(640, 360)}, {"16x16", Vector2Int(16, 16)},
                          {"8192x8192", Vector2Int(8192, 8192)}, {"15x100", std::nullopt},  {"100x9000", std::nullopt},
                          {"1280X720", std::nullopt},           {"1280x", std::nullopt},   {"x720", std::nullopt},
                          {"-640x360", std::nullopt},           {"640x360x2", std::nullopt}, {"", std::nullopt},
                          {"99999999999x1", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseWindowSize(c.text), c.size) << c.text;
}

TEST(DesktopOptionsTest, HeadlessRunsWithoutAWindowAndRefusesAScreenshot) {
    testkit::TestDevice device;
    DesktopOptions options;
    options.headless = true;
    EXPECT_EQ(RunDesktop(device.app, options, 1.f), std::nullopt); // the caller runs headless
    options.screenshot = "never.png";
    EXPECT_EQ(RunDesktop(device.app, options, 1.f), 2);
    // Clears headless and the screenshot path, so the 2 below can come only from the unreadable
    // size.
    options = {};
    options.size = "big";
    EXPECT_EQ(RunDesktop(device.app, options, 1.f), 2);
}

} // namespace
} // namespace ew::render
