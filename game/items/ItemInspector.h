#pragma once
// The item panel of the inventory: tapping an item in any container shows its name, descriptions,
// icon, durability and magazine, with up to three actions: consume (eat, drink, heal), dismantle
// (part of the recipe's materials back) and drop (thrown into the world).
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GUIController.h"
#include "game/items/PanelSelection.h"
#include "game/player/SoundPlayer.h"

#include <memory>
#include <string_view>
#include <vector>

namespace ew {
class Button;
class Image;
class Text;
class Window;
} // namespace ew

namespace ew::game {

class ItemContainer;
class ItemHolder;
class Slot;

class ItemInspector : public GUIBehaviour {
public:
    static constexpr float kConsumeCooldown = 3.f;
    static constexpr float kDismantleReturn = 0.6f;

    Ref<Slot> InspectedSlot;

    // Authored.
    Ref<ew::Window> m_Window;
    Ref<Text> m_ItemName;
    Ref<Text> m_MainDescription;
    Ref<Text> m_SecondaryDescription;
    Ref<Text> m_Magazine;
    Ref<Image> m_Icon;
    Ref<Image> m_DurabilityBar; // a filled image
    Ref<Button> m_DropButton;
    Ref<Button> m_ConsumeButton;
    Ref<Button> m_DismantleButton;
    SoundPlayer m_ItemDropAudio;
    SoundPlayer m_DismantleAudio;
    float m_ConsumeVolume = 0.6f;
    // The clips an item's "Consume Sound" names, found by name.
    std::vector<AudioClipPtr> m_ConsumeClips;
    // Whose slots can be inspected; every container of the interface controller when left empty.
    std::vector<Ref<ItemContainer>> m_InspectableContainers;
    Ref<ItemContainer> m_InventoryContainer; // receives dismantled materials; "Inventory" when left empty
    float m_LastConsumeTime = 0.f;

    // Units of one recipe line a dismantled item gives back.
    static int DismantledAmount(float durabilityRatio, int requiredAmount);

    void On_ConsumeClicked();
    void On_DismantleClicked();
    void On_DropClicked();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Slot_PointerUp(PointerEventData& e, Slot& slot);
    void On_SlotDeselect(BaseEventData& e, Slot& slot);
    void On_HolderUpdated(ItemHolder& holder);
    void Inspect(Slot& slot);
    void ShowItem();
    void Forget();
    void StartClosingCheck();
    Routine C_ClosingCheck();
    const AudioClipPtr* FindConsumeClip(std::string_view name) const;

    DeselectWatch m_ControlWatch;
    std::weak_ptr<ItemHolder> m_InspectedHolder; // the holder listened to
    std::vector<int> m_ButtonListeners;
};

} // namespace ew::game
