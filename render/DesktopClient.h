#pragma once
// The game in a window: the frame loop that feeds the window's input to the device, steps it,
// draws its main camera's view and its interface, plays its sounds, keeps to the target frame
// rate, and can write a picture of the last frame and stop.
#include "engine/core/App.h"
#include "engine/math/MathTypes.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace ew::render {

struct DesktopOptions {
    bool headless = false;      // never open a window
    bool window = false;        // a window was asked for: no display is then an error
    std::string screenshot;     // write a PNG of the last frame here, then stop
    std::string size = "1280x720";
    bool gles = false;          // OpenGL ES 3.0 instead of desktop OpenGL 3.3
};

// Adds --headless, --window, --screenshot, --size and --gles.
void AddDesktopOptions(CLI::App& cli, DesktopOptions& options);

// Width x height from "1280x720"; none for anything else or a side below 16 or above 8192.
std::optional<Vector2Int> ParseWindowSize(const std::string& text);

// Runs the game in a window when that is wanted and possible: it draws whatever the device's active
// scene holds (its main camera and interface). Returns the program's exit
// code; none means "run headless" (asked for, or no display, which it says on the console).
// `seconds` (game time) ends the run; without it the window runs until it is closed. A
// screenshot run steps 30 frames a game second, as fast as it can, so its picture is the same
// on every machine.
std::optional<int> RunDesktop(App& app, const DesktopOptions& options, std::optional<float> seconds);

} // namespace ew::render
