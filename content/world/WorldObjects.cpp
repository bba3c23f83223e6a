/*
 * Builds the things that stand on the island and registers templates for those spawned by name.
 * RegisterWorldObjectTemplates maps paths to builders for item pickups, tree trunks, the felled
 * log and the rubble. BuildWorldObjects fills a scene from the map: rocks, then the tree manager
 * on the terrain, then a lamp and a crate at each spawn point. Names tie the two halves together,
 * since trees and rocks name their remains and the tree manager refers to its trunks by template
 * path. BuildDoorLeaf stands apart and adds a working door to a building piece.
 */
#include "content/world/WorldObjects.h"

#include "content/audio/SynthSet.h"
#include "content/building/BuildingContent.h"
#include "content/island/IslandNavigation.h"
#include "content/scenes/GameContent.h"
#include "content/world/LampGlow.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "game/items/ItemDatabase.h"
#include "game/items/ItemPickup.h"
#include "game/player/SurfaceDatabase.h"
#include "game/world/objects/Door.h"
#include "game/world/objects/Lamp.h"
#include "game/world/objects/MineableStone.h"
#include "game/world/objects/ObjectDestructor.h"
#include "game/world/objects/PropsManager.h"
#include "game/world/objects/RocksManager.h"
#include "game/world/objects/TreeManager.h"
#include "net/client/NetworkView.h"

#include <cmath>
#include <string>
#include <vector>

