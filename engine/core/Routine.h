#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine C_Burn() { while (burning) { co_await WaitSeconds(0.1f); Tick(); } }
//   StartRoutine(C_Burn());
//
// A routine runs at once until its first wait, then resumes on later frames. It is stopped when its
// component is disabled or destroyed. A routine may co_await another routine, which then runs to its end.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ew {

class Routine {
public:
    enum class WaitKind { None, Frame, Seconds, SecondsRealtime, PhysicsStep, Until, Child };

    struct promise_type {
        WaitKind kind = WaitKind::None;
        double seconds = 0;
        double deadline = 0;
        int64_t stampFrame = 0;
        int64_t stampPhysicsStep = 0;
        std::function<bool()> until;
        std::coroutine_handle<promise_type> child;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        [[noreturn]] void unhandled_exception();
        ~promise_type() {
            if (child) child.destroy();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(m_Handle); }
    Handle Release() { return std::exchange(m_Handle, {}); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !m_Handle; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().kind = WaitKind::Child;
        parent.promise().child = Release();
    }
    void await_resume() const noexcept {}

private:
    Handle m_Handle;
};

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().kind = Routine::WaitKind::Frame; }
    void await_resume() const noexcept {}
};

// Resume on the first frame at which this many seconds of scaled game time have passed.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().kind = Routine::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// As WaitSeconds, in unscaled time.
struct WaitSecondsRealtime {
    explicit WaitSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().kind = Routine::WaitKind::SecondsRealtime;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Resume right after the next physics step.
struct WaitPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().kind = Routine::WaitKind::PhysicsStep; }
    void await_resume() const noexcept {}
};

// Resume on the first frame (from the next one on) at which the condition holds.
// g++ 12 destroys a closure written inside a co_await expression twice, so a closure that owns
// something (a shared_ptr, a string) would free it twice. Such a condition does not compile: capture
// `this` or references, or build the std::function first and pass it in.
template <class F>
concept SafeWaitCondition = std::same_as<std::remove_cvref_t<F>, std::function<bool()>> ||
                            (std::is_trivially_destructible_v<std::remove_cvref_t<F>> &&
                             std::is_invocable_r_v<bool, F&>);
struct WaitUntil {
    template <SafeWaitCondition F>
    explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().kind = Routine::WaitKind::Until;
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Clock;

// The device's running routines. Components start and stop theirs through Component.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : m_Clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(const void* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const void* owner);
    bool IsRunning(RoutineHandle handle) const;
    int Count() const;

    // Driven by the app's frame loop.
    void AfterPhysicsStep();
    void AfterUpdate();

private:
    enum class Phase { Frame, Physics };
    struct Entry {
        uint64_t id;
        const void* owner;
        Routine::Handle handle;
        bool stopped = false;
    };

    void Pump(Phase phase);
    bool Drive(Routine::Handle h, Phase phase); // true when h may have advanced
    void ResumeOnce(Routine::Handle h);
    bool Ready(const Routine::promise_type& p, Phase phase) const;
    void Stamp(Routine::promise_type& p);
    void Sweep();

    const Clock& m_Clock;
    std::vector<Entry> m_Entries;
    uint64_t m_NextId = 1;
    int64_t m_PhysicsSteps = 0;
    int m_PumpDepth = 0;
};

} // namespace ew
