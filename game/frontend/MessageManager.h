#pragma once
// The menu's modal message boxes: each ShowMessage stacks a new box on top of the open ones;
// closing takes the newest away, and the container hides with the last one.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"

#include <string>

namespace ew {
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {

class MessageTemplate;

class MessageManager : public Component {
public:
    Ref<SceneObject> messageRect;
    // One box: an object carrying a MessageTemplate.
    ObjectTemplate messageTemplate;

    void ShowMessage(const std::string& t, const std::string& d);
    void HideMessage();

    // Boxes open now, oldest first (the newest is drawn on top).
    std::vector<MessageTemplate*> OpenBoxes() const;

    // The scene's message boxes, or none.
    static MessageManager* Find(const Scene& scene);
};

} // namespace ew::game
