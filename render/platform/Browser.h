#pragma once
// The desktop's browser, for the links of the menu (terms, privacy, store page, social pages).
#include <string>

namespace ew::render {

// Opens an http or https address in the system's browser; false for any other text, or when
// the system has no way to open it.
bool OpenInBrowser(const std::string& url);

} // namespace ew::render
