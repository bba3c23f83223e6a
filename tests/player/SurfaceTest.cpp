/*
 * Checks how a collider and a position become a kind of ground, and how that kind's sounds and
 * effects are used. The lookup takes the heaviest terrain layer, or else a mesh's identity before
 * its material, and falls back to the default surface. The first tests call the sound sets and the
 * database directly. The footstep tests put a player on two floors, write speed and actions to its
 * hub and read what the test audio device started. Clip names carry the surface and the type of
 * sound, so a played name tells which set was chosen.
 */
#include "content/player/Surfaces.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/FootstepPlayer.h"
#include "game/player/SurfaceDatabase.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace ew;
using game::ItemSelectionMethod;
using game::SoundPlayer;
using game::SurfaceData;
using game::SurfaceDatabase;

namespace {

// Names are numbered from 0, so the position of a clip in its set can be read from what was
// played.
SoundPlayer Clips(const std::string& prefix, int count) {
    SoundPlayer set;
    for (int i = 0; i < count; ++i) set.m_Sounds.push_back(MakeClip(prefix + " " + std::to_string(i), 0.1f));
    return set;
}

// The kind's name leads each clip name and the action follows, as in "wood jump 1". The footstep
// tests match on that prefix and on the word "step", so changing this pattern breaks them.
std::shared_ptr<SurfaceData> Kind(const std::string& name, std::vector<std::string> textures) {
    auto kind = std::make_shared<SurfaceData>();
    kind->m_Name = name;
    kind->m_Textures = std::move(textures);
    kind->m_FootstepSounds = Clips(name + " step", 3);
    kind->m_JumpSounds = Clips(name + " jump", 2);
    kind->m_LandSounds = Clips(name + " land", 2);
    return kind;
}

// Sand, grass and wood, over bare earth.
std::shared_ptr<SurfaceDatabase> Database() {
    // The order counts: sand, grass and wood get the indices 0, 1 and 2 that the index checks
    // expect. Earth stays outside the list and has no textures, so it can be reached as the
    // default alone.
    auto db = std::make_shared<SurfaceDatabase>();
    db->m_Surfaces = {Kind("sand", {"Sand"}), Kind("grass", {"Grass"}), Kind("wood", {"Planks", "Wood"})};
    db->m_DefaultSurface = Kind("earth", {});
    return db;
}

std::vector<std::string> Played(const testkit::TestDevice& device) {
    std::vector<std::string> clips;
    for (const auto& start : device.audio.Starts()) clips.push_back(start.clip);
    return clips;
}

} // namespace

TEST(SoundSet, NoClipPlaysTwiceInARowWhenTheLastIsExcludedAndASequenceCycles) {
    testkit::TestDevice device;
    SceneObject& o = device.scene().CreateObject("Speaker");
    AudioSource& source = o.AddComponent<AudioSource>();
    SoundPlayer set = Clips("clip", 3);
    std::set<std::string> heard;
    std::string last;
    for (int i = 0; i < 200; ++i) {
        // The first play is compared with an empty name and passes whatever is drawn; the 199
        // after it do the real check.
        set.Play(ItemSelectionMethod::RandomlyButExcludeLast, &source, 1.f);
        const std::string clip = device.audio.Starts().back().clip;
        EXPECT_NE(clip, last) << "play " << i;
        last = clip;
        heard.insert(clip);
    }
    // Without this, a set that just swaps between two of its clips would pass the loop above.
    EXPECT_EQ(heard.size(), 3u);

    device.audio.Clear();
    SoundPlayer sequence = Clips("seq", 3);
    for (int i = 0; i < 4; ++i) sequence.Play(ItemSelectionMethod::InSequence, &source, 1.f);
    // The index moves on before the clip is played, so a fresh set starts with clip 1. Four plays
    // run past the end and come back to it.
    EXPECT_EQ(Played(device), (std::vector<std::string>{"seq 1", "seq 2", "seq 0", "seq 1"}));

    // Volume and pitch land in their ranges, the volume times the factor; nothing without clips
    // or without a source.
    device.audio.Clear();
    // Times the factor 0.5 the range 0.4 to 0.6 becomes 0.2 to 0.3. The small margin below allows
    // for float rounding at the ends.
    set.m_VolumeRange = {0.4f, 0.6f};
    set.m_PitchRange = {0.9f, 1.1f};
    for (int i = 0; i < 20; ++i) {
        set.Play(ItemSelectionMethod::Randomly, &source, 0.5f);
        const VoiceParams p = device.audio.Starts().back().params;
        EXPECT_GE(p.volume, 0.2f - 1e-5f);
        EXPECT_LE(p.volume, 0.3f + 1e-5f);
        // The pitch is read from the source, while the volume is read from the started voice,
        // where the factor has been applied.
        EXPECT_GE(source.Pitch(), 0.9f);
        EXPECT_LE(source.Pitch(), 1.1f);
    }
    device.audio.Clear();
    SoundPlayer empty;
    empty.Play(ItemSelectionMethod::Randomly, &source, 1.f);
    // This set does have clips, so the missing source alone keeps it silent.
    set.Play(ItemSelectionMethod::Randomly, nullptr, 1.f);
    EXPECT_EQ(device.audio.StartCount(), 0);
}

