#pragma once
// A picture of the screen: read back from OpenGL, written to and read from PNG files (stb), and
// the few measures that tell a drawn frame from a blank one.
#include "engine/base/Log.h"
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ew::render {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows from the top, as files store them

    bool Empty() const { return width <= 0 || height <= 0; }
    // Pixel at screen coordinates (origin bottom-left, y up), clamped into the picture.
    Color At(int x, int y) const;
    // Mean colour over a screen rectangle (origin bottom-left), clamped into the picture.
    Color Mean(const Rect& region) const;
    // Standard deviation of the brightness over the whole picture, 0..1: 0 for one flat colour.
    float BrightnessSpread() const;
};

// The current GL framebuffer's back buffer.
Picture ReadFramebuffer(Vector2Int size);
// False (logged) when the file cannot be written or read.
bool WritePng(const Picture& picture, const std::filesystem::path& path, Log& log);
bool ReadPng(const std::filesystem::path& path, Picture& picture, Log& log);

} // namespace ew::render