namespace ew::content {
namespace {

// Registration and the tree manager both put this before the tree's name, so the paths agree.
constexpr const char* kTreesFolder = "Trees/";
constexpr Color kObjectPlank{0.62f, 0.45f, 0.28f};
constexpr Color kLog{0.45f, 0.31f, 0.19f};
constexpr Color kIronGrey{0.22f, 0.23f, 0.25f};

SceneObject& ObjectChild(SceneObject& parent, const std::string& name, const Vector3& localPosition = Vector3(0.f)) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    o.GetTransform().SetLocalPosition(localPosition);
    return o;
}

// The look is a child of its own, so its scale and rotation leave the parent's collider untouched;
// the material takes the parent's name.
Renderer& Model(SceneObject& parent, const std::string& mesh, const Vector3& at, const Vector3& scale, const Color& color,
                const Vector3& euler = Vector3(0.f)) {
    SceneObject& model = ObjectChild(parent, "Model", at);
    model.GetTransform().SetLocalRotation(Euler(euler));
    model.GetTransform().SetLocalScale(scale);
    return model.AddComponent<Renderer>(mesh, std::vector<MaterialPtr>{std::make_shared<Material>(parent.Name(), color)});
}

BoxCollider& Box(SceneObject& o, const Vector3& center, const Vector3& size) {
    auto& box = o.AddComponent<BoxCollider>();
    box.SetCenter(center);
    box.SetSize(size);
    return box;
}

game::SoundPlayer Sounds(const std::string& name, SynthVoice voice, std::uint32_t seed) {
    return SynthSet("World/" + name, voice, seed,
                    {.toneStep = 0.06f, .seedStep = 17u, .volumeRange = {0.8f, 1.f}, .pitchRange = {0.94f, 1.06f}});
}

// The chances in each list of this code add up to 100: 80 + 20 for a tree, 70 + 12 + 10 + 8 for a
// rock.
game::LootItem Loot(const char* item, float chance, int min, int max) {
    game::LootItem loot;
    loot.m_ItemName = item;
    loot.m_SpawnChance = chance;
    loot.m_MinAmount = min;
    loot.m_MaxAmount = max;
    return loot;
}

// ---- pickups

// An item on the ground: a small bundle with a body that falls and rolls, streamed by its owner.
void BuildItemPickup(SceneObject& root) {
    auto& view = root.AddComponent<net::NetworkView>();
    auto& body = root.AddComponent<RigidBody>();
    body.SetMass(0.5f);
    body.SetDrag(0.5f);
    body.SetAngularDrag(1.f);
    // Half of the 0.3 height as the centre puts the bottom of the box at the object's origin,
    // where it meets the ground.
    Box(root, Vector3(0.f, 0.15f, 0.f), Vector3(0.4f, 0.3f, 0.3f));
    root.AddComponent<game::ItemPickup>().m_PickupMethod = game::ItemPickup::PickupMethod::OnInteract;
    view.AddObserved(root.AddComponent<game::PropsManager>());
    SceneObject& model = ObjectChild(root, "Model");
    model.AddComponent<Renderer>("Models/Pickup");
}

// Remains a player takes: what they hold, and gone for everybody after a while if nobody does.
void BuildRemains(SceneObject& root, const char* item, int amount) {
    // No scene view id is set, unlike for the rocks, lamps and crates: remains come from a
    // template, not with the scene.
    root.AddComponent<net::NetworkView>();
    auto& pickup = root.AddComponent<game::ItemPickup>();
    pickup.m_PickupMethod = game::ItemPickup::PickupMethod::OnInteract;
    pickup.m_DefaultItem = item;
    pickup.m_DefaultAmount = amount;
    root.AddComponent<game::ObjectDestructor>().m_TimeOut = kRemainsSeconds;
}

void BuildFelledTree(SceneObject& root) {
    BuildRemains(root, "Wood", 5);
    // A log on its side, about chest high to reach: the crosshair finds it from where the player stood.
    Box(root, Vector3(0.f, 0.3f, 0.f), Vector3(2.6f, 0.6f, 0.6f));
    root.AddComponent<game::SurfaceIdentity>().m_Texture = "Wood";
    // Turned 90 degrees about z, the upright cylinder lies along x. Its 1.3 scale matches the box
    // length of 2.6, just as the lamp post's 1.4 matches 2.8.
    Model(root, "Primitive/Cylinder", Vector3(0.f, 0.3f, 0.f), Vector3(0.55f, 1.3f, 0.55f), kLog, Vector3(0.f, 0.f, 90.f));
}

void BuildRubble(SceneObject& root) {
    BuildRemains(root, "Stone", 3);
    Box(root, Vector3(0.f, 0.2f, 0.f), Vector3(1.2f, 0.4f, 1.2f));
    root.AddComponent<game::SurfaceIdentity>().m_Texture = "Rock";
    Model(root, "Models/Rock", Vector3(-0.25f, 0.f, 0.1f), Vector3(0.35f, 0.3f, 0.3f), Color::white);
    Model(root, "Models/Rock", Vector3(0.3f, 0.f, -0.15f), Vector3(0.28f, 0.25f, 0.3f), Color::white);
}

// ---- trees

struct TreeKind {
    const char* name; // the terrain prototype's
    float trunkWidth;
    float trunkHeight;
};
// Each name must equal a terrain prototype's name, or the path the tree manager stores has no
// trunk template behind it.
const TreeKind kTreeKinds[] = {{"Pine", 0.56f, 3.f}, {"Oak", 0.8f, 3.5f}, {"Palm", 0.5f, 4.f}};

// A painted tree's trunk, felled by axes. The terrain draws the tree; this is what the axe strikes.
void BuildTree(SceneObject& root, const TreeKind& kind) {
    auto& tree = root.AddComponent<game::MineableTree>();
    tree.m_RequiredToolPurpose = game::ToolPurpose::CutWood;
    tree.m_Resistance = 0.5f;
    tree.m_CurrentHealth = 60.f;
    tree.m_DestroyedObject = kFelledTree;
    // The log is 2.6 m long and centred on its object, so this shift lays it from 0.3 to 2.9 m
    // along x instead of across the trunk's spot.
    tree.m_DestroyedObjectOffset = Vector3(1.6f, 0.f, 0.f);
    tree.m_Loot = {Loot("Wood", 80.f, 1, 3), Loot("Stick", 20.f, 1, 3)};
    // The box reaches 0.3 m below the root, which covers uneven ground: a pine's runs from -0.3 to
    // 2.7 m.
    Box(root, Vector3(0.f, kind.trunkHeight * 0.5f - 0.3f, 0.f), Vector3(kind.trunkWidth, kind.trunkHeight, kind.trunkWidth));
    root.AddComponent<game::SurfaceIdentity>().m_Texture = "Wood";
}

// ---- the scene's objects

void BuildRocks(Scene& scene, const IslandMap& map) {
    SceneObject& rocks = scene.CreateObject(kRocksName);
    rocks.AddComponent<net::NetworkView>().SetSceneViewId(kRocksViewId);
    for (const IslandRock& r : map.rocks) {
        SceneObject& rock = scene.CreateObject("Rock", &rocks);
        rock.GetTransform().SetPosition(r.position);
        rock.GetTransform().SetRotation(Euler(0.f, r.yaw, 0.f));
        SceneObject& stone = ObjectChild(rock, "Stone");
        auto& mineable = stone.AddComponent<game::MineableStone>();
        mineable.m_RequiredToolPurpose = game::ToolPurpose::BreakRocks;
        mineable.m_Resistance = 0.5f;
        mineable.m_CurrentHealth = 100.f;
        mineable.m_DestroyedObject = kRubble;
        mineable.m_Loot = {Loot("Stone", 70.f, 2, 5), Loot("Iron Ore", 12.f, 1, 3), Loot("Copper Ore", 10.f, 1, 3),
                           Loot("Sulfur Ore", 8.f, 1, 3)};
        // The same block the navigation mesh leaves out, sunk a little into uneven ground.
        const Vector3 size = IslandRockSize(r.scale);
        Box(stone, Vector3(0.f, size.y * 0.5f - 0.3f, 0.f), size);
        stone.AddComponent<game::SurfaceIdentity>().m_Texture = "Rock";
        // The model sinks with its size, 0.4 m at scale 2, while the box above is sunk 0.3 m at
        // every scale.
        SceneObject& model = ObjectChild(stone, "Model", Vector3(0.f, -0.2f * r.scale, 0.f));
        model.GetTransform().SetLocalScale(Vector3(1.4f, 1.1f, 1.2f) * r.scale);
        model.AddComponent<Renderer>("Models/Rock");
    }
    // Made last: it numbers the rocks built above.
    rocks.AddComponent<game::RocksManager>();
}

void AddTreeManager(SceneObject& terrain) {
    terrain.AddComponent<net::NetworkView>().SetSceneViewId(kTreesViewId);
    auto& manager = terrain.AddComponent<game::TreeManager>();
    const Terrain* painted = terrain.GetComponent<Terrain>();
    // Without a Terrain the list is empty and the manager gets no creators. The conditional yields
    // a temporary vector, which the reference keeps alive through the loop.
    const auto& prototypes = painted ? painted->Data().TreePrototypes() : std::vector<TreePrototype>{};
    for (std::size_t i = 0; i < prototypes.size(); ++i) {
        game::TreeCreator creator;
        // The index is the prototype's place in the terrain's own list, so skipping entries must
        // not renumber the rest.
        creator.m_PrototypeIndex = static_cast<int>(i);
        creator.m_Prefab = kTreesFolder + prototypes[i].name;
        manager.m_TreeCreators.push_back(std::move(creator));
    }
}

// Beside a spawn point, at a side of the way the player faces on arrival.
Vector3 BesideSpawn(const IslandMap& map, const IslandSpawnPoint& s, float side, float ahead) {
    // Only the yaw is used: at yaw 0, a side of 4.5 and 2 ahead move the point 4.5 along x and 2
    // along z; a negative side goes the other way.
    const Quaternion facing = Euler(0.f, s.yaw, 0.f);
    Vector3 at = s.position + facing * Vector3(side, 0.f, ahead);
    // The ground is sampled again at the shifted point, since on a slope the spawn's own height
    // would leave the object floating or buried.
    at.y = map.GroundHeight(at.x, at.z);
    return at;
}

void BuildLamp(Scene& scene, SceneObject& parent, const Vector3& at, std::int32_t viewId) {
    SceneObject& post = scene.CreateObject("Lamp Post", &parent);
    post.GetTransform().SetPosition(at);
    post.AddComponent<net::NetworkView>().SetSceneViewId(viewId);
    Box(post, Vector3(0.f, 1.4f, 0.f), Vector3(0.16f, 2.8f, 0.16f));
    post.AddComponent<game::SurfaceIdentity>().m_Texture = "Wood";
    auto& source = post.AddComponent<AudioSource>();
    source.SetSpatial(true);
    source.SetMinDistance(2.f);
    Model(post, "Primitive/Cylinder", Vector3(0.f, 1.4f, 0.f), Vector3(0.12f, 1.4f, 0.12f), kIronGrey);
    SceneObject& lantern = ObjectChild(post, "Lantern", Vector3(0.f, 2.9f, 0.f));
    lantern.GetTransform().SetLocalScale(Vector3(0.3f));
    lantern.AddComponent<Renderer>("Primitive/Sphere",
                                   std::vector<MaterialPtr>{std::make_shared<Material>("Lantern", Color::white)});
    auto& light = lantern.AddComponent<Light>(LightType::Point);
    light.SetColor(Color{1.f, 0.78f, 0.45f});
    light.SetIntensity(1.6f);
    light.SetRange(14.f);
    // Out until the lamp says otherwise.
    light.SetEnabled(false);
    // The glow and the lamp below hold the same light, so the lantern's colour follows what the
    // lamp does to it.
    lantern.AddComponent<LampGlow>().m_Light = Ref<Light>(light);
    auto& lamp = post.AddComponent<game::Lamp>();
    lamp.m_Mode = game::Lamp::Mode::Both;
    lamp.m_Light = Ref<Light>(light);
    lamp.m_AudioSource = Ref<AudioSource>(source);
    lamp.m_ToggleAudio = Sounds("Lamp Switch", {.length = 0.08f, .smoothing = 0.6f, .tone = 1400.f, .toneMix = 0.35f, .decay = 0.02f, .gain = 0.5f}, 611u);
}

void BuildProp(Scene& scene, SceneObject& parent, const Vector3& at, float yaw, std::int32_t viewId) {
    SceneObject& crate = scene.CreateObject("Crate", &parent);
    // Starts 5 cm above the ground, so the body settles onto it rather than beginning in contact
    // with uneven ground.
    crate.GetTransform().SetPosition(at + Vector3(0.f, 0.05f, 0.f));
    crate.GetTransform().SetRotation(Euler(0.f, yaw, 0.f));
    auto& view = crate.AddComponent<net::NetworkView>();
    view.SetSceneViewId(viewId);
    auto& body = crate.AddComponent<RigidBody>();
    body.SetMass(12.f);
    Box(crate, Vector3(0.f, 0.35f, 0.f), Vector3(0.7f));
    crate.AddComponent<game::SurfaceIdentity>().m_Texture = "Wood";
    Model(crate, "Primitive/Cube", Vector3(0.f, 0.35f, 0.f), Vector3(0.7f), kObjectPlank);
    view.AddObserved(crate.AddComponent<game::PropsManager>());
}

void BuildLampsAndProps(Scene& scene, const IslandMap& map) {
    SceneObject& lamps = scene.CreateObject("Lamps");
    SceneObject& props = scene.CreateObject("Props");
    for (std::size_t i = 0; i < map.spawnPoints.size(); ++i) {
        const IslandSpawnPoint& s = map.spawnPoints[i];
        const auto n = static_cast<std::int32_t>(i);
        // View ids follow the order of the spawn points, so reordering them gives the ids to other
        // objects. Lamps and props each use one id per point, and the two ranges must not meet.
        BuildLamp(scene, lamps, BesideSpawn(map, s, 4.5f, 2.f), kFirstLampViewId + n);
        BuildProp(scene, props, BesideSpawn(map, s, -4.5f, 3.f), s.yaw + 20.f, kFirstPropViewId + n);
    }
}

} // namespace