TEST(SurfaceDatabase, TheTerrainsHeaviestLayerNamesTheKindTheFirstOnATieAndTheFarEdgeIsInside) {
    testkit::TestDevice device;
    auto data = std::make_shared<TerrainData>();
    data->SetSize(Vector3(40.f, 10.f, 40.f));
    data->SetLayers({{"Sand"}, {"Grass"}});
    // Four cells across 40 m, so a cell's index is the distance from the terrain's corner divided
    // by 10, rounded down.
    data->SetAlphamapResolution(4); // cells of 10 m
    for (int z = 0; z < 4; ++z) {
        data->SetAlpha(0, z, 0, 0.6f), data->SetAlpha(0, z, 1, 0.4f); // sand weighs more
        // Equal weights have to go to the lower layer, so the comparison must be strictly greater;
        // with greater-or-equal this row would become grass.
        data->SetAlpha(1, z, 0, 0.5f), data->SetAlpha(1, z, 1, 0.5f); // a tie
        data->SetAlpha(2, z, 0, 0.3f), data->SetAlpha(2, z, 1, 0.7f);
        data->SetAlpha(3, z, 0, 0.f), data->SetAlpha(3, z, 1, 1.f); // grass along the far edge
    }
    SceneObject& ground = device.scene().CreateObject("Terrain");
    // Moved off the origin, so a lookup that forgets to subtract the terrain's position lands in
    // the wrong cell.
    ground.GetTransform().SetPosition(Vector3(100.f, 0.f, -20.f));
    ground.AddComponent<Terrain>().SetData(data);
    auto& collider = ground.AddComponent<TerrainCollider>();
    collider.SetData(data);
    const auto db = Database();
    struct Case {
        float x, z;
        const char* kind;
    };
    // x = 115 is 15 m in, cell 1, the tie. x = 140 is exactly 40 m in and would be cell 4, one
    // past the end, so it is held to cell 3. (99, -21) lies 1 m outside the near corner and is
    // held to cell 0 in the same way.
    for (const Case c : {Case{105.f, 0.f, "sand"}, Case{115.f, 0.f, "sand"}, Case{125.f, 0.f, "grass"},
                         Case{140.f, 20.f, "grass"}, Case{140.f, -20.f, "grass"}, Case{99.f, -21.f, "sand"}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        SurfaceData* kind = db->GetSurfaceData(&collider, Vector3(c.x, 0.f, c.z), -1);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->m_Name, c.kind);
    }
}

