/*
 * Opens the SDL window with its OpenGL context and translates SDL's events into calls on
 * DesktopControls. Open starts video, sets the context attributes, then makes the window and the
 * context, and the destructor undoes these in reverse. PumpEvents empties the event queue,
 * converting positions to drawable pixels with y up, and afterwards matches the mouse capture to
 * what the controls ask for. The context made by Open has to be current for Describe and for
 * drawing.
 */
#include "render/platform/DesktopWindow.h"

#include "render/platform/DesktopControls.h"
#include "render/platform/KeyMap.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace ew::render {

// The context goes before its window, and the window before the video subsystem. Each step checks
// its own member, so this also cleans up after an Open that failed halfway.
DesktopWindow::~DesktopWindow() {
    if (m_Captured) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::DisplayAvailable(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    // A trial start of video. SDL counts subsystem starts, so the matching quit leaves video
    // running if something else had started it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool DesktopWindow::Open(Log& log, const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log.Error("[Render] - No video: {0}", SDL_GetError());
        return false;
    }
    // Set as soon as video runs, so the destructor stops it even when the window or context fails
    // below.
    m_VideoStarted = true;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches stay touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    m_Dialect = options.gles ? GlDialect::Es30 : GlDialect::Desktop33;
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    m_Window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.x, options.size.y, flags);
    if (!m_Window) {
        log.Error("[Render] - The window could not be opened: {0}", SDL_GetError());
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        log.Error("[Render] - No OpenGL {0} context: {1}", options.gles ? "ES 3.0" : "3.3 core", SDL_GetError());
        // Without a context the window is useless; clearing the pointer makes IsOpen false and
        // keeps the destructor from destroying it twice.
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
        return false;
    }
    // The swap interval applies to the current context, which SDL_GL_CreateContext has just made
    // current.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return true;
}

std::string DesktopWindow::Describe() const {
    if (!m_Context) return "no context";
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        // glGetString can return null, from which a std::string must not be built.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

Vector2Int DesktopWindow::DrawableSize() const {
    int w = 1, h = 1;
    if (m_Window) SDL_GL_GetDrawableSize(m_Window, &w, &h);
    // At least 1 by 1, so callers can divide by either side.
    return {std::max(1, w), std::max(1, h)};
}

void DesktopWindow::Swap() {
    if (m_Window) SDL_GL_SwapWindow(m_Window);
}

// Window units with y down become drawable pixels with y up. In a 1280 by 720 window with a 2560
// by 1440 surface, (100, 20) becomes (200, 1400). The window must be open.
Vector2 DesktopWindow::ToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m_Window, &ww, &wh);
    Vector2Int drawable = DrawableSize();
    float sx = static_cast<float>(drawable.x) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(drawable.y) / static_cast<float>(std::max(1, wh));
    return {x * sx, (static_cast<float>(wh) - y) * sy};
}

void DesktopWindow::SetMouseCaptured(bool captured) {
    // Acts only on a change, so PumpEvents can call it every time.
    if (captured == m_Captured || !m_Window) return;
    m_Captured = captured;
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

bool DesktopWindow::PumpEvents(DesktopControls& controls) {
    bool open = true;
    SDL_Event e;
    Vector2Int drawable = DrawableSize();
    // The queue is drained even after a quit event, so releases queued behind it still reach the
    // controls.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            // Key releases that happen while another window has the keyboard do not arrive here,
            // so held keys would stay down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) controls.ReleaseAll();
            break;
        case SDL_KEYDOWN:
            // Auto-repeats are dropped, so a held key counts as one press.
            if (!e.key.repeat) controls.KeyDown(KeyFromScancode(e.key.keysym.scancode));
            break;
        case SDL_KEYUP: controls.KeyUp(KeyFromScancode(e.key.keysym.scancode)); break;
        case SDL_TEXTINPUT: controls.TypeText(e.text.text); break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vector2 at = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // A movement is the difference of two converted points, which cancels the window
            // height and leaves scale and flip. At twice the density, a step of (3, 2) becomes (6,
            // -4).
            Vector2 origin = ToScreen(0.f, 0.f), step = ToScreen(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
            controls.MouseMoved(at, step - origin);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            PointerButton b = e.button.button == SDL_BUTTON_RIGHT ? PointerButton::Right
                              : e.button.button == SDL_BUTTON_MIDDLE ? PointerButton::Middle
                                                                      : PointerButton::Left;
            // Extra buttons fell through to Left in the choice above and must not act as clicks.
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT && e.button.button != SDL_BUTTON_MIDDLE) break;
            controls.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: controls.MouseWheel(static_cast<float>(e.wheel.y)); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in 0..1 of the touch surface, y down.
            Vector2 at(e.tfinger.x * static_cast<float>(drawable.x), (1.f - e.tfinger.y) * static_cast<float>(drawable.y));
            if (e.type == SDL_FINGERDOWN) controls.TouchDown(static_cast<int64_t>(e.tfinger.fingerId), at);
            else if (e.type == SDL_FINGERMOTION) controls.TouchMoved(static_cast<int64_t>(e.tfinger.fingerId), at);
            else controls.TouchUp(static_cast<int64_t>(e.tfinger.fingerId), at);
            break;
        }
        default: break;
        }
    }
    // Done after the loop, since any event in it, such as a click on the look area, Escape or a
    // lost focus, may have changed the mode.
    SetMouseCaptured(controls.MouseLook());
    return open;
}

} // namespace ew::render
