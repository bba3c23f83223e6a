// Placing: the master creates every piece once for the room, the builder pays once, a placeable
// is used up one per piece, and the master refuses what no client of this game would send.
#include "BuildingFixture.h"
#include "engine/audio/RecordingAudioBackend.h"

#include <cmath>
#include <limits>

namespace ew::building_test {
namespace {

using game::BuildingPiece;

// Sets the hub's values directly, without the menu. The piece is set before the preview is
// switched on, so there is something to show. Tests step the room once afterwards, before they ask
// CanPlace.
void ChoosePlanPiece(Builder& b, const std::string& piece) {
    b.Hold("Building Plan", 1);
    b.hub->SelectedBuildable.Set(Ref<BuildingPiece>(b.Template(piece)));
    b.hub->CanShowObjectPreview.Set(true);
}

// The placing player's user id travels as the first item of the piece's instantiation data. Null
// for an object without a network view or without such data.
const std::string* OwnerOf(const SceneObject& piece) {
    const auto* view = piece.GetComponent<net::NetworkView>();
    return view && !view->InstantiationData().empty() ? view->InstantiationData()[0].AsString() : nullptr;
}

// Unlike Builder::Placed, this does not skip pieces that are being destroyed, so it suits tests
// where one piece of that name was placed and none removed.
SceneObject* FirstPlaced(Builder& b, const std::string& name) {
    for (auto* view : b.app->Scenes().ActiveScene().FindComponents<net::NetworkView>())
        if (view->TemplatePath() == game::BuildingHelpers::kPlacementFolder + name) return &view->GetObject();
    return nullptr;
}

// Device 0 is the master, device 1 places and device 2 just looks on, so making, paying and
// receiving can be told apart.
TEST(BuildingPlacement, AnotherPlayersPieceIsMadeOnceByTheMasterForEverybody) {
    BuildingRoom room(3);
    Builder& placer = room[1];
    placer.Give("Wood", 10);
    placer.StandAndLookAt({0.f, 0.f, -4.f}, {0.f, 0.f, 0.f});
    ChoosePlanPiece(placer, "Foundation");
    room.Step();
    ASSERT_TRUE(placer.builder->CanPlace());
    ASSERT_TRUE(placer.hub->PlaceObject.Try());
    // The request has to reach the master and the new piece has to come back to the others before
    // the counts mean anything.
    room.Settle();

    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(room[i].Placed("Foundation"), 1) << "device " << i;
    // Paid once, on the placing device only.
    EXPECT_EQ(placer.Count("Wood"), 4);
    // The master keeps it under its buildings node, owned by the placing player, and records it.
    SceneObject* onMaster = FirstPlaced(room[0], "Foundation");
    ASSERT_NE(onMaster, nullptr);
    EXPECT_EQ(onMaster->Parent(), room[0].helpers->buildingsParent.Get());
    ASSERT_NE(OwnerOf(*onMaster), nullptr);
    EXPECT_EQ(*OwnerOf(*onMaster), room.room[1].net.UserId());
    ASSERT_FALSE(room[0].save->writes.empty());
    EXPECT_EQ(room[0].save->writes.back(), (std::vector<std::string>{"Foundation"}));
    // Counted by the device that asked, not by the master that made it.
    EXPECT_EQ(game::PlacementTally::Of(*placer.app).placed, 1);
    EXPECT_EQ(game::PlacementTally::Of(*room[0].app).placed, 0);
    // The record is the master's job, so the placing device has not written one, although the
    // piece is its player's.
    EXPECT_TRUE(placer.save->writes.empty());
    // Read on device 2, which neither asked for the piece nor made it, so the position can only
    // have come through the network.
    const Vector3 at = FirstPlaced(room[2], "Foundation")->GetTransform().Position();
    EXPECT_NEAR(at.x, 0.f, 1e-3f);
    EXPECT_NEAR(at.z, 0.f, 1e-3f);
    // The other devices keep their copies under their own buildings node too, where they stood.
    for (std::size_t i = 1; i < 3; ++i) {
        const SceneObject* copy = FirstPlaced(room[i], "Foundation");
        ASSERT_NE(copy, nullptr) << "device " << i;
        EXPECT_EQ(copy->Parent(), room[i].helpers->buildingsParent.Get()) << "device " << i;
        EXPECT_NEAR(copy->GetTransform().Position().x, 0.f, 1e-3f) << "device " << i;
    }
}

// First a wall that can be paid for exactly, then a door that cannot, on the same foundation.
TEST(BuildingPlacement, ThePlanPaysOnceAndListsEveryMaterialItLacks) {
    BuildingRoom room;
    Builder& b = room[0];
    // Placed through the helpers and not the player's builder, so it costs nothing; the inventory
    // is still empty here.
    ASSERT_TRUE(b.helpers->PlacePiece(b.Template("Foundation"), {0.f, 0.f, 0.f}, IdentityRotation()));
    b.Give("Wood", 4); // one wall's worth
    b.Give("Nails", 1); // not enough for a door
    // Aims at the top of the foundation's near edge, 0.5 up and 1.5 out from its centre, where a
    // wall can attach.
    b.StandAndLookAt({0.f, 0.f, -5.f}, {0.f, 0.5f, -1.5f});
    ChoosePlanPiece(b, "Wall");
    room.Step();
    ASSERT_TRUE(b.builder->CanPlace());
    ASSERT_TRUE(b.hub->PlaceObject.Try());
    room.Settle();
    EXPECT_EQ(b.Placed("Wall"), 1);
    EXPECT_EQ(b.Count("Wood"), 0);

    // A door on the other edge: both its materials are listed, the nails it has too.
    b.Give("Wood", 4);
    b.StandAndLookAt({0.f, 0.f, 5.f}, {0.f, 0.5f, 1.5f});
    b.hub->SelectedBuildable.Set(Ref<BuildingPiece>(b.Template("Door")));
    b.hub->CanShowObjectPreview.Set(true);
    room.Step();
    // The spot itself is good, so the refusal on the next line comes from the materials alone.
    ASSERT_TRUE(b.builder->CanPlace());
    EXPECT_FALSE(b.hub->PlaceObject.Try());
    room.Settle();
    EXPECT_EQ(b.Placed("Door"), 0);
    // The door needs 4 wood and 2 nails. The wood would be enough, but with 1 nail the whole
    // payment is refused and nothing is taken, not even the part that could be paid.
    EXPECT_EQ(b.Count("Wood"), 4);
    EXPECT_EQ(b.Count("Nails"), 1);
    bool shown = false;
    // Compared as a whole, down to the comma and space after the last material, since each
    // material brings its own separator.
    for (auto* text : b.screen.root->GetComponentsInChildren<Text>())
        if (text->GetText() == "You don't have all the required materials: \n<color=yellow>Wood</color> x 4, "
                               "<color=yellow>Nails</color> x 2, ")
            shown = true;
    EXPECT_TRUE(shown);
}

TEST(BuildingPlacement, AStackOfThreeBoxesMakesThreeBoxesOnePerPress) {
    BuildingRoom room(2);
    Builder& b = room[1];
    // Installed on both devices before the first press, so that no knock is missed and the silence
    // on the master's side can be checked too.
    const RecordingAudioBackend* heard[] = {&InstallRecordingAudio(*room[0].app), &InstallRecordingAudio(*b.app)};
    b.Hold("Storage Box", 3);
    for (int press = 1; press <= 3; ++press) {
        // A fresh spot each time, clear of the boxes before.
        const float x = 2.f * static_cast<float>(press);
        b.StandAndLookAt({x, 0.f, -3.f}, {x, 0.f, 0.f});
        b.hub->CanShowObjectPreview.Set(true);
        room.Step();
        ASSERT_TRUE(b.builder->CanPlace()) << "press " << press;
        ASSERT_TRUE(b.hub->PlaceObject.Try()) << "press " << press;
        room.Settle();
        // Comparing with the press number after each one catches a press that makes two boxes or
        // none, which a total at the end could hide.
        EXPECT_EQ(room[0].Placed("Storage Box"), press) << "press " << press;
        EXPECT_EQ(b.Placed("Storage Box"), press) << "press " << press;
    }
    // The third box uses up the stack (3 - 3 = 0), so the hand is empty and there is nothing left
    // to preview.
    EXPECT_EQ(b.hub->EquippedItem.Get(), nullptr);
    EXPECT_EQ(b.Container("Hotbar")->GetItemCount("Storage Box"), 0);
    EXPECT_EQ(b.Preview(), nullptr);
    EXPECT_EQ(game::PlacementTally::Of(*b.app).placed, 3);
    // Each box was set down with a knock, heard by the one who placed it.
    auto knocks = [&](std::size_t device) {
        int n = 0;
        for (const auto& r : heard[device]->Starts())
            if (r.clip.starts_with("Building/Place ")) ++n;
        return n;
    };
    EXPECT_EQ(knocks(1), 3);
    EXPECT_EQ(knocks(0), 0);
}

TEST(BuildingPlacement, APlacementShakesTheCameraBriefly) {
    BuildingRoom room;
    Builder& b = room[0];
    b.Give("Wood", 6);
    b.StandAndLookAt({0.f, 0.f, -4.f}, {0.f, 0.f, 0.f});
    ChoosePlanPiece(b, "Foundation");
    room.Step();
    // Taken after the step that showed the preview and before placing, so the shake is the one
    // thing that can change it. The local rotation leaves the body's heading out.
    const Quaternion rest = b.camera->GetTransform().LocalRotation();
    ASSERT_TRUE(b.hub->PlaceObject.Try());
    room.Step(3);
    EXPECT_GT(Angle(rest, b.camera->GetTransform().LocalRotation()), 0.05f) << "shaking";
    room.room.StepSeconds(0.5f);
    // Compared exactly: the shake has to put the old rotation back, since a small remainder per
    // placement would add up and tilt the view.
    EXPECT_EQ(b.camera->GetTransform().LocalRotation(), rest) << "back at rest";
}

// Sends the request straight from device 1, past the checks its own builder would make, so what is
// tested is the master's side alone.
TEST(BuildingPlacement, TheMasterRefusesAForgedRequest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string path;
        Vector3 position;
        Quaternion rotation;
        const char* why; // in the master's log
    };
    // Quaternion(2, 0, 0, 0) is the identity scaled to length 2, and all zeros has length 0, which
    // describes no rotation. NaN needs a finite check of its own, because ordering comparisons
    // with it are false and a plain range test can let it through.
    const Case cases[] = {
        {"another folder", "Pickups/Wood", Vector3(0.f), IdentityRotation(), "not under"},
        {"the player", "Player", Vector3(0.f), IdentityRotation(), "not under"},
        {"no such piece", "Placement/Castle", Vector3(0.f), IdentityRotation(), "no placed piece"},
        {"a path out of the folder", "Placement/../Player", Vector3(0.f), IdentityRotation(), "no placed piece"},
        {"a rotation of length 2", "Placement/Foundation", Vector3(0.f), Quaternion(2.f, 0.f, 0.f, 0.f), "unit length"},
        {"a flat rotation", "Placement/Foundation", Vector3(0.f), Quaternion(0.f, 0.f, 0.f, 0.f), "unit length"},
        {"a position not a number", "Placement/Foundation", Vector3(nan, 0.f, 0.f), IdentityRotation(), "not finite"},
        {"a position at infinity", "Placement/Foundation", Vector3(0.f, inf, 0.f), IdentityRotation(), "not finite"},
    };
    // One room serves all the cases, so a piece wrongly made by an earlier one would show in the
    // later counts as well.
    BuildingRoom room(2);
    for (const Case& c : cases) {
        // Cleared for each case, so the single line counted below belongs to this request and
        // gives the expected reason, not some other refusal.
        room.room[0].log.Clear();
        auto* view = room[1].helpers->GetComponent<net::NetworkView>();
        view->RPC("PlacePieceRPC", net::RpcTargets::MasterClient, c.path, c.position, c.rotation);
        room.Settle();
        // The one view left in each scene is the building helpers' own. The wood pickup and the
        // player are registered as templates on both devices, so a missing template is not what
        // stops them.
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(room[i].app->Scenes().ActiveScene().FindComponents<net::NetworkView>().size(), 1u)
                << c.name << ": nothing made on device " << i;
        EXPECT_EQ(room.room[0].log.Count(c.why), 1) << c.name;
    }
    // The honest request goes through.
    room[1].helpers->GetComponent<net::NetworkView>()->RPC("PlacePieceRPC", net::RpcTargets::MasterClient,
                                                           std::string("Placement/Foundation"), Vector3(0.f),
                                                           IdentityRotation());
    // Shows that the refusals above were about their content: the same call with a known piece, a
    // finite position and a unit rotation makes one foundation for both devices.
    room.Settle();
    EXPECT_EQ(room[0].Placed("Foundation"), 1);
    EXPECT_EQ(room[1].Placed("Foundation"), 1);
}

TEST(BuildingPlacement, TheRecordLeavesOutADyingPieceAndIsKeptThroughTeardown) {
    BuildingRoom room;
    Builder& b = room[0];
    BuildingPiece* foundation = b.helpers->PlacePiece(b.Template("Foundation"), {0.f, 0.f, 0.f}, IdentityRotation());
    ASSERT_TRUE(b.helpers->PlacePiece(b.Template("Wall"), {0.f, 0.5f, 1.5f}, IdentityRotation()));
    ASSERT_NE(foundation, nullptr);
    // Drops what the two placements wrote, so the count below covers the removal alone.
    b.save->writes.clear();
    ASSERT_TRUE(room.room[0].net.Destroy(foundation->GetObject()));
    room.Step();
    // One removal, one rewrite. The foundation is passed along as the piece that is leaving, so
    // the list names the wall alone.
    ASSERT_EQ(b.save->writes.size(), 1u);
    EXPECT_EQ(b.save->writes.back(), (std::vector<std::string>{"Wall"}));

    // The scene goes as a whole: what was recorded stays the record.
    auto& keeper = b.app->Scenes().PersistentScene().CreateObject("Save").AddComponent<RecordingSave>();
    b.helpers->SceneSave = Ref<Component>(keeper);
    // Tears down the old scene with the wall still standing. A rewrite on the way would replace
    // the record with a shrinking list and lose the player's buildings. From here on `b` points
    // into a scene that is gone, so only the keeper is read; the new scene brings a recorder of
    // its own.
    b.app->Scenes().LoadSceneNow(kBuildScene);
    EXPECT_TRUE(keeper.writes.empty());
}

} // namespace
} // namespace ew::building_test
