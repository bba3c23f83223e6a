/*
 * Reads a frame back from OpenGL, saves and loads it as PNG, and measures its colours. Pixels are
 * kept as RGBA bytes with the top row first, while At and Mean take screen coordinates with y up,
 * so At does the flip for both. The measures rely on rgba holding width * height * 4 bytes, which
 * ReadFramebuffer and ReadPng both provide.
 */
#include "render/scene/Picture.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ew::render {

Color Picture::At(int x, int y) const {
    if (Empty()) return Color::clear;
    x = std::clamp(x, 0, width - 1);
    // Screen y counts from the bottom and rows from the top: in a picture 720 high, y 0 is row
    // 719.
    int row = height - 1 - std::clamp(y, 0, height - 1);
    const uint8_t* p = &rgba[(static_cast<size_t>(row) * width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Color Picture::Mean(const Rect& region) const {
    if (Empty()) return Color::clear;
    // The ranges are half open and widened to whole pixels: x from 10.2 to 12.5 covers columns 10,
    // 11 and 12. The upper bound is at least one past the lower, so a region outside the picture
    // yields its nearest edge pixels and the division below never meets zero.
    int x0 = std::clamp(static_cast<int>(std::floor(region.xMin())), 0, width - 1);
    int x1 = std::clamp(static_cast<int>(std::ceil(region.xMax())), x0 + 1, width);
    int y0 = std::clamp(static_cast<int>(std::floor(region.yMin())), 0, height - 1);
    int y1 = std::clamp(static_cast<int>(std::ceil(region.yMax())), y0 + 1, height);
    double sum[4] = {0, 0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = At(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            sum[3] += c.a;
        }
    double n = static_cast<double>(x1 - x0) * (y1 - y0);
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n), static_cast<float>(sum[3] / n)};
}

// Found in one pass from the mean and the mean of squares. Half black and half white gives 0.5 for
// both, so the result is sqrt(0.5 - 0.25) = 0.5.
float Picture::BrightnessSpread() const {
    if (Empty()) return 0.f;
    double sum = 0, sumSq = 0;
    size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i) {
        double b = (0.299 * rgba[i * 4] + 0.587 * rgba[i * 4 + 1] + 0.114 * rgba[i * 4 + 2]) / 255.0;
        sum += b;
        sumSq += b * b;
    }
    double mean = sum / static_cast<double>(n);
    // For a flat picture rounding can push the difference slightly below zero, and its square root
    // would be NaN.
    return static_cast<float>(std::sqrt(std::max(0.0, sumSq / static_cast<double>(n) - mean * mean)));
}

// Needs a current context, and should run before the swap, after which the back buffer's contents
// are undefined.
Picture ReadFramebuffer(Vector2Int size) {
    Picture p;
    p.width = std::max(1, size.x);
    p.height = std::max(1, size.y);
    std::vector<uint8_t> bottomUp(static_cast<size_t>(p.width) * p.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    p.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(p.width) * 4;
    // OpenGL returns the bottom row first, so the rows are copied in reverse order.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(p.height - 1 - y) * row], row);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255; // the window is opaque whatever alpha was drawn
    return p;
}

bool WritePng(const Picture& picture, const std::filesystem::path& path, Log& log) {
    if (picture.Empty() ||
        !stbi_write_png(path.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4)) {
        log.Error("[Render] - The picture could not be written to {0}.", path.string());
        return false;
    }
    return true;
}

bool ReadPng(const std::filesystem::path& path, Picture& picture, Log& log) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand any image to RGBA; channels only receives the file's own count.
    // On failure the caller's picture is left unchanged.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        log.Error("[Render] - The picture {0} could not be read.", path.string());
        return false;
    }
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

} // namespace ew::render
