#pragma once
// The row of quick slots on screen: the item in the selected slot is the item in the player's hands.
// A slot is selected by tapping it, by scrolling or by a digit key; the selection asks the player's
// hub to equip that slot's item and follows the slot's content. A selection frame marks the slot,
// the aim buttons show only while a ranged item is in hand, and an item used up in hand leaves the
// hotbar.
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/core/GUIController.h"
#include "game/items/ItemContainer.h"

#include <string>
#include <vector>

namespace ew {
class Image;
class SceneObject;
} // namespace ew

namespace ew::game {

class Slot;

class Hotbar : public GUIBehaviour {
public:
    static constexpr const char* kFrameName = "Frame";

    int m_FirstSelected = 0;
    bool m_EnableScrolling = true;
    float m_ScrollThreeshold = 0.3f;
    bool m_SelectByDigits = true;
    float m_SelectedSlotScale = 1.f;
    Color m_FrameColor{0.f, 1.f, 1.f, 1.f};
    std::string m_FrameSprite;
    std::vector<Ref<SceneObject>> m_AimButtons; // shown only for ranged items

    // Called by the game controller after each spawn: attaches to the local player's hub.
    void SetPlayer();
    // Clamped to the slots; asks to equip the slot's item (none for an empty slot).
    void TrySelectSlot(int index);
    // The selected slot's index among the hotbar slots; -1 when none is selected.
    int GetSelectedItemIndex() const;
    Slot* SelectedSlot() const { return m_SelectedSlot.Get(); }
    Image* Frame() const { return m_Frame.Get(); }
    const SlotList& HotbarSlots() const { return m_HotbarSlots; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool Try_DestroyEquippedItem();
    void On_ItemChanged();
    void On_SleepStopped();
    void On_SlotRefreshed(Slot& slot);
    void On_SlotPointerUp(PointerEventData& e, Slot& slot);
    int IndexOf(const Slot& slot) const;
    void SelectByDigits();
    void Scroll(float value);

    Ref<ItemContainer> m_HotbarContainer;
    SlotList m_HotbarSlots;
    Ref<Slot> m_SelectedSlot;
    int m_LastIndex = 0;
    float m_CurScrollValue = 0.f;
    Ref<Image> m_Frame;
    Ref<PlayerEventHandler> m_Attached;
};

} // namespace ew::game
