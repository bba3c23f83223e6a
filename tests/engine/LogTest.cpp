/*
 * Checks that a capture records the formatted lines of its log with their levels, and only while
 * it exists.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

namespace ew {

TEST(Log, CaptureSeesExactLinesWithLevels) {
    Log log("t");
    log.SetConsole(false);
    LogCapture capture(log);
    log.Info("hello");
    log.Warning("[Activity] - careful {}", 3);
    log.Error("bad");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "[Activity] - careful 3"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "bad"));
    // "a" occurs in "careful" and in "bad" but not in "hello".
    EXPECT_EQ(capture.Count("a"), 2);
}

TEST(Log, CaptureDetachesWhenGone) {
    Log log("t");
    log.SetConsole(false);
    { LogCapture capture(log); }
    log.Info("after"); // must not write into a destroyed capture
    LogCapture second(log);
    log.Info("x");
    // Only "x" counts, as "after" was logged before this capture attached.
    EXPECT_EQ(second.Lines().size(), 1u);
}

} // namespace ew
