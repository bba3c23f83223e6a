/*
 * Exercises item containers and their slots on the fixture's screen: binding slots to item
 * holders, drawing, filtering, and adding, counting, removing or moving items in slot order. Setup
 * ties each slot to one holder; from then on a change to the holder's item redraws the slot, so
 * most cases write to a holder and read the slot, or the other way round. Some cases build a loose
 * container, whose template, parent and filters can be changed freely, while the rest use the
 * screen's named containers. The cases at the end also depend on pointer input and on frames
 * passing.
 */
#include "ScreenFixture.h"
#include "game/frontend/DurabilityBar.h"
#include "game/items/CollectionUtils.h"

namespace ew::game::testing {
namespace {

using ContainerTest = ScreenTest;

// A container of `authored` slots under the screen's interface.
ItemContainer& LooseContainer(ScreenTest& t, int authored) {
    SceneObject& object = t.device.scene().CreateObject("Box", t.screen.root);
    EnsureRectNode(object);
    auto& container = object.AddComponent<ItemContainer>();
    container._Name = "Box";
    container.m_SlotTemplate = content::SlotTemplate();
    SceneObject& parent = t.device.scene().CreateObject("Slots", &object);
    EnsureRectNode(parent);
    container.m_SlotsParent = Ref<SceneObject>(parent);
    // These children exist before Setup runs, so it adopts them first and makes only what is
    // missing: 4 authored slots and 6 holders leave 2 to make.
    for (int i = 0; i < authored; ++i) t.device.app.Instantiate(content::SlotTemplate(), {}, {1, 0, 0, 0}, &parent.GetTransform());
    return container;
}

// Runs Setup twice on one container, growing from 4 slots to 6 and then shrinking to 3, to show
// that slot objects are kept and surplus ones only switched off.
TEST_F(ContainerTest, SetupMakesMissingSlotsAndHidesSurplusOnes) {
    ItemContainer& box = LooseContainer(*this, 4);
    // Set before Setup, because the slots made there take the filter from the container at that
    // moment.
    box.m_RequiredCategories = {"Tools"};
    EXPECT_FALSE(box.IsOpen()); // not before Setup
    auto six = MakeLootHolders(6);
    box.Setup(six);
    EXPECT_TRUE(box.IsOpen()); // no window
    ASSERT_EQ(box.Slots().size(), 6u);
    auto& children = box.m_SlotsParent->Children();
    ASSERT_EQ(children.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(box.Slots()[i]->ItemHolderPtr(), six[i]);
        // The link runs both ways: the slot knows its holder and the holder knows its slot.
        EXPECT_EQ(six[i]->GetSlot(), box.Slots()[i].Get());
        EXPECT_EQ(box.Slots()[i]->Parent(), &box);
    }
    // Made slots take the container's filters; authored ones keep their own.
    EXPECT_EQ(box.Slots()[5]->m_RequiredCategories, std::vector<std::string>{"Tools"});
    EXPECT_TRUE(box.Slots()[0]->m_RequiredCategories.empty());

    auto three = MakeLootHolders(3);
    box.Setup(three);
    ASSERT_EQ(box.Slots().size(), 3u);
    // Slots() now lists 3, but the parent still has all 6 children; those from index 3 on are
    // inactive.
    EXPECT_EQ(children.size(), 6u);
    EXPECT_TRUE(children[2]->ActiveSelf());
    EXPECT_FALSE(children[3]->ActiveSelf());
    EXPECT_EQ(box.Slots()[0]->ItemHolderPtr(), three[0]);

    // The old holders no longer redraw the slots; the new ones do.
    int refreshed = 0;
    // Added after the second Setup, so redraws caused by Setup itself are not counted.
    box.Slot_Refreshed.AddListener(Callback<Slot&>(box, [&](Slot&) { ++refreshed; }));
    // This holder fed slot 0 before the second Setup; a subscription left over from then would
    // raise the count to 1.
    six[0]->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Stone"), 2));
    EXPECT_EQ(refreshed, 0);
    three[0]->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Stone"), 2));
    EXPECT_EQ(refreshed, 1);
    // A change from another player redraws without telling anybody.
    three[1]->SetItemRPC(std::make_shared<SavableItem>(db->GetItemByName("Stone"), 3));
    EXPECT_EQ(refreshed, 2);
    // A stack of 3 shows its count, so the change reached the picture of slot 1 and not just the
    // event.
    EXPECT_TRUE(box.Slots()[1]->m_StackDisplayer->GetObject().ActiveSelf());
}

// Takes away one needed part at a time, first the template and then the parent. With no authored
// slots, every slot would have to be made, so either gap leaves none.
TEST_F(ContainerTest, SetupWithoutTemplateOrParentLeavesTheContainerEmpty) {
    ItemContainer& box = LooseContainer(*this, 0);
    box.m_SlotTemplate = ObjectTemplate{};
    box.Setup(MakeLootHolders(2));
    EXPECT_TRUE(device.log.Contains(
        "You tried to create slots for this container, but the slot template is null / not assigned in the inspector!"));
    EXPECT_TRUE(box.Slots().empty());
    // A container without a window counts as open once Setup has succeeded, so false here shows
    // that Setup gave up early.
    EXPECT_FALSE(box.IsOpen());

    box.m_SlotTemplate = content::SlotTemplate();
    box.m_SlotsParent.Reset();
    box.Setup(MakeLootHolders(2));
    EXPECT_TRUE(box.Slots().empty());
}

TEST_F(ContainerTest, SlotShowsIconStackAndDurability) {
    Slot& slot = SlotOf("Inventory", 0);
    auto visible = [](const auto& part) { return part->GetObject().ActiveSelf(); };
    EXPECT_FALSE(visible(slot.m_ItemIcon));
    EXPECT_FALSE(visible(slot.m_StackDisplayer));
    EXPECT_FALSE(visible(slot.m_DurabilityBar));

    Put("Inventory", 0, "Stone", 1);
    EXPECT_TRUE(visible(slot.m_ItemIcon));
    EXPECT_EQ(slot.m_ItemIcon->Sprite(), "Icons/Stone");
    EXPECT_FALSE(visible(slot.m_StackDisplayer)); // one item: no count
    EXPECT_FALSE(visible(slot.m_DurabilityBar));
    // The item is changed in place, with no new SetItem, and the slot must still redraw.
    HolderOf("Inventory", 0).CurrentItem()->SetCurrentInStack(2);
    EXPECT_TRUE(visible(slot.m_StackDisplayer));
    EXPECT_EQ(slot.m_StackDisplayer->GetText(), "x2");

    // Replacing the stones must clear their count as well as show the bar, which starts full.
    auto axe = Put("Inventory", 0, "Axe");
    EXPECT_FALSE(visible(slot.m_StackDisplayer));
    EXPECT_TRUE(visible(slot.m_DurabilityBar));
    EXPECT_FLOAT_EQ(slot.m_DurabilityBar->FillAmount(), 1.f);
    auto durability = axe->GetPropertyValue("Durability");
    durability->SetValue(IP::Type::Float, IP::Float{25.f, 100.f}, true); // the holder hears it, the slot redraws
    // 25 of 100 fills a quarter of the bar.
    EXPECT_FLOAT_EQ(slot.m_DurabilityBar->FillAmount(), 0.25f);
}

// Properties must all be present, while one matching category is enough. The Axe has Durability
// but is refused for lacking Defense. The property filter stays set during the category checks, so
// Boots pass both.
TEST_F(ContainerTest, SlotFilterNeedsEveryPropertyAndOneOfTheCategories) {
    Slot& slot = SlotOf("Inventory", 0);
    auto make = [&](const char* name) { return SavableItem(db->GetItemByName(name), 1); };
    EXPECT_TRUE(slot.AllowsItem(make("Stone")));
    slot.m_RequiredProperties = {"Durability", "Defense"};
    EXPECT_FALSE(slot.AllowsItem(make("Axe")));
    EXPECT_TRUE(slot.AllowsItem(make("Hood")));
    slot.m_RequiredCategories = {"Footwear", "Legwear"};
    EXPECT_FALSE(slot.AllowsItem(make("Hood")));
    EXPECT_TRUE(slot.AllowsItem(make("Boots")));
}

TEST_F(ContainerTest, AddCountAndRemoveOverTheSlotsInOrder) {
    ItemContainer& inventoryContainer = Container("Inventory");
    int added = 0;
    // With stacks of 10, 25 stones fill slots 0 and 1 and leave 5 in slot 2.
    EXPECT_TRUE(inventoryContainer.TryAddItem("Stone", 25, added));
    EXPECT_EQ(added, 25);
    EXPECT_EQ(Count("Inventory", 0), 10);
    EXPECT_EQ(Count("Inventory", 2), 5);
    // An unknown name fails and also resets the count, which still held 25 from the call before.
    EXPECT_FALSE(inventoryContainer.TryAddItem("Nothing", 1, added));
    EXPECT_EQ(added, 0);

    // This overload targets one slot by index, so the sticks skip the free slots 3 and 4.
    EXPECT_TRUE(inventoryContainer.TryAddItem(db->GetItemByName("Stick"), 4, 5, added));
    EXPECT_EQ(Count("Inventory", 5), 4);
    EXPECT_FALSE(inventoryContainer.TryAddItem(db->GetItemByName("Stick"), 4, 99, added)); // no such slot
    EXPECT_EQ(inventoryContainer.GetItemCount("Stone"), 25);
    EXPECT_EQ(inventoryContainer.GetItemCount(db->GetItemByName("Stick")->m_Id), 4);

    int removed = 0;
    // Removal also runs from the first slot: 10 from slot 0 and 2 from slot 1, which keeps 8.
    inventoryContainer.RemoveItems("Stone", 12, removed);
    EXPECT_EQ(removed, 12);
    EXPECT_FALSE(HolderOf("Inventory", 0).HasItem());
    EXPECT_EQ(Count("Inventory", 1), 8);

    // An existing instance is offered by value: its own durability goes with the copy.
    SavableItem worn(db->GetItemByName("Axe"), 1);
    worn.GetPropertyValue("Durability")->SetValue(IP::Type::Float, IP::Float{40.f, 100.f}, false);
    EXPECT_TRUE(inventoryContainer.TryAddItem(worn));
    // Slot 0 was emptied by the removal above, so the axe lands there, as a new instance.
    EXPECT_NE(HolderOf("Inventory", 0).CurrentItem().get(), &worn);
    EXPECT_FLOAT_EQ(HolderOf("Inventory", 0).CurrentItem()->GetPropertyValue("Durability")->Float().m_Current, 40.f);

    // Removing an instance needs that very instance.
    auto stick = HolderOf("Inventory", 5).CurrentItem();
    // Same item and same count as the real stack, so only identity can tell them apart.
    SavableItem lookalike(db->GetItemByName("Stick"), 4);
    EXPECT_FALSE(inventoryContainer.TryRemoveItem(lookalike));
    EXPECT_TRUE(inventoryContainer.TryRemoveItem(*stick));
    EXPECT_FALSE(HolderOf("Inventory", 5).HasItem());
}

TEST_F(ContainerTest, AddAllFromMovesWhatFitsAndKeepsTheRest) {
    ItemContainer& loot = Container("Loot");
    loot.Setup(MakeLootHolders(3));
    ItemContainer& hotbarContainer = Container("Hotbar");
    // Five slots of pickaxes and one stack of 7 stones leave room for just 3 more stones.
    for (int i = 0; i < 5; ++i) Put("Hotbar", i, "Pickaxe");
    Put("Hotbar", 5, "Stone", 7);
    loot.Slots()[0]->GetItemHolder()->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Stone"), 6));
    loot.Slots()[2]->GetItemHolder()->SetItem(std::make_shared<SavableItem>(db->GetItemByName("Axe"), 1));

    hotbarContainer.AddAllFrom(loot);
    EXPECT_EQ(Count("Hotbar", 5), 10);
    // 3 stones moved, 3 did not fit and stay in the box; the axe found no room at all.
    EXPECT_EQ(loot.Slots()[0]->CurrentItem()->CurrentInStack(), 3);
    EXPECT_EQ(loot.Slots()[2]->CurrentItem()->Name(), "Axe");
}

// The utilities accept either a span of slots or a single slot, and in both cases the items end up
// in the slots' holders.
TEST_F(ContainerTest, CollectionUtilsOverSlotsUsesTheirHolders) {
    const SlotList& slots = Container("Hotbar").Slots();
    int added = 0;
    CollectionUtils::AddItem(db->GetItemByName("Stone"), 25, SlotSpan(slots), added);
    EXPECT_EQ(added, 25);
    EXPECT_EQ(Count("Hotbar", 2), 5);
    // Slot 2 holds 5 of 10, so only 5 of the 9 fit; the count reports what was really added.
    CollectionUtils::AddItem(db->GetItemByName("Stone"), 9, *slots[2], added);
    EXPECT_EQ(added, 5);
    int removed = 0;
    // The slots now hold 10, 10 and 10. Taking 14 empties slot 0 and takes 4 from slot 1, leaving
    // 6.
    CollectionUtils::RemoveItems("Stone", 14, SlotSpan(slots), removed);
    EXPECT_EQ(removed, 14);
    EXPECT_FALSE(HolderOf("Hotbar", 0).HasItem());
    EXPECT_EQ(Count("Hotbar", 1), 6);
}

} // namespace
} // namespace ew::game::testing

