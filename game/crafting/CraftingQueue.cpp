/*
 * Answers the inventory controller's CraftItem and runs the accepted orders one after another.
 * Try_CraftItem checks the order, builds an entry, lets it take the ingredients, then either
 * begins it or puts it in m_Queue. The active entry is held in m_ActiveElement and not in m_Queue;
 * its Complete message, or its Cancel, leads to StartNext, which begins the entry at the back.
 */
#include "game/crafting/CraftingQueue.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectNode.h"
#include "game/crafting/CraftData.h"
#include "game/crafting/QueueElement.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"

namespace ew::game {

void CraftingQueue::Start() {
    if (!m_Inventory) {
        GetLog().Error("The inventory is not assigned as a reference in the inspector!");
        return;
    }
    InventoryController* controller = InventoryController::Find(GetScene());
    if (!controller) {
        GetLog().Error("[CraftingQueue] - No inventory controller in the scene; nothing can be crafted.");
        return;
    }
    m_Controller = Ref<InventoryController>(controller);
    controller->CraftItem.SetTryer(Tryer<std::shared_ptr<CraftData>&>(*this, &CraftingQueue::Try_CraftItem));
}

// Counts the entry objects themselves, so the active one is included. A finished entry can still
// be in the scene while its destruction is pending, and must not take up a place.
int CraftingQueue::CountElements() const {
    const SceneObject* parent = m_QueueParent ? m_QueueParent.Get() : &GetObject();
    int count = 0;
    for (const QueueElement* element : parent->GetComponentsInChildren<QueueElement>())
        if (!element->IsFinished() && !element->GetObject().IsDestroyRequested()) ++count;
    return count;
}

// Each requirement is per unit: 3 of an item for an order of 4 needs 12 in the inventory. A recipe
// that requires nothing passes.
bool CraftingQueue::HasIngredients(const CraftData& order) const {
    const ItemContainer* inventory = m_Inventory.Get();
    if (!inventory || !order.Result || !order.Result->m_Recipe) return false;
    for (const RequiredItem& r : order.Result->m_Recipe->m_RequiredItems)
        if (inventory->GetItemCount(r.m_Name) < r.m_Amount * order.Amount) return false;
    return true;
}

bool CraftingQueue::Try_CraftItem(const std::shared_ptr<CraftData>& craftData) {
    // An order the queue takes always has all its ingredients, so crafting never makes something
    // out of nothing.
    if (!craftData || craftData->Amount < 1 || !HasIngredients(*craftData)) return false;
    // Counted before the new entry is made, which would otherwise count itself and never find the
    // queue idle.
    const int count = CountElements();
    if (count >= m_MaxElements) return false;
    SceneObject* parent = m_QueueParent ? m_QueueParent.Get() : &GetObject();
    SceneObject* made = GetApp().Instantiate(m_QueueElementTemplate, Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f),
                                             &parent->GetTransform());
    QueueElement* element = made ? made->GetComponent<QueueElement>() : nullptr;
    if (!element) {
        GetLog().Error("[CraftingQueue] - The entry template makes no queue entry; the order is refused.");
        if (made) GetApp().Destroy(*made);
        return false;
    }
    made->SetActive(true);
    made->GetTransform().SetAsFirstSibling(); // the newest order is drawn first
    RectNode& node = EnsureRectNode(*made);
    node.SetAnchoredPosition(Vector2(0.f));
    node.SetScale(1.f);
    // This takes the ingredients, so every refusal has to come before it.
    element->Initialize(craftData, *m_Inventory);
    element->Cancel.AddListener(Callback<QueueElement&>(*this, &CraftingQueue::On_ElementCancel));
    if (count == 0) Begin(*element);
    else m_Queue.insert(m_Queue.begin(), Ref<QueueElement>(element));
    return true;
}

// Complete is connected before the start because an order of instant recipes finishes inside
// StartCrafting.
void CraftingQueue::Begin(QueueElement& element) {
    m_ActiveElement = Ref<QueueElement>(element);
    element.Complete.AddListener(Callback<>(*this, &CraftingQueue::StartNext));
    element.StartCrafting();
}

void CraftingQueue::StartNext() {
    m_ActiveElement.Reset();
    std::erase_if(m_Queue, [](const Ref<QueueElement>& e) { return !e || e->IsFinished(); });
    if (m_Queue.empty()) return;
    QueueElement& oldest = *m_Queue.back();
    // Removed before it begins: an instant order calls StartNext again from within Begin, and must
    // not find itself still waiting. With A active and B then C added, m_Queue is C, B, and B is
    // taken here.
    m_Queue.pop_back();
    Begin(oldest);
}

void CraftingQueue::On_ElementCancel(QueueElement& element) {
    std::erase_if(m_Queue, [&](const Ref<QueueElement>& e) { return e.Get() == &element; });
    // Cancelling a waiting entry only removes it; the next order begins only if the active one was
    // cancelled.
    if (m_ActiveElement.Get() == &element) StartNext();
}

} // namespace ew::game
