/*
 * Fills one message box and wires its close button to the manager passed in.
 */
#include "game/frontend/MessageTemplate.h"

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/frontend/MessageManager.h"

namespace ew::game {

void MessageTemplate::ShowMessage(MessageManager& m, const std::string& t, const std::string& d) {
    if (title) title->SetText(t);
    if (description) description->SetText(d);
    // The Ref is tested at the click, as the manager may be gone by then.
    if (closeButton) closeButton->onClick.AddListener([manager = Ref<MessageManager>(m)] {
        if (manager) manager->HideMessage();
    });
}

} // namespace ew::game
