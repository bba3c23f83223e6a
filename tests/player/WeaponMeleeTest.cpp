// Melee weapons and tools: the reach decides the swing's look, the interaction ray decides what
// the blow lands on; the pause between swings; tools work what they are made for; wear.
#include "player/WeaponFixture.h"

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