void RegisterWorldObjectTemplates(App& app) {
    // Without an item database the pickups are left out, but the trees and remains below are still
    // registered.
    if (const auto items = GameItemDatabase(app)) {
        for (const auto& category : items->Categories())
            for (const auto& item : category.Items()) {
                // Passes over empty slots, items with no world object and buildables, which get no
                // pickup here.
                if (!item || item->m_WorldObject.empty() || item->m_IsBuildable) continue;
                const std::string path = "Pickups/" + item->m_WorldObject;
                // Several items can share one world object, and a path registered earlier keeps
                // its own builder; the generic bundle only fills the gaps.
                if (!app.Templates().Has(path)) app.Templates().Register(path, BuildItemPickup);
            }
    }
    for (const TreeKind& kind : kTreeKinds)
        app.Templates().Register(kTreesFolder + std::string(kind.name), [kind](SceneObject& root) { BuildTree(root, kind); });
    // The remains are registered under the objects folder, while m_DestroyedObject holds just the
    // bare name.
    app.Templates().Register(game::MineableObject::kObjectsFolder + std::string(kFelledTree), BuildFelledTree);
    app.Templates().Register(game::MineableObject::kObjectsFolder + std::string(kRubble), BuildRubble);
}

void BuildWorldObjects(Scene& scene, const IslandMap& map, SceneObject& terrain) {
    BuildRocks(scene, map);
    AddTreeManager(terrain);
    BuildLampsAndProps(scene, map);
}

