/*
 * Switches an on/off state, asking the tryers first in the Try calls and skipping them in the
 * Force calls. The flag changes before the listeners run, so a listener that reads Active() sees
 * the new state.
 */
#include "game/core/Activity.h"

#include "engine/base/Log.h"

namespace ew::game {

bool Activity::TryStart() {
    if (m_Active) return false;
    if (m_StartTryers.Empty()) {
        if (m_Log)
            m_Log->Warning("[Activity] - You tried to start an activity which has no tryer (if no one checks if "
                           "the activity can start, it won't start).");
        return false;
    }
    if (!m_StartTryers.AllApprove()) return false;
    // A tryer may have forced it on meanwhile; the listeners run once per transition.
    if (m_Active) return false;
    m_Active = true;
    m_OnStart.Invoke();
    return true;
}

bool Activity::TryStop() {
    if (!m_Active || m_StopTryers.Empty()) return false;
    if (!m_StopTryers.AllApprove()) return false;
    // A stop tryer may itself have called ForceStop; returning here keeps the stop listeners from
    // running twice.
    if (!m_Active) return false;
    m_Active = false;
    m_OnStop.Invoke();
    return true;
}

void Activity::ForceStart() {
    if (m_Active) return;
    m_Active = true;
    m_OnStart.Invoke();
}

void Activity::ForceStop() {
    if (!m_Active) return;
    m_Active = false;
    m_OnStop.Invoke();
}

} // namespace ew::game
