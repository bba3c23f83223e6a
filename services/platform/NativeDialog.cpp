/*
 * Holds at most one open dialog, as a request and its callback that are set together and cleared
 * together.
 */
#include "services/platform/NativeDialog.h"

namespace ew::services {

void InGameDialog::Show(const DialogRequest& request, Answered answered) {
    // Must run before the members are overwritten, or the older dialog's callback would be lost.
    Answer(DialogButton::Negative);
    m_Open = request;
    m_Answered = std::move(answered);
}

bool InGameDialog::Answer(DialogButton button) {
    if (!m_Open) return false;
    // Cleared first: the answer may open the next dialog.
    Answered answered = std::move(m_Answered);
    m_Open.reset();
    m_Answered = nullptr;
    if (answered) answered(button);
    return true;
}

void InGameDialog::RequestStoreReview() { m_Log.Info("Store review requested (no store on this device)"); }

} // namespace ew::services
