/*
 * Update runs a step machine that takes one storage box from the hotbar to full use: wait, hold,
 * aim, place, walk up, open, drag a stack in, drag it out, close. Several steps advance on what
 * the game reports, such as the placement tally, the inventory state or the slot contents, and not
 * on the tap or drag itself, so a gesture that had no effect is tried again. OnGo lifts the
 * fingers as a step begins, and m_InStep times the waits within it. CloseAndStop gives up by way
 * of the Close step.
 */
#include "content/bot/BotStorage.h"

#include "content/bot/BotStations.h"
#include "content/scenes/GameControls.h"
#include "engine/input/Input.h"
#include "game/building/PlacementTally.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/GUIController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/stations/LootObject.h"

#include <limits>

namespace ew::content {
namespace {

// PlayerBot's own fingers use the ids 7 to 10, so this part's hands start clear of them.
constexpr int kStorageFirstFinger = 41;
constexpr float kStorageStepTimeout = 10.f;
// Finding a free spot beside the camp may take a few walks.
constexpr float kStoragePlaceTimeout = 25.f;
constexpr float kStorageAimPitch = 32.f;
// The lid is low: steep enough to see it from beside the box.
constexpr float kStorageNearPitch = 55.f;
constexpr float kWindowOpens = 1.f;
constexpr float kLookSeconds = 2.f;

// Gives null when there is no GUIController, so callers must test the result before reading its
// slots.
game::ItemContainer* Container(App& app, const char* name) {
    game::GUIController* gui = game::MonoSingleton<game::GUIController>::Instance(app);
    return gui ? gui->FindContainer(name) : nullptr;
}

} // namespace

BotStorage::BotStorage() : BotSteps("[BotStorage] - Not using a storage box"), m_Hands(*this, kStorageFirstFinger) {}

// The new step makes no difference here: a touch or drag left from the step before is lifted
// whichever step follows.
void BotStorage::OnGo(Step) {
    m_Hands.LiftAll();
    m_Hands.StartPlacing();
}

void BotStorage::OnStop() { m_Hands.LiftAll(); }

// Without an Input service there is nothing to end the touches on, so the lift is skipped then.
void BotStorage::OnDisable() {
    if (GetApp().Service<Input>()) m_Hands.LiftAll();
}

// The reason has to wait in m_Why because Stop is only called from the Close step, some frames
// later, once the inventory reports itself closed.
void BotStorage::CloseAndStop(std::string why) {
    m_Why = std::move(why);
    Go(Step::Close);
}

game::LootObject* BotStorage::NearestBox() const {
    const game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    if (!player) return nullptr;
    const Vector3 at = player->GetTransform().Position();
    game::LootObject* nearest = nullptr;
    // Starting at the largest float lets the first saving box win, and with no such box it also
    // fails the range test below, giving null.
    float best = std::numeric_limits<float>::max();
    // A creature's loot keeps nothing; a placed box does.
    for (game::LootObject* box : GetApp().Scenes().ActiveScene().FindComponents<game::LootObject>()) {
        const float d = glm::length(box->GetTransform().Position() - at);
        if (box->m_SaveItems && d < best) {
            best = d;
            nearest = box;
        }
    }
    // With boxes at 4 and 9 the one at 4 is returned; a lone box at exactly 12 is too far.
    return best < 12.f ? nearest : nullptr;
}

// Takes slots in container order and skips null ones. Update asks with true for a stack to store
// and with false for a place to put it back; null means there is no inventory container or no slot
// that fits.
game::Slot* BotStorage::FirstInventorySlot(bool filled) const {
    const game::ItemContainer* inventory = Container(GetApp(), "Inventory");
    if (!inventory) return nullptr;
    for (const Ref<game::Slot>& slot : inventory->Slots())
        if (slot && slot->HasItem() == filled) return slot.Get();
    return nullptr;
}

// The window's first slot stands for the box's first item holder: drags aim at this slot, while
// PutIn and TakeOut check ItemHolders.front() for the outcome.
game::Slot* BotStorage::FirstLootSlot() const {
    const game::ItemContainer* loot = Container(GetApp(), "Loot");
    return loot && !loot->Slots().empty() ? loot->Slots().front().Get() : nullptr;
}

void BotStorage::Update() {
    App& app = GetApp();
    const float dt = Time().DeltaTime();
    m_Hands.Update();
    game::PlayerEventHandler* player = game::GameStatics::Of(app).LocalPlayer.Get();
    game::InventoryController* inventory = game::MonoSingleton<game::InventoryController>::Instance(app);
    game::PlayerBuilder* builder = game::MonoSingleton<game::PlayerBuilder>::Instance(app);
    // A dead player counts as gone. Clearing m_Settled makes a part that is still waiting count
    // its full delay again from zero.
    if (!player || !inventory || !builder || player->Health.Get() <= 0.f) {
        if (Busy()) Stop("the player went away");
        m_Settled = 0.f;
        return;
    }
    m_InStep += dt;
    // Placing gets 25 seconds and the other steps 10; when the time is up nothing more is done in
    // this frame.
    if (OutOfTime(m_Step == Step::Place ? kStoragePlaceTimeout : kStorageStepTimeout)) return;

    switch (m_Step) {
    case Step::Waiting: {
        // After the campfire, one part at a time on the screen.
        const auto* stations = GetComponent<BotStations>();
        if (stations && stations->CurrentStep() != BotStations::Step::Done) return;
        // Counts only once the campfire part is absent or done. If the inventory is open or the
        // screen is taken when 5 seconds are reached, the count stands and the start comes in the
        // first free frame.
        m_Settled += dt;
        if (m_Settled < kStartAfter || !inventory->IsClosed() || ScreenHolder(GetObject(), this)) return;
        if (!FirstInventorySlot(true)) return Stop("nothing in the inventory to store");
        // The flag keeps a second pass through Waiting from handing out another box.
        if (!m_KitGiven) {
            int added = 0;
            inventory->AddItemToCollection(kBox, 1, "Hotbar", added);
            m_KitGiven = true;
        }
        return Go(Step::Equip);
    }
    case Step::Equip:
        switch (m_Hands.HoldItem(kBox, m_InStep)) {
        case BotHands::Hold::Held: return Go(Step::Aim);
        case BotHands::Hold::Missing: return Stop("no storage box in the hotbar");
        case BotHands::Hold::Trying: return;
        }
        return;
    case Step::Aim:
        if (m_Hands.LookToPitch(kStorageAimPitch)) Go(Step::Place);
        return;
    case Step::Place: {
        // The tally is read before PlaceHeld, so a box counted during that call still makes the
        // total exceed m_TallyBefore. With 3 placed before, Placed waits for 4.
        const int before = game::PlacementTally::Of(app).placed;
        if (m_Hands.PlaceHeld(dt)) {
            m_TallyBefore = before;
            Go(Step::Placed);
        }
        return;
    }
    case Step::Placed:
        if (game::PlacementTally::Of(app).placed <= m_TallyBefore) return;
        if (game::LootObject* box = NearestBox()) {
            m_Box = Ref<game::LootObject>(box);
            return Go(Step::Approach);
        }
        return;
    case Step::Approach:
        if (m_Hands.WalkUpTo(m_Box.Get(), kStorageNearPitch)) Go(Step::Open);
        return;
    case Step::Open:
        // The tap alone proves nothing; only the Loot state moves on. Until then the button is
        // tapped again whenever the hands can tap.
        if (inventory->State.Get() == game::ET::InventoryState::Loot) return Go(Step::PutIn);
        if (m_InStep > 0.3f && m_Hands.CanTap()) m_Hands.TapObject(ControlButtonObject("Interact"));
        return;
    case Step::PutIn: {
        // A dragged stack has left its slot until the finger lets go.
        if (m_Hands.Dragging()) {
            m_Hands.ContinueDrag();
            return;
        }
        game::Slot* into = FirstLootSlot();
        if (!m_Box || !into) return Stop("the box went away");
        // An empty holder list means waiting, and it must be ruled out before front() is read.
        if (m_Box->ItemHolders.empty()) return;
        const auto& stored = m_Box->ItemHolders.front()->CurrentItem();
        if (stored && stored->Name() == m_Carried) return Go(Step::Look);
        // The window slides open first: a drag that ends beside the slots throws the stack away.
        if (m_InStep < kWindowOpens) return;
        game::Slot* from = FirstInventorySlot(true);
        if (!from) return CloseAndStop("nothing in the inventory to store");
        // Name and count are noted once, before the first drag, because the stack is out of the
        // inventory afterwards. A repeated drag keeps these first values for TakeOut to compare
        // with.
        if (m_Carried.empty()) {
            m_Carried = from->CurrentItem()->Name();
            m_CarriedCount = inventory->GetItemCount(m_Carried);
        }
        m_Hands.DragSlot(*from, *into);
        return;
    }
    case Step::Look:
        // A moment with the stack in the box, as a player checks it went in.
        if (m_InStep > kLookSeconds) Go(Step::TakeOut);
        return;
    case Step::TakeOut: {
        if (m_Hands.Dragging()) {
            m_Hands.ContinueDrag();
            return;
        }
        game::Slot* from = FirstLootSlot();
        if (!m_Box || !from) return Stop("the box went away");
        // Both halves are needed: the holder is already empty while the stack hangs on the finger,
        // and only the count shows that it arrived. If 20 were counted before, 20 must be counted
        // again.
        if (!m_Box->ItemHolders.front()->HasItem() && inventory->GetItemCount(m_Carried) == m_CarriedCount) {
            ++m_Stored;
            GetLog().Info("[BotStorage] - Put {} {} in a storage box and took them out again", m_CarriedCount, m_Carried);
            return Go(Step::Close);
        }
        if (m_InStep < 0.3f) return;
        game::Slot* into = FirstInventorySlot(false);
        if (!into) return CloseAndStop("no room in the inventory to take it back");
        m_Hands.DragSlot(*from, *into);
        return;
    }
    case Step::Close:
        // Success and giving up both end here, and the part stops only after the inventory is
        // really closed.
        if (inventory->IsClosed()) return Stop(m_Why);
        if (m_InStep > 0.3f && m_Hands.CanTap()) m_Hands.TapObject("CloseButton");
        return;
    case Step::Done:
        return;
    }
}

BotStorage& StartBotStorage(Component& bot) { return bot.GetObject().AddComponent<BotStorage>(); }

} // namespace ew::content
