// Melee weapons and tools: the reach decides the swing's look, the interaction ray decides what
// the blow lands on; the pause between swings; tools work what they are made for; wear.
#include "player/WeaponFixture.h"

#include "game/items/ItemProperty.h"
#include "game/items/Slot.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ew;
using namespace ew::gamefixture;

namespace {

// Counts what a melee weapon tells.
struct SwingLog {
    std::vector<bool> lands;
    int attacks = 0, struck = 0, hits = 0;
    explicit SwingLog(game::FPMelee& melee) {
        melee.m_MeleeAttack.AddListener(game::Callback<bool>::Unowned([this](bool l) { lands.push_back(l); }));
        melee.m_Attack.AddListener(game::Callback<>::Unowned([this] { ++attacks; }));
        melee.m_Struck.AddListener(game::Callback<>::Unowned([this] { ++struck; }));
        melee.m_Hit.AddListener(game::Callback<>::Unowned([this] { ++hits; }));
    }
};

// A rock: a block with a tool target on it.
struct RockTarget : Component, game::ToolHitTarget {
    std::vector<std::vector<game::ToolPurpose>> purposes;
    float damage = 0.f, efficiency = 0.f;
    void OnToolHit(const std::vector<game::ToolPurpose>& p, float d, float e) override {
        purposes.push_back(p);
        damage = d;
        efficiency = e;
    }
};

} // namespace

TEST(WeaponMelee, TheReachPicksTheSwingButTheBlowLandsOnWhatTheInteractionRayTouches) {
    struct Case {
        float distance;
        bool lands;      // the swing's look
        float health;    // the creature's after the blow
    };
    const Case cases[] = {
        {0.3f, true, 86.5f},  // within the 0.5 m reach: -15, less the creature's resistance of 0.1
        {1.2f, false, 86.5f}, // a miss to look at, a hit all the same: the ray reaches 1.5 m
        {2.f, false, 100.f},  // past the ray: nothing is struck
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        WeaponRoom g(1);
        g.Enter();
        g.Equip(0, "Stone Axe");
        auto& axe = g.Held<game::FPMelee>(0, "Stone Axe");
        SwingLog log(axe);
        SceneObject& creature = g.CreatureAhead(0, c.distance);
        g.room.Step();
        ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
        ASSERT_EQ(log.lands, std::vector<bool>{c.lands});
        EXPECT_FLOAT_EQ(creature.GetComponent<game::EntityEventHandler>()->Health.Get(), 100.f) << "not before the blow";
        g.room.StepSeconds(0.3f);
        EXPECT_FLOAT_EQ(creature.GetComponent<game::EntityEventHandler>()->Health.Get(), c.health);
        EXPECT_EQ(log.struck, c.health < 100.f ? 1 : 0);
        EXPECT_EQ(log.hits, log.struck);
    }
}

TEST(WeaponMelee, SwingsComeNoFasterThanThePauseBetweenThem) {
    WeaponRoom g(1);
    g.Enter();
    g.Equip(0, "Stone Axe");
    auto& axe = g.Held<game::FPMelee>(0, "Stone Axe");
    SwingLog log(axe);
    ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
    g.room.StepSeconds(axe.m_TimeBetweenAttacks - 0.1f);
    EXPECT_FALSE(g.Hub(0).AttackOnce.Try());
    g.room.StepSeconds(0.12f);
    EXPECT_TRUE(g.Hub(0).AttackOnce.Try());
    EXPECT_EQ(log.attacks, 2);
    // Holding the button swings no more than pressing it.
    EXPECT_FALSE(g.Hub(0).AttackContinuously.Try());
}

TEST(WeaponMelee, EveryBlowWearsTheToolUntilItBreaksAndTheHandsAreEmpty) {
    WeaponRoom g(2);
    g.setup->inventoryScreen = true; // the hotbar, with the starting axe in its first slot
    g.Enter();
    g.room.StepSeconds(1.f);
    const std::shared_ptr<game::SavableItem> axe = g.Hub(0).EquippedItem.Get();
    ASSERT_NE(axe, nullptr);
    ASSERT_EQ(axe->Name(), "Stone Axe");
    auto& tool = g.Held<game::FPTool>(0, "Stone Axe");
    ASSERT_EQ(g.Hands(0).EquippedObject(), &tool);
    std::shared_ptr<game::ItemProperty::Value> durability = axe->GetPropertyValue("Durability");
    durability->SetValue(game::ItemProperty::Type::Float, game::ItemProperty::Float{2.f, 100.f}, false);
    g.CreatureAhead(0, 1.f);
    g.room.Settle();
    ASSERT_EQ(g.Weapons(*g.CopyOf(1, 0)).WeaponID, tool.m_ObjectID);

    ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
    g.room.StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(durability->Float().m_Current, 1.f);
    EXPECT_EQ(g.Hub(0).EquippedItem.Get(), axe);

    g.room.StepSeconds(tool.m_TimeBetweenAttacks);
    ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
    g.room.StepSeconds(0.3f);
    g.room.Settle();
    EXPECT_FLOAT_EQ(durability->Float().m_Current, 0.f);
    EXPECT_EQ(g.Hub(0).EquippedItem.Get(), nullptr) << "used up";
    auto* hotbar = g.Controller(0).hotbar.Get();
    ASSERT_NE(hotbar, nullptr);
    EXPECT_EQ(hotbar->HotbarSlots()[0]->CurrentItem(), nullptr) << "and gone from the hotbar";
    EXPECT_EQ(g.Hands(0).EquippedObject(), nullptr);
    EXPECT_FALSE(tool.GetObject().ActiveSelf());
    EXPECT_EQ(g.Weapons(*g.CopyOf(1, 0)).WeaponID, -1) << "the others see the hands empty";
    EXPECT_FALSE(g.Hub(0).AttackOnce.Try());
}

TEST(WeaponMelee, AToolHitsWhatItWorksWithItsPurposesAndAHandWeaponDoesNot) {
    struct Case {
        const char* item;
        std::vector<game::ToolPurpose> purposes; // handed to the rock; none when not a tool
    };
    const Case cases[] = {
        {"Stone Pickaxe", {game::ToolPurpose::BreakRocks}},
        {"Iron Axe", {game::ToolPurpose::CutWood}},
        {"Machete", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        WeaponRoom g(1);
        g.Enter();
        g.Equip(0, c.item);
        SceneObject& rock = g.room[0].app.Scenes().ActiveScene().CreateObject("Rock");
        rock.GetTransform().SetPosition(g.Eye(0) + Vector3(0.f, 0.f, 1.2f));
        rock.AddComponent<BoxCollider>().SetSize(Vector3(1.f));
        auto& target = rock.AddComponent<RockTarget>();
        auto& melee = g.Held<game::FPMelee>(0, c.item);
        SwingLog log(melee);
        g.room.Step();
        ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
        g.room.StepSeconds(0.3f);
        EXPECT_EQ(log.struck, 1) << "a rock is a collider struck";
        if (c.purposes.empty()) {
            EXPECT_TRUE(target.purposes.empty());
            continue;
        }
        ASSERT_EQ(target.purposes.size(), 1u);
        EXPECT_EQ(target.purposes[0], c.purposes);
        EXPECT_FLOAT_EQ(target.damage, melee.m_DamagePerHit);
        EXPECT_FLOAT_EQ(target.efficiency, dynamic_cast<game::FPTool&>(melee).m_Efficiency);
    }
}
