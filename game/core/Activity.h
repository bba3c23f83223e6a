#pragma once
// An activity: an on/off state entered and left through chains of tryers, with start and stop listeners.
// Registrations cannot be taken back; those bound to a destroyed object drop out on their own.
#include "game/core/Callback.h"

namespace ew {
class Log;
}

namespace ew::game {

class Activity {
public:
    Activity() = default;
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    bool Active() const { return m_Active; }

    void AddStartTryer(Tryer<> tryer) { m_StartTryers.Add(std::move(tryer)); }
    void AddStopTryer(Tryer<> tryer) { m_StopTryers.Add(std::move(tryer)); }
    void AddStartListener(Callback<> listener) { m_OnStart.Add(std::move(listener)); }
    void AddStopListener(Callback<> listener) { m_OnStop.Add(std::move(listener)); }

    // Every start tryer must approve; with none at all a warning is logged and nothing starts.
    bool TryStart();
    // Every stop tryer must approve; with none at all nothing stops (ForceStop still does).
    bool TryStop();
    void ForceStart();
    void ForceStop();

    // Where the missing-tryer warning goes: the owning device's log, handed over by the hub when it
    // wakes. The log outlives every component of its device. Without one the warning is dropped.
    void SetLog(Log* log) { m_Log = log; }

private:
    bool m_Active = false;
    CallbackList<bool()> m_StartTryers;
    CallbackList<bool()> m_StopTryers;
    CallbackList<void()> m_OnStart;
    CallbackList<void()> m_OnStop;
    Log* m_Log = nullptr;
};

} // namespace ew::game
