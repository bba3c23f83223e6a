#pragma once
// The crafting queue: the tryer of the inventory controller's CraftItem. Every accepted order
// becomes a QueueElement (its ingredients taken at once); one crafts at a time, oldest first, and
// at most m_MaxElements exist together.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"

#include <memory>
#include <vector>

namespace ew::game {

class InventoryController;
class ItemContainer;
class QueueElement;
struct CraftData;

class CraftingQueue : public Component {
public:
    // Authored.
    Ref<ItemContainer> m_Inventory;
    ObjectTemplate m_QueueElementTemplate; // builds a QueueElement on its root
    Ref<SceneObject> m_QueueParent;        // entries go here, the newest first
    int m_MaxElements = 8;

    // Waiting orders, the newest first.
    const std::vector<Ref<QueueElement>>& Waiting() const { return m_Queue; }
    QueueElement* ActiveElement() const { return m_ActiveElement.Get(); }
    // Entries crafting or waiting now.
    int CountElements() const;

    bool Try_CraftItem(const std::shared_ptr<CraftData>& craftData);

protected:
    void Start() override;

private:
    bool HasIngredients(const CraftData& order) const;
    void StartNext();
    void Begin(QueueElement& element);
    void On_ElementCancel(QueueElement& element);

    std::vector<Ref<QueueElement>> m_Queue;
    Ref<QueueElement> m_ActiveElement;
    Ref<InventoryController> m_Controller;
};

} // namespace ew::game
