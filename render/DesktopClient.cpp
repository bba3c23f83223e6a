/*
 * Reads the window options and runs the frame loop that ties the game, its input, sound and the
 * two renderers together. RunDesktop first settles whether a window is wanted and possible, and
 * returns none before creating anything when the game should run headless. Each turn of the loop
 * then takes input, steps the app, collects the scene and the interface, draws both and swaps. A
 * screenshot run shares that loop but steps by a fixed time, opens no sound and never sleeps. Exit
 * code 2 means bad options, 1 something that could not be opened, built or written, and 0 a
 * finished run.
 */
#include "render/DesktopClient.h"

#include "engine/audio/AudioService.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UiService.h"
#include "render/audio/SdlAudioBackend.h"
#include "render/platform/DesktopControls.h"
#include "render/platform/DesktopWindow.h"
#include "render/scene/Picture.h"
#include "render/scene/SceneFrame.h"
#include "render/scene/SceneRenderer.h"
#include "render/scene/WorldLabels.h"
#include "render/ui/Font.h"
#include "render/ui/UiBatch.h"
#include "render/ui/UiRenderer.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace ew::render {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Flushed at once, so that the line appears when it is said even if stdout is a pipe or a file.
void Say(const std::string& line) { std::puts(line.c_str()); std::fflush(stdout); }

} // namespace

// CLI11 keeps references to these fields and fills them while parsing, so `options` must still be
// alive then.
void AddDesktopOptions(CLI::App& cli, DesktopOptions& options) {
    cli.add_flag("--headless", options.headless, "Run without a window even when a display is available");
    cli.add_flag("--window", options.window, "Open the window (the default when a display is available)");
    cli.add_option("--screenshot", options.screenshot, "Render --seconds of game time in a window, write a PNG of the last frame, exit");
    cli.add_option("--size", options.size, "Window size, WIDTHxHEIGHT")->capture_default_str();
    cli.add_flag("--gles", options.gles, "Draw through OpenGL ES 3.0, as phones do");
}

std::optional<Vector2Int> ParseWindowSize(const std::string& text) {
    size_t x = text.find('x');
    // Catches a missing 'x' and an empty side: "x720" has x at 0, and in "1280x" x + 1 is 5, the
    // length of the text.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<int> {
        // At most five digits keeps std::stoi inside int, so it cannot throw. Digits only also
        // refuses signs, spaces and a second 'x', as in "1280x720x2".
        if (s.empty() || s.size() > 5) return std::nullopt;
        for (char c : s)
            if (c < '0' || c > '9') return std::nullopt;
        return std::stoi(s);
    };
    auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192) return std::nullopt;
    return Vector2Int(*w, *h);
}

