#pragma once
// The shape of every window that opens a station or a shared container: it is the tryer of the
// station's opening attempt on the inventory controller, approves only while the inventory is
// closed, switches the inventory to its own state and shows the station's holders in its container.
// It remembers the station until the inventory closes again, then lets it go (a storage box saves
// its items then).
//
//   class LootContainerOpener : public StationWindowOpener<LootObject> { ... };
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/core/ET.h"
#include "game/core/Events.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"

namespace ew::game {

template <typename Station>
class StationWindowOpener : public Component {
public:
    Ref<ItemContainer> m_ItemContainer; // the window's container of slots

    // The station being used now, or none.
    Station* CurrentStation() const { return m_Current.Get(); }

protected:
    // The opening attempt this window answers, and the state it puts the inventory in.
    virtual Attempt<Ref<Station>>& OpeningAttempt(InventoryController& inventory) const = 0;
    virtual ET::InventoryState WindowState() const = 0;
    // The holders the container shows for this station.
    virtual ItemHolderList HoldersOf(Station& station) const = 0;
    // The window now shows this station (after its container was set up).
    virtual void OnStationOpened(Station&) {}
    // The inventory closed while this station was in use.
    virtual void OnStationClosed(Station&) {}

    void Start() override {
        InventoryController* inventory = InventoryController::Find(GetScene());
        if (!inventory) {
            GetLog().Warning("{} finds no inventory controller; it opens nothing.", GetObject().Name());
            return;
        }
        m_Inventory = Ref<InventoryController>(inventory);
        inventory->State.AddChangeListener(Callback<>(*this, &StationWindowOpener::OnChanged_InventoryState));
        OpeningAttempt(*inventory).SetTryer(Tryer<Ref<Station>&>(*this, &StationWindowOpener::TryOpen));
    }

private:
    bool TryOpen(const Ref<Station>& station) {
        InventoryController* inventory = m_Inventory.Get();
        Station* target = station.Get();
        if (!inventory || !target || !inventory->IsClosed()) return false;
        if (!inventory->SetState.Try(WindowState())) return false;
        m_Current = station;
        if (ItemContainer* container = m_ItemContainer.Get()) container->Setup(HoldersOf(*target));
        OnStationOpened(*target);
        return true;
    }

    void OnChanged_InventoryState() {
        InventoryController* inventory = m_Inventory.Get();
        if (!inventory || !inventory->IsClosed()) return;
        Station* station = m_Current.Get();
        m_Current.Reset();
        if (station) OnStationClosed(*station);
    }

    Ref<InventoryController> m_Inventory;
    Ref<Station> m_Current;
};

} // namespace ew::game
