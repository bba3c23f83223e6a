#pragma once
// The SDL2 window with its OpenGL context: desktop OpenGL 3.3 core, or OpenGL ES 3.0 (what
// phones have, and what --gles asks for on the desktop to try the same shaders). Its event
// pump hands keys, mouse, touches and text to the desktop controls. SDL keeps one video
// subsystem per process, so a program opens one window.
#include "engine/base/Log.h"
#include "engine/math/MathTypes.h"
#include "render/gl/ShaderSource.h"

#include <string>

struct SDL_Window;

namespace ew::render {

class DesktopControls;

struct WindowOptions {
    std::string title = "Emberwild";
    Vector2Int size{1280, 720};
    bool gles = false;
    bool vsync = true;
    bool visible = true;
};

class DesktopWindow {
public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // True when a window can be opened here; otherwise `why` says what is missing.
    static bool DisplayAvailable(std::string& why);

    // False (logged) when the window or its context cannot be made.
    bool Open(Log& log, const WindowOptions& options);
    bool IsOpen() const { return m_Window != nullptr; }
    GlDialect Dialect() const { return m_Dialect; }
    // The renderer's and the GL driver's names, for the log.
    std::string Describe() const;
    // Pixels of the drawable surface (more than the window's size on high-density screens).
    Vector2Int DrawableSize() const;
    void Swap();

    // Handles every pending event; false once the window was asked to close.
    bool PumpEvents(DesktopControls& controls);
    // The mouse is captured (hidden, relative movement) while the desktop controls look around.
    void SetMouseCaptured(bool captured);

private:
    Vector2 ToScreen(float x, float y) const;

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    GlDialect m_Dialect = GlDialect::Desktop33;
    bool m_VideoStarted = false;
    bool m_Captured = false;
};

} // namespace ew::render
