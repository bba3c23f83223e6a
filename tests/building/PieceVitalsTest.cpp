// Placed pieces can be hurt and broken: hits reach the master client, which made them, everybody
// sees the same health, and a piece with none left goes for everybody and from the record.
#include "BuildingFixture.h"
#include "game/core/EntityEventHandler.h"
#include "game/player/HitBox.h"
#include "game/player/PieceVitals.h"

namespace ew::building_test {
namespace {

using game::BuildingPiece;

// The copy of the placed piece standing at `at` on that device.
SceneObject* PlacedAt(Builder& b, const std::string& name, const Vector3& at) {
    for (auto* view : b.app->Scenes().ActiveScene().FindComponents<net::NetworkView>())
        if (view->TemplatePath() == game::BuildingHelpers::kPlacementFolder + name && !view->GetObject().IsDestroyRequested() &&
            glm::length(view->GetTransform().Position() - at) < 1e-3f)
            return &view->GetObject();
    return nullptr;
}

// -1 for a piece without a health of its own.
float HealthOf(const SceneObject& piece) {
    const auto* hub = piece.GetComponent<game::EntityEventHandler>();
    return hub ? hub->Health.Get() : -1.f;
}

// A weapon's hit on the first part of the piece, as the weapons deliver it: through the hit box on
// the collider they struck.
void Hit(SceneObject& piece, float damage) {
    Collider* part = piece.GetComponentInChildren<Collider>();
    ASSERT_NE(part, nullptr);
    game::HitBox* box = part->GetComponent<game::HitBox>();
    ASSERT_NE(box, nullptr);
    box->ReceiveDamage(game::HealthEventData(-damage));
}

TEST(PieceVitals, EveryBodyPartOfAPlacedPieceTakesHitsAndThePreviewNone) {
    BuildingRoom room;
    Builder& b = room[0];
    std::vector<std::string> names = content::PlanPieceNames();
    for (std::string& name : content::PlaceablePieceNames()) names.push_back(std::move(name));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Vector3 at(4.f * static_cast<float>(i) - 20.f, 0.f, 10.f);
        ASSERT_TRUE(b.helpers->PlacePiece(b.Template(names[i]), at, IdentityRotation())) << names[i];
        room.Step();
        SceneObject* piece = PlacedAt(b, names[i], at);
        ASSERT_NE(piece, nullptr) << names[i];
        EXPECT_NE(piece->GetComponent<game::PieceVitals>(), nullptr) << names[i];
        EXPECT_EQ(HealthOf(*piece), 100.f) << names[i];
        int parts = 0;
        for (Collider* c : piece->GetComponentsInChildren<Collider>(true)) {
            if (c->IsTrigger()) continue;
            ++parts;
            EXPECT_NE(c->GetComponent<game::HitBox>(), nullptr) << names[i] << ": " << c->GetObject().Name();
        }
        EXPECT_GT(parts, 0) << names[i];
    }
    // The see-through copy is not there to be hurt.
    b.Hold("Building Plan", 1);
    b.hub->SelectedBuildable.Set(Ref<BuildingPiece>(b.Template("Wall")));
    b.hub->CanShowObjectPreview.Set(true);
    room.Step();
    ASSERT_NE(b.Preview(), nullptr);
    EXPECT_EQ(b.Preview()->GetComponent<game::PieceVitals>(), nullptr);
    EXPECT_TRUE(b.Preview()->GetComponentsInChildren<game::HitBox>(true).empty());
}

TEST(PieceVitals, HitsFromAnyPlayerBreakThePieceForEverybodyAndTheRecordLetsItGo) {
    struct Case {
        const char* name;
        std::size_t attacker; // device 0 is the master client
    };
    const Case cases[] = {{"the master client", 0}, {"another player", 2}};
    for (const Case& c : cases) {
        BuildingRoom room(3);
        Builder& master = room[0];
        const Vector3 foundationAt(0.f), wallAt(0.f, 0.5f, 1.5f), otherAt(6.f, 0.f, 0.f);
        ASSERT_TRUE(master.helpers->PlacePiece(master.Template("Foundation"), foundationAt, IdentityRotation()));
        ASSERT_TRUE(master.helpers->PlacePiece(master.Template("Wall"), wallAt, IdentityRotation()));
        ASSERT_TRUE(master.helpers->PlacePiece(master.Template("Foundation"), otherAt, IdentityRotation()));
        room.Settle();
        Builder& attacker = room[c.attacker];
        SceneObject* target = PlacedAt(attacker, "Foundation", foundationAt);
        ASSERT_NE(target, nullptr) << c.name;

        // 50 less a tenth of resistance: 55 left, the same on every device.
        Hit(*target, 50.f);
        room.Settle();
        for (std::size_t i = 0; i < 3; ++i) {
            SceneObject* copy = PlacedAt(room[i], "Foundation", foundationAt);
            ASSERT_NE(copy, nullptr) << c.name << ", device " << i;
            EXPECT_FLOAT_EQ(HealthOf(*copy), 55.f) << c.name << ", device " << i;
        }

        master.save->writes.clear();
        Hit(*target, 100.f);
        room.Settle();
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(PlacedAt(room[i], "Foundation", foundationAt), nullptr) << c.name << ": gone on device " << i;
            // Nothing else breaks with it: the wall on it and the other foundation stand.
            EXPECT_NE(PlacedAt(room[i], "Wall", wallAt), nullptr) << c.name << ", device " << i;
            EXPECT_NE(PlacedAt(room[i], "Foundation", otherAt), nullptr) << c.name << ", device " << i;
        }
        ASSERT_FALSE(master.save->writes.empty()) << c.name;
        EXPECT_EQ(master.save->writes.back(), (std::vector<std::string>{"Wall", "Foundation"})) << c.name;
        EXPECT_EQ(room[1].save->writes.size(), 0u) << c.name << ": only the master keeps the record";
    }
}

} // namespace
} // namespace ew::building_test
