// The inventory with its screen: adding through the controller into slots that redraw, and a
// drag that moves a stack between two slots, as the player does it.
#include "content/items/ItemContent.h"
#include "content/screens/InventoryScreen.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GUIController.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ew;
using namespace ew::game;

struct Device {
    Device() : app(AppOptions{.name = "bench", .seed = 1, .consoleLog = false}), driver(app) {
        GetUi(app).SetScreenSize({1280.f, 720.f});
        screen = content::BuildInventoryScreen(app.Scenes().ActiveScene(), content::LoadItemDatabase(app.GetLog()));
        app.Step(0.02f);
    }
    Slot& SlotOf(const char* container, int i) { return *screen.gui->FindContainer(container)->Slots().at(i); }
    App app;
    UiDriver driver;
    content::InventoryScreen screen;
};

// 1,000 stones one at a time into 24 slots shown on screen (stack size 30 in the game's data).
void BM_Add1000ThroughTheController(benchmark::State& state) {
    Device d;
    int added = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) d.screen.inventory->AddItemToCollection("Stone", 1, "Inventory", added);
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        d.screen.inventory->RemoveItemsFromCollection("Inventory");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Add1000ThroughTheController);

// One drag of a stack from one slot to another (press, five moves, release), then the frame that
// clears the dragged picture away.
void BM_DragAStack(benchmark::State& state) {
    Device d;
    d.screen.inventory->InventoryAction();
    for (int i = 0; i < 20; ++i) d.app.Step(0.02f);
    int added = 0;
    d.screen.inventory->AddItemToCollection("Stone", 10, "Inventory", added);
    const Vector2 a = d.driver.CenterOf(d.SlotOf("Inventory", 0).GetObject());
    const Vector2 b = d.driver.CenterOf(d.SlotOf("Inventory", 1).GetObject());
    bool forth = true;
    for (auto _ : state) {
        d.driver.Drag(forth ? a : b, forth ? b : a);
        d.app.Step(0.02f);
        forth = !forth;
    }
    if (d.screen.inventory->GetItemCount("Stone") != 10) state.SkipWithError("the stack was lost");
}
BENCHMARK(BM_DragAStack);

} // namespace

BENCHMARK_MAIN();
