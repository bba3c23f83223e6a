/*
 * Carries one order from payment to delivery or refund. Initialize takes the ingredients and must
 * come before StartCrafting, which runs C_Craft as a routine over the frames.
 * m_AmountToCraftRemained drives both ends: the routine counts it down per delivered unit, and
 * CancelCrafting refunds what is left of it. Either way Finish marks the entry and destroys its
 * object before Complete or Cancel is sent, so listeners already see it as finished.
 */
#include "game/crafting/QueueElement.h"

#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/crafting/CraftData.h"
#include "game/crafting/CraftingTally.h"
#include "game/items/ItemContainer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace ew::game {

int QueueElement::Duration() const { return m_Result && m_Result->m_Recipe ? m_Result->m_Recipe->m_Duration : 0; }

void QueueElement::Initialize(std::shared_ptr<CraftData> craftData, ItemContainer& inventory) {
    if (m_Initialized || !craftData || !craftData->Result) return;
    m_Initialized = true;
    m_CraftData = std::move(craftData);
    m_Result = m_CraftData->Result;
    m_Inventory = Ref<ItemContainer>(inventory);
    if (m_Result->m_Recipe)
        for (const RequiredItem& r : m_Result->m_Recipe->m_RequiredItems)
            inventory.RemoveItems(r.m_Name, r.m_Amount * m_CraftData->Amount);
    if (Image* icon = m_Icon.Get()) icon->SetSprite(m_Result->m_Icon);
    m_AmountToCraftRemained = m_CraftData->Amount;
    ShowTime(static_cast<float>(Duration()));
    SetProgress(0.f);
}

// Rounds up, so 0 appears only when the time is really over: 7.5 seconds with 3 units left shows
// as "8s (x3)".
void QueueElement::ShowTime(float secondsLeft) {
    if (Text* text = m_RemainedTime.Get())
        text->SetText(fmt::format(kTimeFormat, static_cast<int>(std::ceil(secondsLeft)), m_AmountToCraftRemained));
}

void QueueElement::SetProgress(float progress) {
    if (Image* bar = m_ProgressBar.Get()) bar->SetFillAmount(progress);
}

void QueueElement::StartCrafting() {
    if (!m_Initialized || m_Finished || m_Crafting) return;
    // An order of instant recipes is delivered before the routine's start returns.
    const RoutineHandle routine = StartRoutine(C_Craft());
    // If the routine has already finished, storing its handle would make IsCrafting report true
    // for a completed entry.
    if (!m_Finished) m_Crafting = routine;
}

Routine QueueElement::C_Craft() {
    const float duration = static_cast<float>(Duration());
    while (m_AmountToCraftRemained > 0) {
        float timeLeft = duration;
        // A duration of 0 skips this loop, and with it the division by duration below. With a
        // duration of 10 and 7.5 seconds left, the bar stands at 0.25.
        while (timeLeft > 0.f) {
            co_await NextFrame{};
            timeLeft = std::max(0.f, timeLeft - Time().DeltaTime());
            ShowTime(timeLeft);
            SetProgress(1.f - timeLeft / duration);
        }
        // What no slot takes is lost, and still counts as delivered.
        if (ItemContainer* inventory = m_Inventory.Get()) inventory->TryAddItem(m_Result, 1);
        --m_AmountToCraftRemained;
        ++CraftingTally::Of(GetApp()).crafted;
        SetProgress(0.f);
        ShowTime(0.f);
    }
    m_Crafting = {};
    Finish();
    Complete.Send();
}

void QueueElement::CancelCrafting() {
    if (m_Finished) return;
    // The routine is stopped before the refund, so it cannot deliver a unit whose ingredients are
    // given back.
    if (m_Crafting) StopRoutine(m_Crafting);
    m_Crafting = {};
    ItemContainer* inventory = m_Inventory.Get();
    // For 5 units ordered and 2 delivered, a requirement of 4 per unit gives back 3 * 4 = 12.
    if (m_AmountToCraftRemained > 0 && inventory && m_Result && m_Result->m_Recipe)
        for (const RequiredItem& r : m_Result->m_Recipe->m_RequiredItems)
            inventory->TryAddItem(r.m_Name, m_AmountToCraftRemained * r.m_Amount);
    m_AmountToCraftRemained = 0;
    Finish();
    Cancel.Send(*this);
}

void QueueElement::Finish() {
    m_Finished = true;
    GetApp().Destroy(GetObject());
}

} // namespace ew::game
