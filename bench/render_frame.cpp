// Frame time of the island view in a window (software OpenGL under Xvfb in CI), split into the
// scene traversal (gathering the 3D batches and the interface's triangles) and the drawing
// (OpenGL calls until the driver has finished). Run it as: xvfb-run -a build/bin/bench_render_frame
#include "engine/core/Core.h"
#include "engine/ui/UiService.h"
#include "render/platform/DesktopControls.h"
#include "render/platform/DesktopWindow.h"
#include "render/scene/SceneFrame.h"
#include "render/scene/SceneRenderer.h"
#include "content/showcase/IslandShowcase.h"
#include "render/ui/Font.h"
#include "render/ui/UiBatch.h"
#include "render/ui/UiRenderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

namespace {

using namespace ew;
using namespace ew::render;

// One device showing the island in a 1280 x 720 window.
struct IslandView {
    App app{AppOptions{.name = "bench", .seed = 1, .consoleLog = false}};
    // Declared before the font and the renderers, so it is destroyed after them, as they work in
    // its OpenGL context.
    DesktopWindow window;
    Font font;
    SceneRenderer scene;
    UiRenderer ui;
    SceneCollector collector;
    SceneFrame frame;
    UiBatch batch;
    std::unique_ptr<UiBatchBuilder> builder;
    // Set only at the end of the constructor. After an early return it stays false and error holds
    // the reason, so a benchmark must check it before it calls Traverse or Draw.
    bool ready = false;
    std::string error;

    IslandView() {
        if (!DesktopWindow::DisplayAvailable(error)) return;
        // With vsync on, Swap would wait for the display and the whole-frame time would show the
        // refresh rate instead of the work.
        if (!window.Open(app.GetLog(), {.size = {1280, 720}, .vsync = false})) {
            error = "no window";
            return;
        }
        font.Load(app.GetLog());
        // Needs the open window for its context and dialect, and the loaded font for the
        // interface.
        if (!scene.Init(app.GetLog(), window.Dialect()) || !ui.Init(app.GetLog(), window.Dialect(), font)) {
            error = "shaders";
            return;
        }
        builder = std::make_unique<UiBatchBuilder>(&font);
        // The same size as the window and as the sizes passed in Traverse and Draw; change them
        // together.
        GetUi(app).SetScreenSize({1280.f, 720.f});
        content::BuildIslandShowcase(app.Scenes().ActiveScene());
        // Three full frames before any timing, so work done only in the first frames stays out of
        // the results.
        for (int i = 0; i < 3; ++i) {
            app.Step(1.f / 30.f);
            Traverse();
            Draw();
        }
        ready = true;
    }
    // Fills frame and batch, which Draw then reads, so it has to run before Draw. The batch is
    // emptied first because the draw list is added to what it holds.
    void Traverse() {
        collector.Collect(app, {1280, 720}, frame);
        batch.Clear();
        builder->AddDrawList(GetUi(app).BuildDrawList(), batch);
    }
    // The interface goes last so that it lies over the 3D scene. OpenGL calls may return before
    // their work is done; glFinish waits for it, and without it the timing would cover little more
    // than queueing.
    void Draw() {
        scene.Draw(frame);
        ui.Draw(batch, {1280, 720});
        glFinish();
    }
};

void BM_IslandSceneTraversal(benchmark::State& state) {
    IslandView view;
    if (!view.ready) {
        state.SkipWithError(("no window: " + view.error + " (run under xvfb-run)").c_str());
        return;
    }
    // The app isn't stepped, so every pass gathers the same moment of the scene.
    for (auto _ : state) {
        view.Traverse();
        benchmark::DoNotOptimize(view.frame.batches.data());
    }
    state.counters["instances"] = view.frame.stats.instances;
    state.counters["ui_vertices"] = static_cast<double>(view.batch.vertices.size());
}
BENCHMARK(BM_IslandSceneTraversal)->Unit(benchmark::kMillisecond);

void BM_IslandDrawing(benchmark::State& state) {
    IslandView view;
    if (!view.ready) {
        state.SkipWithError(("no window: " + view.error + " (run under xvfb-run)").c_str());
        return;
    }
    // Draws again and again the frame that the constructor's last Traverse left behind.
    for (auto _ : state) view.Draw();
    state.counters["draw_calls"] = view.scene.DrawCalls() + view.ui.DrawCalls();
}
BENCHMARK(BM_IslandDrawing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_IslandWholeFrame(benchmark::State& state) {
    IslandView view;
    if (!view.ready) {
        state.SkipWithError(("no window: " + view.error + " (run under xvfb-run)").c_str());
        return;
    }
    // The simulated step is a fixed 1/30 s however long the frame really takes. Unlike the drawing
    // benchmark, this one includes the swap.
    for (auto _ : state) {
        view.app.Step(1.f / 30.f);
        view.Traverse();
        view.Draw();
        view.window.Swap();
    }
}
BENCHMARK(BM_IslandWholeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
