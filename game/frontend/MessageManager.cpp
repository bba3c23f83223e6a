/*
 * Stacks message boxes under one container and closes them newest first. ShowMessage switches the
 * container on, instantiates a box as its child and hands it the texts; the box's close button
 * later leads to HideMessage. The open boxes are not stored in a list of their own: the
 * container's children are that list, so child order is stacking order.
 */
#include "game/frontend/MessageManager.h"

#include "engine/core/Core.h"
#include "game/frontend/MessageTemplate.h"

namespace ew::game {

void MessageManager::ShowMessage(const std::string& t, const std::string& d) {
    SceneObject* container = messageRect.Get();
    if (!container || !messageTemplate.build) {
        GetLog().Error("[MessageManager] - No container or box template; not shown: {}: {}", t, d);
        return;
    }
    container->SetActive(true);
    SceneObject* box = GetApp().Instantiate(messageTemplate, Vector3(0.f), Quaternion(), &container->GetTransform());
    auto* filler = box ? box->GetComponent<MessageTemplate>() : nullptr;
    if (!filler) {
        GetLog().Error("[MessageManager] - The box template has no MessageTemplate; not shown: {}: {}", t, d);
        // Without the component the box would have no texts and no wired close button, so it is
        // not left on screen.
        if (box) GetApp().Destroy(*box);
        return;
    }
    filler->ShowMessage(*this, t, d);
}

void MessageManager::HideMessage() {
    SceneObject* container = messageRect.Get();
    if (!container) return;
    // Boxes already closed this frame wait for the frame's end to go; they no longer count.
    SceneObject* newest = nullptr;
    int open = 0;
    for (const auto& child : container->Children())
        if (!child->IsDestroyRequested()) {
            newest = child.get();
            ++open;
        }
    // The count still includes the box about to go: with two open the container stays on, with one
    // or none it hides.
    if (open <= 1) container->SetActive(false);
    if (newest) GetApp().Destroy(*newest);
}

std::vector<MessageTemplate*> MessageManager::OpenBoxes() const {
    std::vector<MessageTemplate*> boxes;
    if (SceneObject* container = messageRect.Get())
        for (const auto& child : container->Children())
            if (!child->IsDestroyRequested())
                if (auto* box = child->GetComponent<MessageTemplate>()) boxes.push_back(box);
    return boxes;
}

MessageManager* MessageManager::Find(const Scene& scene) { return scene.FindFirstComponent<MessageManager>(true); }

} // namespace ew::game