TEST(SurfaceDatabase, AMeshIsKnownByItsIdentityBeforeItsMaterialAndAnythingElseIsTheDefault) {
    testkit::TestDevice device;
    // A null material leaves the box without a renderer and a null identity leaves it without a
    // SurfaceIdentity, so each source of the texture can be missing on its own.
    auto box = [&](const char* name, const char* material, const char* identity) -> Collider& {
        SceneObject& o = device.scene().CreateObject(name);
        auto& collider = o.AddComponent<BoxCollider>();
        if (material) {
            auto look = std::make_shared<Material>(name);
            look->SetMainTexture(material);
            o.AddComponent<Renderer>("Primitive/Cube", std::vector<MaterialPtr>{look});
        }
        if (identity) o.AddComponent<game::SurfaceIdentity>().m_Texture = identity;
        return collider;
    };
    const auto db = Database();
    struct Case {
        Collider* collider;
        const char* kind;
        int index;
    };
    // The painted crate has both sources and they disagree, which shows that the identity wins.
    // Marble is a texture no kind lists, so it ends at the default just as a box without a texture
    // does.
    for (const Case c : {Case{&box("crate", "Planks", nullptr), "wood", 2},
                         Case{&box("painted", "Planks", "Sand"), "sand", 0},
                         Case{&box("bare", nullptr, nullptr), "earth", -1},
                         Case{&box("odd", "Marble", nullptr), "earth", -1}, Case{nullptr, "earth", -1}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(db->GetSurfaceData(c.collider, Vector3(0.f), -1)->m_Name, c.kind);
        // The default has no place in m_Surfaces and is reported as -1, so a caller must check the
        // index before using it on that list.
        EXPECT_EQ(db->GetSurfaceIndex(c.collider, Vector3(0.f), -1), c.index);
    }
}

TEST(SurfaceDatabase, AMissingEffectIsLoggedWithTheSurfacesNameAndNothingIsMade) {
    testkit::TestDevice device;
    SurfaceData kind;
    kind.m_Name = "Metal";
    EXPECT_EQ(kind.CreateHitFX(device.app, Vector3(0.f), IdentityRotation(), nullptr), nullptr); // none authored
    // An empty list is a normal case and returns null without a log line; an entry that is there
    // but can't be built is the error.
    EXPECT_EQ(device.log.Lines().size(), 0u);
    // A default template has no build function, which is what counts as a null prefab here.
    kind.m_ChopFX = {ObjectTemplate{}};
    kind.m_HitFX = {ObjectTemplate{"Effects/Spark", "Spark", [](SceneObject&) {}}};
    EXPECT_EQ(kind.CreateChopFX(device.app, Vector3(0.f), IdentityRotation(), nullptr), nullptr);
    EXPECT_TRUE(device.log.Contains(LogLevel::Error, "[(Metal) SurfaceData] - A chop FX prefab was found null, please "
                                                     "check the surface database for missing effects."));
    SceneObject* spark = kind.CreateHitFX(device.app, Vector3(1.f, 2.f, 3.f), IdentityRotation(), nullptr);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->GetTransform().Position(), Vector3(1.f, 2.f, 3.f));
}

TEST(SurfaceDatabase, TheGameHasItsSevenKindsEachWithSoundsAndEffectsAndTheIslandsLayersAreKnown) {
    // The game's real table, not the small one from Database().
    const auto db = content::MakeSurfaceDatabase();
    std::vector<std::string> names;
    for (const auto& kind : db->m_Surfaces) {
        names.push_back(kind->m_Name);
        for (auto type : {game::SoundType::Footstep, game::SoundType::Jump, game::SoundType::Land,
                          game::SoundType::BulletImpact, game::SoundType::Chop, game::SoundType::Hit,
                          game::SoundType::SpearPenetration, game::SoundType::ArrowPenetration}) {
            const SoundPlayer& set = kind->SoundsOf(type);
            EXPECT_FALSE(set.m_Sounds.empty()) << kind->m_Name << " sound type " << static_cast<int>(type);
            for (const auto& clip : set.m_Sounds) EXPECT_GT(clip->Samples().size(), 0u) << clip->Name();
        }
        for (const auto* effects : {&kind->m_BulletDecals, &kind->m_BulletImpactFX, &kind->m_ChopFX, &kind->m_HitFX}) {
            // Asserted, because front() on an empty vector is undefined. Just the first entry of
            // each list is checked for a build function.
            ASSERT_FALSE(effects->empty()) << kind->m_Name;
            EXPECT_TRUE(effects->front().build) << kind->m_Name;
        }
    }
    // The comparison includes the order, so adding or moving a kind has to be matched here.
    EXPECT_EQ(names, (std::vector<std::string>{"Sand", "Grass", "Rock", "Wood", "Metal", "Water", "Flesh"}));
    ASSERT_NE(db->m_DefaultSurface, nullptr);
    // A layer that no kind lists would give the default, so the name is compared instead of
    // checking for a non-null result.
    for (const char* layer : {"Sand", "Grass", "Rock"}) EXPECT_EQ(db->GetSurfaceData(layer)->m_Name, layer);
}

