#include "render/platform/Browser.h"

#include <SDL.h>

namespace ew::render {

bool OpenInBrowser(const std::string& url) {
    // Only web addresses: the system would also open files and run handlers for other schemes.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of(" \t\r\n") != std::string::npos) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

} // namespace ew::render