void BuildDoorLeaf(SceneObject& piece) {
    // The doorway is 1.2 m wide and 2.2 m high; the leaf hangs on its left jamb and opens inward.
    SceneObject& hinge = ObjectChild(piece, "Door Hinge", Vector3(-0.58f, 0.f, 0.f));
    hinge.SetLayer(kBuildingLayer);
    // The centre lies half the 1.15 width from the hinge, so the leaf turns about its edge. From
    // -0.58 it reaches 0.57 in a doorway spanning -0.6 to 0.6, leaving 2 and 3 cm free.
    auto& box = Box(hinge, Vector3(0.575f, 1.1f, 0.f), Vector3(1.15f, 2.2f, 0.06f));
    hinge.AddComponent<game::SurfaceIdentity>().m_Texture = "Wood";
    Renderer& leaf = Model(hinge, "Primitive/Cube", Vector3(0.575f, 1.1f, 0.f), Vector3(1.15f, 2.2f, 0.06f), kObjectPlank);
    // The leaf is a separate child object, so it is given the layer too.
    leaf.GetObject().SetLayer(kBuildingLayer);
    auto& door = hinge.AddComponent<game::Door>();
    door.m_Model = Ref<SceneObject>(hinge);
    door.m_Collider = Ref<Collider>(box);
    door.m_ClosedRotation = Vector3(0.f);
    door.m_OpenRotation = Vector3(0.f, 90.f, 0.f);
    door.m_AnimationSpeed = 6.f;
    // The tone climbs from 180 to 260 on opening and drops from 120 to 80 on closing.
    door.m_DoorOpen = Sounds("Door Open", {.length = 0.5f, .smoothing = 0.25f, .tone = 180.f, .toneEnd = 260.f, .toneMix = 0.45f, .decay = 0.25f, .gain = 0.5f}, 701u);
    door.m_DoorClose = Sounds("Door Close", {.length = 0.3f, .smoothing = 0.4f, .tone = 120.f, .toneEnd = 80.f, .toneMix = 0.3f, .decay = 0.08f, .gain = 0.7f}, 733u);
}

} // namespace ew::content