// ---- footsteps

namespace {

// A player standing on two floors: sand (x < 0, by its identity) and planks (x > 0, by its
// material), with the footstep player on a hub the test drives as the motor would.
class FootstepTest : public testing::Test {
public:
    // The volume ranges are fixed at 1, so the volume heard is exactly the factor the footstep
    // player used. Likewise the clips are taken in sequence, not at random.
    FootstepTest() {
        floor("Sand Floor", -5.f).AddComponent<game::SurfaceIdentity>().m_Texture = "Sand";
        auto planks = std::make_shared<Material>("Planks");
        planks->SetMainTexture("Planks");
        floor("Wood Floor", 5.f).AddComponent<Renderer>("Primitive/Cube", std::vector<MaterialPtr>{planks});
        for (auto& kind : db->m_Surfaces)
            for (auto* set : {&kind->m_FootstepSounds, &kind->m_JumpSounds, &kind->m_LandSounds}) set->m_VolumeRange = {1.f, 1.f};
        // In place before the first frame, so the components start with a database to find.
        game::GameStatics::Of(device.app).SurfaceDatabase = db;

        player = &device.scene().CreateObject("Player");
        hub = &player->AddComponent<game::PlayerEventHandler>();
        auto& voice = player->AddComponent<AudioSource>();
        footsteps = &player->AddComponent<game::FootstepPlayer>();
        footsteps->m_AudioSource = Ref<AudioSource>(voice);
        footsteps->m_FootstepSelectionMethod = ItemSelectionMethod::InSequence;
        // One frame lets the components start. The jump test expects a sound in the very call that
        // starts the jump, so the footstep player must already be listening to the hub.
        device.Frame();
    }

    // Each floor is 10 m wide and 1 m high with its centre at y = -0.5, so the top lies at y = 0.
    // Centres at x = -5 and 5 make the two meet at x = 0.
    SceneObject& floor(const char* name, float x) {
        SceneObject& o = device.scene().CreateObject(name);
        o.GetTransform().SetPosition(Vector3(x, -0.5f, 0.f));
        o.AddComponent<BoxCollider>().SetSize(Vector3(10.f, 1.f, 10.f));
        return o;
    }

    // Footsteps heard since the last call: (time, clip, local x of the foot).
    struct Step {
        double time;
        std::string clip;
        float foot;
        float volume;
    };
    // Clears all the starts, so jump and landing sounds are thrown away here too. The foot's
    // offset is a plain difference in world x, which equals the local x just as long as the player
    // is not turned.
    std::vector<Step> TakeSteps() {
        std::vector<Step> steps;
        for (const auto& start : device.audio.Starts())
            if (start.clip.find("step") != std::string::npos)
                steps.push_back({start.time, start.clip, start.params.position.x - player->GetTransform().Position().x,
                                 start.params.volume});
        device.audio.Clear();
        return steps;
    }

