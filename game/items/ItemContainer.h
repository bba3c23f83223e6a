#pragma once
// A named group of slots on screen ("Inventory", "Hotbar", "Loot", an equipment place, a station's
// places). It builds one slot per holder it is given, forwards its slots' events, and adds, removes
// and counts items over its slots in order.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/ui/EventSystem.h"
#include "game/core/Callback.h"
#include "game/core/Message.h"
#include "game/items/ItemHolder.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ew {
class Window;
}

namespace ew::game {

class ItemDatabase;
class SavableItem;
class Slot;

using SlotList = std::vector<Ref<Slot>>;
using SlotSpan = std::span<const Ref<Slot>>;

class ItemContainer : public Component {
public:
    using PointerAction = CallbackList<void(PointerEventData&, Slot&)>;
    using BaseAction = CallbackList<void(BaseEventData&, Slot&)>;
    using DragAction = CallbackList<void(PointerEventData&, Slot&, ItemContainer&)>;

    // Authored.
    std::string _Name;
    Ref<ew::Window> m_Window;     // the window showing the container, or none
    ObjectTemplate m_SlotTemplate; // builds a slot (a Slot on its root) when more are needed
    Ref<SceneObject> m_SlotsParent;
    int m_PreviewSize = 0;
    std::vector<std::string> m_RequiredCategories; // copied to every slot the container makes
    std::vector<std::string> m_RequiredProperties;

    Message<Slot&> Slot_Refreshed;
    PointerAction Slot_PointerDown;
    PointerAction Slot_PointerUp;
    BaseAction Slot_Select;
    DragAction Slot_BeginDrag;
    DragAction Slot_Drag;
    DragAction Slot_EndDrag;

    const std::string& Name() const { return _Name; }
    // False before Setup; then true without a window, else the window's state.
    bool IsOpen() const;
    bool IsSetUp() const { return m_SetUp; }
    // Active slots, one per holder, in order.
    const SlotList& Slots() const { return m_Slots; }
    const ItemHolderList& ItemHolders() const { return m_ItemHolders; }

    void Setup(const ItemHolderList& holders);
    void Setup(const std::shared_ptr<ItemHolder>& holder);

    // Offers `amount` items to the slots in order; true when something was placed.
    bool TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount, int& added,
                    const ItemProperty::PropertyValueList* customPropertyValues = nullptr);
    bool TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount);
    // By name, looked up in the inventory controller's database.
    bool TryAddItem(std::string_view name, int amount, int& added);
    bool TryAddItem(std::string_view name, int amount);
    // Offers an existing instance (its definition, count and property values); the instance
    // itself is not placed.
    bool TryAddItem(const SavableItem& item);
    bool TryAddItem(const SavableItem& item, int& added);
    // Offers them to slot `slotId` only.
    bool TryAddItem(const std::shared_ptr<const ItemData>& itemData, int amount, int slotId, int& added);

    // Empties the first slot holding exactly this instance.
    bool TryRemoveItem(const SavableItem& item);
    void RemoveItems(std::string_view itemName, int amount);
    void RemoveItems(std::string_view itemName, int amount, int& removed);

    // Moves every item of the other container here. What does not fit stays where it was.
    void AddAllFrom(ItemContainer& container);

    int GetItemCount(int itemID) const;
    int GetItemCount(std::string_view itemName) const;

    // The holders of the active slots, in order.
    ItemHolderList SlotHolders() const;

protected:
    void OnDestroy() override;

private:
    void GatherSlots();
    void Listen(Slot& slot);
    void StopListening(Slot& slot);
    const ItemDatabase* Database() const;

    void On_SlotRefreshed(Slot& slot);
    void On_SlotPointerDown(PointerEventData& e, Slot& slot);
    void On_SlotPointerUp(PointerEventData& e, Slot& slot);
    void On_SlotSelect(BaseEventData& e, Slot& slot);
    void On_SlotBeginDrag(PointerEventData& e, Slot& slot);
    void On_SlotDrag(PointerEventData& e, Slot& slot);
    void On_SlotEndDrag(PointerEventData& e, Slot& slot);

    SlotList m_AllSlots; // every slot under the container, active or not
    SlotList m_Slots;    // the first m_ItemHolders.size() of them
    bool m_Gathered = false;
    ItemHolderList m_ItemHolders;
    bool m_SetUp = false;
};

} // namespace ew::game
