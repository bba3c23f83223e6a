// Interface costs per frame: laying out and listing what to draw, and finding the widget under a
// finger, over an inventory-sized tree (a canvas, 8 panels, 60 slots each with an icon and a count).
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Tree {
    ew::App app{ew::AppOptions{.name = "bench", .consoleLog = false}};
    // Declared after app because it refers to a service of that app and members are initialized in
    // order.
    ew::UiService& ui = ew::GetUi(app);
    int graphics = 0;

    Tree() {
        ew::Scene& scene = app.Scenes().ActiveScene();
        ew::SceneObject& root = scene.CreateObject("Canvas");
        root.AddComponent<ew::Canvas>();
        for (int p = 0; p < 8; ++p) {
            ew::SceneObject& panel = scene.CreateObject("Panel", &root);
            auto& pn = ew::EnsureRectNode(panel);
            // Panels sit 160 apart and are 150 wide, so their positions run from -560 to 560 with
            // a gap of 10 between neighbours.
            pn.SetAnchoredPosition({-560.f + p * 160.f, 0.f});
            pn.SetSizeDelta({150.f, 700.f});
            panel.AddComponent<ew::Image>();
            ++graphics;
            for (int s = 0; s < 60; ++s) {
                ew::SceneObject& slot = scene.CreateObject("Slot", &panel);
                auto& sn = ew::EnsureRectNode(slot);
                sn.SetAnchors({0.f, 1.f}, {0.f, 1.f});
                // Three columns and twenty rows from the top left corner: slot 59 lands in column
                // 2, row 19, at (125, -690).
                sn.SetAnchoredPosition({25.f + (s % 3) * 50.f, -25.f - (s / 3) * 35.f});
                sn.SetSizeDelta({45.f, 30.f});
                slot.AddComponent<ew::Image>();
                slot.AddComponent<ew::Button>();
                ew::SceneObject& icon = scene.CreateObject("Icon", &slot);
                ew::EnsureRectNode(icon).Stretch();
                // Icons and counts cover the whole slot, so they must not take raycasts, or they
                // would be hit before the slot's own image.
                icon.AddComponent<ew::Image>().SetRaycastTarget(false);
                ew::SceneObject& count = scene.CreateObject("Count", &slot);
                ew::EnsureRectNode(count).Stretch();
                auto& text = count.AddComponent<ew::Text>();
                text.SetText("<color=yellow>x12</color>");
                text.SetRaycastTarget(false);
                // The slot, its icon and its count; with one image per panel this makes 8 * (1 +
                // 60 * 3) = 1448 in all.
                graphics += 3;
            }
        }
    }
};

void BM_BuildDrawList(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) benchmark::DoNotOptimize(tree.ui.BuildDrawList());
    state.counters["graphics"] = tree.graphics;
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll(benchmark::State& state) {
    Tree tree;
    // Asks the event system directly, so no driver work is part of this time.
    for (auto _ : state) benchmark::DoNotOptimize(tree.ui.Events().RaycastAll({400.f, 500.f}));
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

void BM_TapThroughDriver(benchmark::State& state) {
    Tree tree;
    // Made once before the loop, like the tree, so only the taps are timed.
    ew::UiDriver driver(tree.app);
    for (auto _ : state) driver.Tap({400.f, 500.f});
}
BENCHMARK(BM_TapThroughDriver)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