namespace ew::game::testing {
namespace {

// The listeners sit on the container and not on the slot, so hearing them shows that it passes its
// slots' events on. The inventory has to be opened before the tap.
TEST_F(ContainerTest, ContainersFollowTheirWindowAndForwardSlotEvents) {
    ItemContainer& own = Container("Inventory");
    EXPECT_FALSE(own.IsOpen());
    EXPECT_TRUE(Container("Hotbar").IsOpen()); // no window
    OpenInventory();
    EXPECT_TRUE(own.IsOpen());

    std::vector<std::string> heard;
    own.Slot_PointerDown.Add(ItemContainer::PointerAction::Item(own, [&](PointerEventData&, Slot& s) {
        heard.push_back("down " + s.GetObject().Name());
    }));
    own.Slot_PointerUp.Add(ItemContainer::PointerAction::Item(own, [&](PointerEventData&, Slot& s) {
        heard.push_back("up " + s.GetObject().Name());
    }));
    own.Slot_Select.Add(ItemContainer::BaseAction::Item(own, [&](BaseEventData&, Slot& s) {
        heard.push_back("select " + s.GetObject().Name());
    }));
    // A tap is a press and a release on the same slot, which accounts for both the down and the up
    // entry.
    driver.Tap(At("Inventory", 3));
    // The press selects the slot first, so a listener to the press sees it selected.
    EXPECT_EQ(heard, (std::vector<std::string>{"select Slot 3", "down Slot 3", "up Slot 3"}));
}

TEST_F(ContainerTest, SlotScaleEasesToItsTarget) {
    Slot& slot = SlotOf("Hotbar", 1);
    slot.SetScale(1.2f, 0.1f);
    // The scaling lasts 0.1 s, so after 0.04 s it is still under way. Only bounds are checked,
    // which leaves the shape of the easing free.
    device.Frame(2); // 0.04 s
    const float midway = EnsureRectNode(slot.GetObject()).Scale().x;
    EXPECT_GT(midway, 1.f);
    EXPECT_LT(midway, 1.2f);
    // Seven frames make 0.14 s, past the end, where the scale must rest exactly on the target.
    device.Frame(5);
    EXPECT_FLOAT_EQ(EnsureRectNode(slot.GetObject()).Scale().x, 1.2f);
    // A zero duration applies at once, without waiting for a frame.
    slot.SetScale(1.f, 0.f);
    EXPECT_FLOAT_EQ(EnsureRectNode(slot.GetObject()).Scale().x, 1.f);
}

} // namespace
} // namespace ew::game::testing
