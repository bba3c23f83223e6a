#pragma once
// One entry of the crafting queue: an order (an item times an amount) whose ingredients were taken
// when it was made. Started, it delivers one unit per recipe duration into the inventory; cancelled,
// it gives back the ingredients of every unit not yet delivered, the one in progress included.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/Message.h"
#include "game/items/ItemData.h"

#include <memory>

namespace ew {
class Image;
class Text;
} // namespace ew

namespace ew::game {

class ItemContainer;
struct CraftData;

class QueueElement : public Component {
public:
    static constexpr const char* kTimeFormat = "{0}s (x{1})";

    Message<QueueElement&> Cancel;
    Message<> Complete;

    // Parts of the entry, set where its template is authored.
    Ref<Image> m_Icon;
    Ref<Text> m_RemainedTime;
    Ref<Image> m_ProgressBar; // a filled image, 0 to 1 over each unit

    const std::shared_ptr<CraftData>& Order() const { return m_CraftData; }
    const std::shared_ptr<const ItemData>& Result() const { return m_Result; }
    // Units not yet delivered, the one in progress included.
    int UnitsLeft() const { return m_AmountToCraftRemained; }
    bool IsInitialized() const { return m_Initialized; }
    bool IsCrafting() const { return static_cast<bool>(m_Crafting); }
    // Completed or cancelled: on its way out, no longer part of the queue.
    bool IsFinished() const { return m_Finished; }

    // Once only: takes the ingredients of the whole order from the container.
    void Initialize(std::shared_ptr<CraftData> craftData, ItemContainer& inventory);
    void StartCrafting();
    // The entry's cancel button.
    void CancelCrafting();

private:
    Routine C_Craft();
    void ShowTime(float secondsLeft);
    void SetProgress(float progress);
    void Finish();
    int Duration() const;

    std::shared_ptr<CraftData> m_CraftData;
    std::shared_ptr<const ItemData> m_Result;
    Ref<ItemContainer> m_Inventory;
    int m_AmountToCraftRemained = 0;
    bool m_Initialized = false;
    bool m_Finished = false;
    RoutineHandle m_Crafting;
};

} // namespace ew::game
