// The arrows and spears bows and spears launch: each flies as its own item, hits as hard as its
// kind, and lands as a pickup of that item.
#include "content/weapons/HeldItems.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/items/ItemPickup.h"
#include "game/player/weapons/ShaftedProjectile.h"
#include "net/client/NetworkView.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ew::content {
namespace {

// An empty slot becomes "(none)", so it shows up as a readable mismatch instead of a null being
// followed. The names keep the set's order, and the comparisons below depend on it.
std::vector<std::string> ClipNames(const game::SoundPlayer& set) {
    std::vector<std::string> names;
    for (const AudioClipPtr& clip : set.m_Sounds) names.push_back(clip ? clip->Name() : "(none)");
    return names;
}

TEST(ProjectileTemplates, EachFliesAsItsItemWithItsDamageAndLandsAsAPickupOfIt) {
    testkit::TestDevice d;
    // Must come before the loop, which creates each projectile by its path.
    RegisterProjectileTemplates(d.app);
    struct Case {
        std::string path;
        std::string item;
        // Checked in three places that have to agree: the collider's depth, the shaft's scale and
        // how far back the shaft sits.
        float length;
        float mass;
        float damage;
        game::SoundType penetration;
    };
    const Case cases[] = {
        {std::string("Pickups/") + kArrowTemplate, "Arrow", 0.7f, 0.1f, 100.f, game::SoundType::ArrowPenetration},
        {"Pickups/Wooden Spear", "Wooden Spear", 1.6f, 0.8f, 60.f, game::SoundType::SpearPenetration},
        {"Pickups/Stone Spear", "Stone Spear", 1.6f, 0.8f, 80.f, game::SoundType::SpearPenetration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SceneObject* o = d.app.Instantiate(c.path, Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f));
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->GetComponent<net::NetworkView>(), nullptr);
        auto* pickup = o->GetComponent<game::ItemPickup>();
        // Parts that later lines read through are asserted, so a missing one ends the test before
        // a null is used. The network view only has to be there.
        ASSERT_NE(pickup, nullptr);
        EXPECT_EQ(pickup->m_DefaultItem, c.item);
        auto* body = o->GetComponent<RigidBody>();
        auto* box = o->GetComponent<BoxCollider>();
        auto* flight = o->GetComponent<game::ShaftedProjectile>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(flight, nullptr);
        EXPECT_FLOAT_EQ(body->Mass(), c.mass);
        EXPECT_FLOAT_EQ(box->Size().z, c.length);
        EXPECT_FLOAT_EQ(flight->m_MaxDamage, c.damage);
        EXPECT_EQ(flight->m_PenetrationType, c.penetration);
        // The flight must refer to the collider and body of this very object; a reference to those
        // of another instance would fail.
        EXPECT_EQ(flight->m_Collider.Get(), box);
        EXPECT_EQ(flight->m_Rigidbody.Get(), body);
        // The shaft hangs behind the tip, as long as the body.
        SceneObject* model = flight->m_Model.Get();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Parent(), flight->m_Pivot.Get());
        // Exactly one child is required because the next line takes the first as the shaft.
        ASSERT_EQ(model->Children().size(), 1u);
        const Transform& shaft = model->Children().front()->GetTransform();
        EXPECT_FLOAT_EQ(shaft.LocalScale().z, c.length);
        // The shaft's centre lies half a length behind the tip: for a 1.6 spear it is at -0.8, so
        // the shaft runs from 0 back to -1.6.
        EXPECT_FLOAT_EQ(shaft.LocalPosition().z, -c.length * 0.5f);
        // The hit and twang sounds are the same for all three projectiles; among the sounds, only
        // the penetration type above differs between arrow and spear.
        EXPECT_EQ(ClipNames(flight->m_HitAudio), (std::vector<std::string>{"Weapons/Thud 1", "Weapons/Thud 2"}));
        EXPECT_EQ(ClipNames(flight->m_TwangAudio), (std::vector<std::string>{"Weapons/Release 1", "Weapons/Release 2"}));
    }
}

} // namespace
} // namespace ew::content