// The order of the checks matters: --headless wins over --window and leaves the size unread, while
// without it a malformed size is an error even on a machine that has no display.
std::optional<int> RunDesktop(App& app, const DesktopOptions& options, std::optional<float> seconds) {
    const bool screenshot = !options.screenshot.empty();
    if (options.headless) {
        if (screenshot) {
            Say("emberwild: --screenshot needs a window; it cannot be taken with --headless");
            return 2;
        }
        return std::nullopt;
    }
    auto size = ParseWindowSize(options.size);
    if (!size) {
        Say(fmt::format("emberwild: the window size '{}' is not WIDTHxHEIGHT (16 to 8192 each)", options.size));
        return 2;
    }
    std::string why;
    if (!DesktopWindow::DisplayAvailable(why)) {
        if (screenshot || options.window) {
            Say(fmt::format("emberwild: no display ({}); a window or screenshot cannot be made", why));
            return 1;
        }
        Say(fmt::format("emberwild: no display ({}); running headless", why));
        return std::nullopt;
    }

    Log& log = app.GetLog();
    // Opened before the renderers, whose Init takes its dialect, and declared before them, so that
    // it is destroyed after them.
    DesktopWindow window;
    // With vsync on, a swap could wait for the display on top of the loop's own sleep, and would
    // hold a screenshot run to the display's rate.
    if (!window.Open(log, {.title = "Emberwild", .size = *size, .gles = options.gles, .vsync = false})) {
        Say("emberwild: the window could not be opened (see the log with --verbose)");
        return 1;
    }
    Font font;
    font.Load(log);
    SceneRenderer sceneRenderer;
    UiRenderer uiRenderer;
    if (!sceneRenderer.Init(log, window.Dialect()) || !uiRenderer.Init(log, window.Dialect(), font)) {
        Say("emberwild: the shaders did not build (see the log with --verbose)");
        return 1;
    }
    if (!screenshot) {
        std::string noSound;
        // A failure here does not end the run: Open returns null with the reason in noSound, and
        // the game goes on without this back end.
        if (auto backend = SdlAudioBackend::Open(log, noSound)) AudioService::Of(app).SetBackend(std::move(backend));
        else Say("emberwild: sound is off (" + noSound + ")");
    }

    UiService& ui = GetUi(app);
    DesktopControls controls(app);
    log.Info("[Render] - Window open: {0}", window.Describe());

    SceneCollector collector;
    // Read again after the loop: the closing line reports the instances, batches and culls of the
    // last frame collected.
    SceneFrame frame;
    UiBatchBuilder builder(&font);
    UiBatch batch;
    std::set<std::string> unknownSprites; // said once each
    double traversal = 0.0, drawing = 0.0;
    int64_t frames = 0;
    const float fixedStep = 1.f / 30.f;
    auto started = Clock::now(), last = started;
    bool written = false;
    for (;;) {
        auto frameStart = Clock::now();
        // Leaves before this frame is stepped or counted. A screenshot run stopped here has
        // `written` still false and so ends with exit code 1.
        if (!window.PumpEvents(controls)) break;
        controls.BeforeFrame();
        Vector2Int pixels = window.DrawableSize();
        ui.SetScreenSize(Vector2(pixels));
        // A stall counts for at most 0.25 s: after a 2 s hitch the game falls 1.75 s behind the
        // clock instead of taking one huge step.
        float dt = screenshot ? fixedStep : static_cast<float>(std::min(0.25, Seconds(frameStart - last)));
        last = frameStart;
        app.Step(dt);

        auto t0 = Clock::now();
        collector.Collect(app, pixels, frame);
        batch.Clear();
        std::vector<DrawItem> items = ui.BuildDrawList();
        // Has to follow Collect, which fills in this frame's camera matrix, and come before
        // AddDrawList, which turns the placed items into the batch.
        PlaceWorldItems(items, frame.hasCamera, frame.viewProjection, pixels);
        builder.AddDrawList(items, batch);
        builder.AddDebugGui(ui.Gui().Commands(), static_cast<float>(pixels.y), batch);
        for (const std::string& sprite : batch.unknownSprites)
            if (unknownSprites.insert(sprite).second)
                log.Warning("[Render] - No picture for the sprite '{0}'; it is drawn as a plain rectangle", sprite);
        auto t1 = Clock::now();
        // The scene goes first, so that the interface lands on top of it.
        sceneRenderer.Draw(frame);
        uiRenderer.Draw(batch, pixels);
        // The small slack absorbs rounding in the summed steps: thirty steps of 1/30 s may come to
        // a hair under 1 s, which would cost an extra frame.
        bool done = app.QuitRequested() || (seconds && app.Time().Time() + 1e-6 >= *seconds);
        // Read before the swap, because the back buffer's contents are undefined after it.
        if (done && screenshot) written = WritePng(ReadFramebuffer(pixels), options.screenshot, log);
        window.Swap(); // where a software driver does most of the drawing
        auto t2 = Clock::now();
        traversal += Seconds(t1 - t0);
        // Includes the swap and, on the last frame of a screenshot run, reading the picture back
        // and writing the PNG.
        drawing += Seconds(t2 - t1);
        ++frames;
        if (done) break;

        // Keep to the target frame rate; without one, the window's pace (no faster than 240).
        if (!screenshot) {
            int target = RenderSettings::Of(app).TargetFrameRate();
            double budget = 1.0 / (target > 0 ? target : 240);
            // Counted from the frame's start, so work already done comes off the sleep: at a
            // target of 60 the budget is 16.7 ms, and a frame that took 10 ms sleeps about 6.7 ms.
            // A time already past does not wait.
            auto until = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
            std::this_thread::sleep_until(until);
        }
    }
    double wall = Seconds(Clock::now() - started);
    Vector2Int pixels = window.DrawableSize();
    // `frames` is 0 when the window closes before the first frame is drawn, hence the guards on
    // the averages.
    Say(fmt::format("emberwild: window {}x{} ({}) ran {} frames ({:.2f} s of game time) in {:.3f} s; per frame: scene traversal "
                    "and interface {:.2f} ms, drawing {:.2f} ms; {} instances in {} batches, {} culled beyond the far plane",
                    pixels.x, pixels.y, window.Describe(), frames, app.Time().Time(), wall, frames ? traversal * 1000.0 / frames : 0.0,
                    frames ? drawing * 1000.0 / frames : 0.0, frame.stats.instances, frame.batches.size(), frame.stats.culledByDistance));
    if (screenshot) {
        if (!written) {
            Say("emberwild: the screenshot could not be written to " + options.screenshot);
            return 1;
        }
        Say("emberwild: screenshot written to " + options.screenshot);
    }
    return 0;
}

} // namespace ew::render