    testkit::TestDevice device;
    std::shared_ptr<SurfaceDatabase> db = Database();
    // These three point into the device's scene, which owns the objects; they are set in the
    // constructor and must not be deleted here.
    SceneObject* player = nullptr;
    game::PlayerEventHandler* hub = nullptr;
    game::FootstepPlayer* footsteps = nullptr;
};

// A walking frame adds 4 x 0.02 = 0.08 m, and 1.7 / 0.08 = 21.25, so the step falls on frame 22,
// at 0.44 s. The interval stays the same from step to step because the distance restarts at 0;
// carrying the extra 0.06 m over would make some intervals 21 frames.
TEST_F(FootstepTest, StepsComeEveryStepLengthOnTheFeetInTurnFromTheFloorUnderfoot) {
    struct Case {
        float x;
        float speed;
        bool running;
        const char* kind;
        double interval;
        float volume;
    };
    // Walking 4 m/s covers 1.7 m in 0.44 s of 0.02 s steps; running 7.2 m/s covers 2 m in 0.28 s.
    for (const Case c : {Case{-3.f, 4.f, false, "sand", 0.44, 0.5f}, Case{3.f, 4.f, false, "wood", 0.44, 0.5f},
                         Case{-3.f, 7.2f, true, "sand", 0.28, 1.f}}) {
        SCOPED_TRACE(c.kind + std::string(c.running ? " running" : " walking"));
        player->GetTransform().SetPosition(Vector3(c.x, 0.f, 0.f));
        if (c.running) hub->Run.ForceStart();
        hub->Velocity.Set(Vector3(c.speed, 0.f, 0.f));
        // Throws away what was heard before this case, so the list below holds its own steps
        // alone.
        TakeSteps();
        device.Frame(150);
        hub->Velocity.Set(Vector3(0.f));
        hub->Run.ForceStop();
        device.Frame(30); // the distance left over stays below a step
        const std::vector<Step> steps = TakeSteps();
        // 150 frames hold six whole walking intervals of 22 frames. The count is a lower bound
        // because distance left from the case before can bring the first step forward.
        ASSERT_GE(steps.size(), 5u);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // rfind with position 0 matches at the start of the string alone, so this is a prefix
            // check.
            EXPECT_EQ(steps[i].clip.rfind(c.kind, 0), 0u) << steps[i].clip;
            EXPECT_NEAR(steps[i].volume, c.volume, 1e-5f);
            // Right, left, right...: the feet take turns.
            if (i > 0) {
                // Intervals between steps are compared, not times from the start, since the first
                // step depends on the distance left over earlier.
                EXPECT_NEAR(steps[i].time - steps[i - 1].time, c.interval, 1e-3);
                // The offset changes sign from one step to the next, and its size is checked on
                // its own below.
                EXPECT_NEAR(steps[i].foot, -steps[i - 1].foot, 1e-4f);
            }
            EXPECT_NEAR(std::fabs(steps[i].foot), 0.2f, 1e-4f);
        }
    }
    // In the air nothing is counted.
    hub->IsGrounded.Set(false);
    hub->Velocity.Set(Vector3(4.f, 0.f, 0.f));
    // 100 frames at 4 m/s make 8 m, enough for several steps on the ground.
    device.Frame(100);
    EXPECT_TRUE(TakeSteps().empty());
}

TEST_F(FootstepTest, AJumpSoundsAndOnlyALandingOfAtLeastThreeMetresASecondDoes) {
    player->GetTransform().SetPosition(Vector3(4.f, 0.f, 0.f));
    hub->Jump.ForceStart();
    // Checked with no frame in between: the jump sound comes directly from the start of the
    // action.
    ASSERT_EQ(device.audio.StartCount(), 1);
    EXPECT_EQ(device.audio.Starts()[0].clip.rfind("wood jump", 0), 0u);
    device.audio.Clear();

    // Half a step walked, then a soft landing: silent, and the distance stays.
    hub->Velocity.Set(Vector3(4.f, 0.f, 0.f));
    // 10 frames of 0.08 m add up to 0.8 m, well below the 1.7 m at which a step would sound and
    // reset the distance.
    device.Frame(10);
    hub->Velocity.Set(Vector3(0.f));
    const float walked = footsteps->AccumulatedDistance();
    ASSERT_GT(walked, 0.5f);
    hub->Land.Send(2.9f);
    EXPECT_EQ(device.audio.StartCount(), 0);
    EXPECT_FLOAT_EQ(footsteps->AccumulatedDistance(), walked);
    // The limit itself counts as hard enough. This landing plays and also restarts the step
    // distance, so the next footstep is a full step length away.
    hub->Land.Send(3.f);
    ASSERT_EQ(device.audio.StartCount(), 1);
    EXPECT_EQ(device.audio.Starts()[0].clip.rfind("wood land", 0), 0u);
    EXPECT_EQ(footsteps->AccumulatedDistance(), 0.f);
}

TEST_F(FootstepTest, WithoutASurfaceDatabaseNothingPlaysAndTheWarningSaysWhy) {
    // Taken away after the fixture's first frame, so the database has to be looked up when a step
    // is due; one kept from the start would still play.
    game::GameStatics::Of(device.app).SurfaceDatabase.reset();
    hub->Velocity.Set(Vector3(4.f, 0.f, 0.f));
    // 30 frames cover 2.4 m, more than one step length, so a footstep was due and the silence is
    // not just a lack of distance.
    device.Frame(30);
    EXPECT_EQ(device.audio.StartCount(), 0);
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, "No surface database found! can't play any footsteps..."));
}

} // namespace
