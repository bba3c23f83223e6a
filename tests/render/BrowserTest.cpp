// The menu's links reach the system only as web addresses.
#include "render/platform/Browser.h"

#include <gtest/gtest.h>

namespace ew::render {
namespace {

TEST(BrowserTest, AnythingButAPlainWebAddressIsNotHandedToTheSystem) {
    for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "market://details?id=x",
                            "ftp://example.org", "https://example.org/a b", "https://example.org/\nrm", "/usr/bin/xterm",
                            " https://example.org"})
        EXPECT_FALSE(OpenInBrowser(url)) << url;
}

} // namespace
} // namespace ew::render
