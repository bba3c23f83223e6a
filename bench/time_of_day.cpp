// The island's day and night per frame: one frame of a scene holding only the sun, the moon, the
// time of day and the ambience, beside one frame of an empty scene (the frame loop alone), and the
// two ambience loops made when the map is built.
#include "content/world/DayNight.h"
#include "engine/core/Core.h"

#include <benchmark/benchmark.h>

namespace {

ew::AppOptions Options() { return ew::AppOptions{.name = "bench", .seed = 1, .consoleLog = false}; }

void EmptyFrame(benchmark::State& state) {
    ew::App app(Options());
    for (auto _ : state) app.Step(1.f / 60.f);
}
BENCHMARK(EmptyFrame);

void DayNightFrame(benchmark::State& state) {
    ew::App app(Options());
    ew::content::BuildDayNight(app.Scenes().ActiveScene());
    app.Step(1.f / 60.f);
    for (auto _ : state) app.Step(1.f / 60.f);
}
BENCHMARK(DayNightFrame);

void AmbienceClips(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ew::content::MakeDayAmbienceClip());
        benchmark::DoNotOptimize(ew::content::MakeNightAmbienceClip());
    }
}
BENCHMARK(AmbienceClips)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
