// Event primitives and the frame loop, each beside the plain C++ it replaces:
//  - a message sent to N listeners against a loop calling N std::functions;
//  - one frame of a scene of 10,000 updating components against a loop of 10,000 virtual calls.
#include "engine/core/Core.h"
#include "game/core/Message.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using ew::game::Callback;
using ew::game::Message;

// ---- message against std::function ----

void StdFunctionLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int counter = 0;
    std::vector<std::function<void()>> listeners;
    for (int i = 0; i < n; ++i) listeners.emplace_back([&counter] { ++counter; });
    for (auto _ : state) {
        for (auto& listener : listeners) listener();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(StdFunctionLoop)->Arg(1)->Arg(8)->Arg(64);

// Lambdas: the closest match to the std::function baseline.
void MessageToLambdas(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int counter = 0;
    Message<> message;
    for (int i = 0; i < n; ++i) message.AddListener(Callback<>::Unowned([&counter] { ++counter; }));
    for (auto _ : state) {
        message.Send();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MessageToLambdas)->Arg(1)->Arg(8)->Arg(64);

class Listener : public ew::Component {
public:
    explicit Listener(int& counter) : m_Counter(&counter) {}
    void Hear() { ++*m_Counter; }

private:
    int* m_Counter;
};

// Member functions of components, each guarded by its component's life: how the game registers.
void MessageToComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int counter = 0;
    ew::App app(ew::AppOptions{.name = "bench", .seed = 1, .consoleLog = false});
    auto& object = app.Scenes().ActiveScene().CreateObject("listeners");
    Message<> message;
    for (int i = 0; i < n; ++i) message.AddListener({object.AddComponent<Listener>(counter), &Listener::Hear});
    for (auto _ : state) {
        message.Send();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MessageToComponents)->Arg(1)->Arg(8)->Arg(64);


// Baseline for the above: std::functions calling the same member functions.
void StdFunctionToComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int counter = 0;
    ew::App app(ew::AppOptions{.name = "bench", .seed = 1, .consoleLog = false});
    auto& object = app.Scenes().ActiveScene().CreateObject("listeners");
    std::vector<std::function<void()>> listeners;
    for (int i = 0; i < n; ++i) {
        Listener* l = &object.AddComponent<Listener>(counter);
        listeners.emplace_back([l] { l->Hear(); });
    }
    for (auto _ : state) {
        for (auto& listener : listeners) listener();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(StdFunctionToComponents)->Arg(1)->Arg(8)->Arg(64);

// ---- one frame against virtual calls ----

constexpr int kComponents = 10000;

// Each keeps its own count, as components keep their own state.
class Ticker : public ew::Component {
public:
    long Ticks() const { return m_Ticks; }

protected:
    void Update() override { ++m_Ticks; }

private:
    long m_Ticks = 0;
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
    void Update() override { ++ticks; }
    long ticks = 0;
};
// Another kind in the list keeps the compiler from turning the loop into direct, inlined calls,
// which the engine's loop over unknown component types cannot do either.
struct OtherTicker : PlainBase {
    void Update() override { ticks += 2; }
    long ticks = 0;
};

void VirtualCallLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> items;
    items.push_back(std::make_unique<OtherTicker>());
    for (int i = 1; i < kComponents; ++i) items.push_back(std::make_unique<PlainTicker>());
    for (auto _ : state) {
        for (auto& item : items) item->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(VirtualCallLoop);

// One object per component, as a scene of props and creatures has.
void FrameOfTenThousandComponents(benchmark::State& state) {
    ew::App app(ew::AppOptions{.name = "bench", .seed = 1, .consoleLog = false});
    auto& scene = app.Scenes().ActiveScene();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kComponents; ++i) tickers.push_back(&scene.CreateObject("ticker").AddComponent<Ticker>());
    app.Step(0.02f); // starts everyone and drops the hooks nobody overrides
    for (auto _ : state) {
        app.Step(0.02f);
        benchmark::ClobberMemory();
    }
    for (Ticker* t : tickers)
        if (t->Ticks() != static_cast<long>(state.iterations()) + 1) state.SkipWithError("updates were missed");
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(FrameOfTenThousandComponents);

} // namespace
BENCHMARK_MAIN();
