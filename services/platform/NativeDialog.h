#pragma once
// The platform's native dialog with a positive and a negative button, and the in-app store
// review request.
#include "engine/base/Log.h"

#include <functional>
#include <optional>
#include <string>

namespace ew::services {

enum class DialogButton { Positive, Negative };

struct DialogRequest {
    std::string title, text, positive, negative;
    bool operator==(const DialogRequest&) const = default;
};

class NativeDialog {
public:
    using Answered = std::function<void(DialogButton)>;
    virtual ~NativeDialog() = default;

    // Shows the dialog; `answered` is called once, with the button the player pressed (a dialog
    // dismissed any other way answers Negative).
    virtual void Show(const DialogRequest& request, Answered answered) = 0;
    virtual void RequestStoreReview() = 0;
};

// The embedded default where the platform has no dialog of its own (the desktop): the open
// dialog is kept as data for the game's interface to draw, and answered from there. One dialog
// is open at a time; a newer one dismisses the older, which answers Negative.
class InGameDialog final : public NativeDialog {
public:
    explicit InGameDialog(Log& log) : m_Log(log) {}

    void Show(const DialogRequest& request, Answered answered) override;
    // There is no store to review in on this device: the request is only logged.
    void RequestStoreReview() override;

    const std::optional<DialogRequest>& Open() const { return m_Open; }
    // The player pressed `button` on the open dialog; false when none is open.
    bool Answer(DialogButton button);

private:
    Log& m_Log;
    std::optional<DialogRequest> m_Open;
    Answered m_Answered;
};

} // namespace ew::services
