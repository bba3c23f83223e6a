#pragma once
// The terms window: links to the terms and privacy documents, accept and decline.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace ew {
class SceneObject;
}

namespace ew::game {

class PrivacyTermsWindow : public Component {
public:
    Ref<SceneObject> mainMenuWindow;

    void Init(SceneObject& mm) { mainMenuWindow = Ref<SceneObject>(mm); }
    void OpenURL(const std::string& url);
    void AcceptTerms();
    // Declining quits.
    void Exit();
};

} // namespace ew::game
