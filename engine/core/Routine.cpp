#include "engine/core/Routine.h"

#include "engine/core/Clock.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace ew {

void Routine::promise_type::unhandled_exception() {
    // Nothing is thrown across components; an exception escaping a routine is a programming error.
    std::fputs("emberwild: exception escaped a routine\n", stderr);
    std::terminate();
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : m_Entries)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(const void* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = m_NextId++;
    m_Entries.push_back({id, owner, h});
    // Runs at once until its first wait, like a call.
    ++m_PumpDepth;
    ResumeOnce(h);
    --m_PumpDepth;
    if (h.done()) {
        Sweep();
        // Finished during its first run: the handle names nothing running, but stays unique.
        return {id};
    }
    return {id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : m_Entries)
        if (e.id == handle.id) e.stopped = true;
    Sweep();
}

void RoutineScheduler::StopAll(const void* owner) {
    for (auto& e : m_Entries)
        if (e.owner == owner) e.stopped = true;
    Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
        return e.id == handle.id && !e.stopped && e.handle && !e.handle.done();
    });
}

int RoutineScheduler::Count() const {
    return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) {
        return !e.stopped && e.handle && !e.handle.done();
    }));
}

void RoutineScheduler::AfterPhysicsStep() {
    ++m_PhysicsSteps;
    Pump(Phase::Physics);
}

void RoutineScheduler::AfterUpdate() { Pump(Phase::Frame); }

void RoutineScheduler::Pump(Phase phase) {
    ++m_PumpDepth;
    // Routines started during this pump already ran their first part; they wait for the next one.
    size_t count = m_Entries.size();
    for (size_t i = 0; i < count && i < m_Entries.size(); ++i) {
        if (m_Entries[i].stopped || !m_Entries[i].handle || m_Entries[i].handle.done()) continue;
        Drive(m_Entries[i].handle, phase);
    }
    --m_PumpDepth;
    Sweep();
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, Phase phase) const {
    using K = Routine::WaitKind;
    switch (p.kind) {
    case K::None: return true;
    case K::Frame: return phase == Phase::Frame && m_Clock.FrameCount() > p.stampFrame;
    // The tolerance keeps frame times that add up to the wait (5 x 0.02 s = 0.1 s) from losing a frame.
    case K::Seconds: return phase == Phase::Frame && m_Clock.Time() + 1e-6 >= p.deadline;
    case K::SecondsRealtime: return phase == Phase::Frame && m_Clock.UnscaledTime() + 1e-6 >= p.deadline;
    case K::PhysicsStep: return phase == Phase::Physics && m_PhysicsSteps > p.stampPhysicsStep;
    case K::Until:
        return phase == Phase::Frame && m_Clock.FrameCount() > p.stampFrame && (!p.until || p.until());
    case K::Child: return false;
    }
    return false;
}

void RoutineScheduler::Stamp(Routine::promise_type& p) {
    // Waiting for the next frame from between frames means the very next one.
    p.stampFrame = m_Clock.InFrame() ? m_Clock.FrameCount() : m_Clock.FrameCount() - 1;
    p.stampPhysicsStep = m_PhysicsSteps;
    if (p.kind == Routine::WaitKind::Seconds) p.deadline = m_Clock.Time() + p.seconds;
    if (p.kind == Routine::WaitKind::SecondsRealtime) p.deadline = m_Clock.UnscaledTime() + p.seconds;
}

bool RoutineScheduler::Drive(Routine::Handle h, Phase phase) {
    auto& p = h.promise();
    if (p.kind == Routine::WaitKind::Child) {
        if (p.child && !p.child.done()) Drive(p.child, phase);
        if (p.child && !p.child.done()) return false;
    } else if (!Ready(p, phase)) {
        return false;
    }
    ResumeOnce(h);
    return true;
}

void RoutineScheduler::ResumeOnce(Routine::Handle h) {
    for (;;) {
        auto& p = h.promise();
        if (p.child) {
            p.child.destroy();
            p.child = {};
        }
        p.kind = Routine::WaitKind::None;
        p.until = nullptr;
        h.resume();
        if (h.done()) return;
        Stamp(p);
        if (p.kind != Routine::WaitKind::Child) return;
        // A child starts at once, in the same frame; if it ends without waiting, the parent goes on.
        ResumeOnce(p.child);
        if (!p.child.done()) return;
    }
}

void RoutineScheduler::Sweep() {
    // Frames are only destroyed when no routine is running, so a routine may stop itself.
    if (m_PumpDepth > 0) return;
    std::erase_if(m_Entries, [](Entry& e) {
        if (e.stopped || !e.handle || e.handle.done()) {
            if (e.handle) e.handle.destroy();
            return true;
        }
        return false;
    });
}

} // namespace ew
