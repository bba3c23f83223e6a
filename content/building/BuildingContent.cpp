/*
 * Turns a table of piece data into scene objects for the building system. RegisterBuildingContent
 * fills the table once and registers two templates per row; both go through BuildPiece, whose flag
 * adds the network view, the extras and the vitals to the placed kind. BuildBuildingPart comes
 * after it, since it instantiates the preview templates by path and hands them to the helpers.
 * Piece names tie it all together: the table, the socket offsets, the two name lists and the
 * template paths must spell them alike.
 */
#include "content/building/BuildingContent.h"

#include "content/audio/Synth.h"
#include "content/building/StationPieces.h"
#include "content/world/WorldObjects.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/building/PlayerBuilder.h"
#include "game/building/Socket.h"
#include "game/core/EntityEventHandler.h"
#include "game/core/SleepingBag.h"
#include "game/player/CameraShake.h"
#include "game/player/HitBox.h"
#include "game/player/PieceVitals.h"
#include "net/client/NetworkView.h"

#include <functional>

namespace ew::content {
namespace {

using game::BuildingSpace;
using game::PieceOffset;

// ---- what every piece is made of

struct BoxPart {
    // Measured from the piece's origin, which lies at the middle of its underside.
    Vector3 center{0.f};
    Vector3 size{1.f};
    Vector3 euler{0.f}; // a turned box sits on a child of its own
};

struct ModelPart {
    std::string mesh;
    Vector3 position{0.f};
    Vector3 euler{0.f};
    Vector3 scale{1.f};
    Color color = Color::white;
    int materials = 1; // one per sub-mesh, so a preview tints every part
};

// Position and yaw are relative to the piece, while the offsets are relative to the socket, so one
// list of offsets serves sockets that face different ways.
struct SocketData {
    std::string name;
    Vector3 position{0.f};
    float yaw = 0.f;
    std::vector<PieceOffset> offsets;
};

// One row of the table. The defaults describe a free-standing piece: no space, no socket needed,
// no cost and no terrain check.
struct PieceData {
    std::string name;
    BuildingSpace space = BuildingSpace::None;
    bool requiresSockets = false;
    std::vector<game::RequiredItem> cost;
    std::vector<ModelPart> models;
    std::vector<BoxPart> colliders;
    Bounds bounds;
    bool terrainProtection = false;
    Bounds tpBox;
    // The placed piece's extra components (a sleeping bag's owner, for instance).
    std::function<void(SceneObject&)> placedExtras;
    // Left empty by MakePieceTable and filled in by RegisterBuildingContent before the table
    // becomes const.
    game::SoundPlayer buildAudio;
};

const Color kPlank{0.62f, 0.45f, 0.28f};
const Color kStoneGrey{0.45f, 0.45f, 0.47f};
const Color kIron{0.22f, 0.23f, 0.25f};
const Color kCloth{0.25f, 0.42f, 0.3f};

// Offsets used by several sockets. A socket faces out of its piece (+z), so "inward" is -z.
PieceOffset At(std::string piece, Vector3 position, float yaw = 0.f) {
    return PieceOffset{std::move(piece), position, Vector3(0.f, yaw, 0.f)};
}
// Wall, doorway and window share one size and origin, so any of them fits the same slot without an
// offset.
std::vector<PieceOffset> WallSlot() {
    return {At("Wall", Vector3(0.f)), At("Door", Vector3(0.f)), At("Window", Vector3(0.f))};
}
// On the top of a wall: a floor or a roof over the inside, or another wall.
std::vector<SocketData> WallTop() {
    // The socket sits at 3 m, the height of a wall. A floor or roof is 3 m deep with its origin in
    // the middle, so moving it 1.5 m inward makes it reach from the wall line to 3 m inside.
    return {{"Top", {0.f, 3.f, 0.f}, 0.f,
             {At("Floor", {0.f, 0.f, -1.5f}), At("Roof", {0.f, 0.f, -1.5f}), At("Wall", Vector3(0.f)),
              At("Door", Vector3(0.f)), At("Window", Vector3(0.f))}}};
}
// The four edges of a 3 m square at a height, each facing out.
std::vector<SocketData> Edges(float height, const std::function<std::vector<PieceOffset>()>& offsets) {
    // The yaw turns the socket's +z to point away from the square: 90 degrees turns it to +x for
    // the east edge, 270 to -x for the west one. Offsets shared by all four edges rely on this.
    const struct { const char* name; Vector3 at; float yaw; } edges[] = {
        {"Edge North", {0.f, height, 1.5f}, 0.f},
        {"Edge East", {1.5f, height, 0.f}, 90.f},
        {"Edge South", {0.f, height, -1.5f}, 180.f},
        {"Edge West", {-1.5f, height, 0.f}, 270.f},
    };
    std::vector<SocketData> out;
    for (const auto& e : edges) out.push_back({e.name, e.at, e.yaw, offsets()});
    return out;
}

std::vector<SocketData> FoundationSockets() {
    // Height 0.5 is the top of the slab, where walls stand. The neighbouring foundation goes down
    // again by 0.5 and out by 1.5: from the east edge at x 1.5 that puts its origin at x 3 and
    // height 0, level with this one and edge to edge.
    std::vector<SocketData> sockets = Edges(0.5f, [] {
        std::vector<PieceOffset> o = WallSlot();
        o.push_back(At("Foundation", {0.f, -0.5f, 1.5f}));
        // Outside the edge, climbing toward the foundation.
        o.push_back(At("Outer Stairs", {0.f, -0.5f, 1.5f}, 180.f));
        return o;
    });
    // The two low bits of i pick the signs of x and z: 0 gives (-1.5, -1.5), 1 gives (1.5, -1.5),
    // 2 gives (-1.5, 1.5) and 3 gives (1.5, 1.5). The four sockets share one name.
    for (int i = 0; i < 4; ++i) {
        const Vector3 at((i & 1) ? 1.5f : -1.5f, 0.5f, (i & 2) ? 1.5f : -1.5f);
        sockets.push_back({"Corner", at, 0.f, {At("Pillar", Vector3(0.f))}});
    }
    sockets.push_back({"Centre", {0.f, 0.5f, 0.f}, 0.f, {At("Inner Stairs", Vector3(0.f))}});
    return sockets;
}

std::vector<SocketData> FloorSockets() {
    // Height 0.1 is the top of the floor slab. The next floor is lowered by the same 0.1, so its
    // origin ends level with this one and 3 m away.
    return Edges(0.1f, [] {
        std::vector<PieceOffset> o = WallSlot();
        o.push_back(At("Floor", {0.f, -0.1f, 1.5f}));
        return o;
    });
}

// A placeable stands on the ground or a floor, and never inside a hill.
PieceData Placeable(std::string name, std::vector<ModelPart> models, Vector3 size) {
    // Space and socket need keep their defaults, and the cost stays empty.
    PieceData p;
    p.name = std::move(name);
    p.models = std::move(models);
    // Raised by half the height, so the box stands on the piece's origin instead of being sunk
    // halfway into the ground.
    p.colliders = {{Vector3(0.f, size.y * 0.5f, 0.f), size}};
    // Smaller than the collider and lifted off the base, which leaves room for the surface
    // underneath. At a height of 1.2 it reaches from 0.16 to 1.14. The height must stay above
    // about 0.11, or 0.9 of it less 0.1 is no longer positive; the sleeping bag's 0.2 leaves 0.08.
    p.bounds = Bounds(Vector3(0.f, size.y * 0.5f + 0.05f, 0.f), size * 0.9f - Vector3(0.f, 0.1f, 0.f));
    p.terrainProtection = true;
    // Covers the middle of the body and leaves the foot out, so uneven ground at the base stays
    // outside it: at a height of 1.2 it reaches from 0.46 to 0.94.
    p.tpBox = Bounds(Vector3(0.f, size.y * 0.5f + 0.1f, 0.f), Vector3(size.x * 0.8f, size.y * 0.4f, size.z * 0.8f));
    return p;
}

std::vector<PieceData> MakePieceTable() {
    std::vector<PieceData> pieces;
    // Sets what the three upright pieces share; the caller adds the cost. The bounds are 2.8 m
    // wide and 0.1 thick against a 3 m wall 0.2 thick, so they stop 0.1 short of each end, where
    // the next piece begins.
    auto wallLike = [](std::string name, BuildingSpace space, std::string mesh, std::vector<BoxPart> boxes) {
        PieceData p;
        p.name = std::move(name);
        p.space = space;
        p.requiresSockets = true;
        p.models = {{std::move(mesh)}};
        p.colliders = std::move(boxes);
        p.bounds = Bounds(Vector3(0.f, 1.5f, 0.f), Vector3(2.8f, 2.8f, 0.1f));
        return p;
    };
    {
        PieceData p;
        p.name = "Foundation";
        p.space = BuildingSpace::Foundation;
        p.cost = {{"Wood", 6}};
        p.models = {{"Models/Building/Foundation"}};
        p.colliders = {{Vector3(0.f, 0.25f, 0.f), Vector3(3.f, 0.5f, 3.f)}};
        p.bounds = Bounds(Vector3(0.f, 0.25f, 0.f), Vector3(2.8f, 0.4f, 2.8f));
        p.terrainProtection = true;
        // A thin layer from 0.36 to 0.48, just under the top at 0.5. The lower part of the slab
        // lies outside it, so a foundation can sink into a slope that does not reach its top.
        p.tpBox = Bounds(Vector3(0.f, 0.42f, 0.f), Vector3(2.6f, 0.12f, 2.6f));
        pieces.push_back(std::move(p));
    }
    {
        PieceData p = wallLike("Wall", BuildingSpace::Wall, "Models/Building/Wall",
                               {{Vector3(0.f, 1.5f, 0.f), Vector3(3.f, 3.f, 0.2f)}});
        p.cost = {{"Wood", 4}};
        pieces.push_back(std::move(p));
    }
    {
        // Two posts and a lintel leave a gap from x -0.6 to 0.6 and up to 2.2 m, so a player can
        // walk through. One box over the whole frame would close it.
        PieceData p = wallLike("Door", BuildingSpace::Door, "Models/Building/Doorway",
                               {{Vector3(-1.05f, 1.5f, 0.f), Vector3(0.9f, 3.f, 0.2f)},
                                {Vector3(1.05f, 1.5f, 0.f), Vector3(0.9f, 3.f, 0.2f)},
                                {Vector3(0.f, 2.6f, 0.f), Vector3(1.2f, 0.8f, 0.2f)}});
        // A placed doorway gets its leaf, which every player opens and shuts.
        p.placedExtras = BuildDoorLeaf;
        p.cost = {{"Wood", 4}, {"Nails", 2}};
        pieces.push_back(std::move(p));
    }
    {
        // Sill, lintel and two sides leave an opening 1.8 m wide, from 1.0 to 2.4 m up.
        PieceData p = wallLike("Window", BuildingSpace::Window, "Models/Building/Window",
                               {{Vector3(0.f, 0.5f, 0.f), Vector3(3.f, 1.f, 0.2f)},
                                {Vector3(0.f, 2.7f, 0.f), Vector3(3.f, 0.6f, 0.2f)},
                                {Vector3(-1.2f, 1.7f, 0.f), Vector3(0.6f, 1.4f, 0.2f)},
                                {Vector3(1.2f, 1.7f, 0.f), Vector3(0.6f, 1.4f, 0.2f)}});
        p.cost = {{"Wood", 4}};
        pieces.push_back(std::move(p));
    }
    {
        PieceData p;
        p.name = "Pillar";
        p.space = BuildingSpace::Pillar;
        p.requiresSockets = true;
        p.cost = {{"Wood", 2}};
        p.models = {{"Models/Building/Pillar"}};
        p.colliders = {{Vector3(0.f, 1.5f, 0.f), Vector3(0.3f, 3.f, 0.3f)}};
        // Narrower than the 0.3 m collider because a pillar stands where walls meet. On a corner
        // at 1.5 its bounds begin at 1.42, while those of a wall along that edge end at 1.4, so
        // the two do not overlap.
        p.bounds = Bounds(Vector3(0.f, 1.5f, 0.f), Vector3(0.16f, 2.8f, 0.16f));
        pieces.push_back(std::move(p));
    }
    {
        PieceData p;
        p.name = "Floor";
        p.space = BuildingSpace::Floor;
        p.requiresSockets = true;
        p.cost = {{"Wood", 3}};
        p.models = {{"Models/Building/Floor"}};
        p.colliders = {{Vector3(0.f, 0.05f, 0.f), Vector3(3.f, 0.1f, 3.f)}};
        p.bounds = Bounds(Vector3(0.f, 0.05f, 0.f), Vector3(2.8f, 0.06f, 2.8f));
        pieces.push_back(std::move(p));
    }
    {
        PieceData p;
        p.name = "Roof";
        p.space = BuildingSpace::Roof;
        p.requiresSockets = true;
        p.cost = {{"Wood", 3}};
        p.models = {{"Models/Building/Roof"}};
        // A slab 3.35 long tilted by 26.6 degrees covers about 3 m of ground and climbs about 1.5
        // m. With its centre at 0.75 it runs from the wall top at 0 up to 1.5. Length, angle and
        // centre have to change together.
        p.colliders = {{Vector3(0.f, 0.75f, 0.f), Vector3(3.f, 0.12f, 3.35f), Vector3(-26.6f, 0.f, 0.f)}};
        p.bounds = Bounds(Vector3(0.f, 0.8f, 0.f), Vector3(2.8f, 1.2f, 2.8f));
        pieces.push_back(std::move(p));
    }
    // Both stairs share cost, model, ramp and bounds; they differ in name and space, and so in
    // which socket offers them.
    for (const char* name : {"Outer Stairs", "Inner Stairs"}) {
        PieceData p;
        p.name = name;
        p.space = std::string(name) == "Outer Stairs" ? BuildingSpace::OuterStairs : BuildingSpace::InnerStairs;
        p.requiresSockets = true;
        p.cost = {{"Wood", 4}};
        p.models = {{"Models/Building/Stairs"}};
        // One ramp under the steps.
        p.colliders = {{Vector3(0.f, 1.4f, 0.f), Vector3(1.5f, 0.2f, 3.7f), Vector3(-47.5f, 0.f, 0.f)}};
        // The ramp, 3.7 long at 47.5 degrees, covers about 2.5 m of ground and climbs about 2.7 m.
        // The bounds, from 0.15 to 2.75, stay clear of the surface the stairs stand on.
        p.bounds = Bounds(Vector3(0.f, 1.45f, 0.f), Vector3(1.4f, 2.6f, 2.3f));
        pieces.push_back(std::move(p));
    }

    pieces.push_back(Placeable("Storage Box", {{"Models/StorageBox"}}, Vector3(1.04f, 0.67f, 0.64f)));
    // back() is the row just pushed, so this line has to stay directly behind its push_back; the
    // other stations below work the same way.
    pieces.back().placedExtras = AddStorageBox;
    // The last 2 is the number of materials, one for each of the mesh's sub-meshes.
    pieces.push_back(Placeable("Campfire", {{"Models/Campfire", {}, {}, Vector3(1.f), Color::white, 2}},
                              Vector3(1.3f, 0.45f, 1.3f)));
    pieces.back().placedExtras = AddCampfire;
    pieces.push_back(Placeable("Furnace",
                              {{"Primitive/Cube", {0.f, 0.6f, 0.f}, {}, {1.1f, 1.2f, 1.1f}, kStoneGrey},
                               {"Primitive/Cube", {0.f, 0.45f, 0.56f}, {}, {0.5f, 0.4f, 0.04f}, Color{1.f, 0.45f, 0.1f}},
                               {"Primitive/Cylinder", {0.25f, 1.6f, -0.25f}, {}, {0.3f, 0.4f, 0.3f}, Color{0.35f, 0.35f, 0.37f}}},
                              Vector3(1.1f, 1.2f, 1.1f)));
    pieces.back().placedExtras = AddFurnace;
    pieces.push_back(Placeable("Anvil",
                              {{"Primitive/Cube", {0.f, 0.25f, 0.f}, {}, {0.5f, 0.5f, 0.4f}, kPlank},
                               {"Primitive/Cube", {0.f, 0.6f, 0.f}, {}, {0.8f, 0.2f, 0.32f}, kIron},
                               {"Primitive/Cube", {0.5f, 0.62f, 0.f}, {}, {0.25f, 0.12f, 0.18f}, kIron}},
                              Vector3(0.8f, 0.7f, 0.45f)));
    pieces.back().placedExtras = AddAnvil;
    {
        PieceData p = Placeable("Sleeping Bag",
                                {{"Primitive/Cube", {0.f, 0.06f, 0.f}, {}, {0.8f, 0.12f, 2.f}, kCloth},
                                 {"Primitive/Cube", {0.f, 0.1f, -0.8f}, {}, {0.6f, 0.1f, 0.35f}, Color{0.85f, 0.85f, 0.8f}}},
                                Vector3(0.8f, 0.2f, 2.f));
        // Extras run for the placed template alone, so a preview never carries a sleeping bag
        // component.
        p.placedExtras = [](SceneObject& root) { root.AddComponent<game::SleepingBag>(); };
        pieces.push_back(std::move(p));
    }
    return pieces;
}


// ---- templates

// A placed piece can be hurt and broken: a hub with its health, and a hit box on every body part.
void AddPieceVitals(SceneObject& root) {
    root.AddComponent<game::EntityEventHandler>();
    root.AddComponent<game::PieceVitals>();
    for (Collider* collider : root.GetComponentsInChildren<Collider>(true)) {
        SceneObject& part = collider->GetObject();
        // Triggers take no hits. The second test keeps one hit box per object even where several
        // colliders share it: the doorway's three frame boxes all sit on the root, and the later
        // two find the hit box added for the first.
        if (!collider->IsTrigger() && !part.GetComponent<game::HitBox>()) part.AddComponent<game::HitBox>();
    }
}

// The knock of a piece set down: a few clips made once per device, shared by every template.
game::SoundPlayer MakeBuildAudio() {
    game::SoundPlayer set;
    // The clips differ in starting tone, 95, 107 and 119, and all fall to 70, so repeated placing
    // does not sound the same each time.
    for (int i = 0; i < 3; ++i) {
        const SynthVoice voice{.length = 0.3f, .smoothing = 0.25f, .tone = 95.f + 12.f * static_cast<float>(i),
                               .toneEnd = 70.f, .toneMix = 0.45f, .decay = 0.07f, .gain = 0.8f};
        set.m_Sounds.push_back(SynthClip("Building/Place " + std::to_string(i + 1), voice, 707u + 13u * static_cast<unsigned>(i)));
    }
    set.m_VolumeRange = {0.85f, 1.f};
    set.m_PitchRange = {0.92f, 1.06f};
    return set;
}

// Builds either kind of template on an empty root. Body, sockets and building data are the same
// for both, so a preview matches what will be placed; `placed` adds the parts that matter once the
// piece stands in the world.
void BuildPiece(SceneObject& root, const PieceData& data, bool placed) {
    Scene& scene = root.GetScene();
    root.SetLayer(kBuildingLayer);
    if (placed) root.AddComponent<net::NetworkView>();
    auto& piece = root.AddComponent<game::BuildingPiece>();
    piece.m_PieceName = data.name;
    piece.m_RequiredItems = data.cost;
    piece.m_RotationAxis = Vector3(0.f, 1.f, 0.f);
    piece.m_Bounds = data.bounds;
    piece.m_NeededSpace = data.space;
    piece.m_RequiresSockets = data.requiresSockets;
    piece.m_EnableTP = data.terrainProtection;
    piece.m_TPBox = data.tpBox;
    // Made anew for each object built, so recolouring one preview leaves the others as they are.
    piece.m_PreviewMat = std::make_shared<Material>("Building Preview", Color(0.f, 1.f, 0.f, 0.5f));
    piece.m_BuildAudio = data.buildAudio;

    for (const ModelPart& m : data.models) {
        SceneObject& model = scene.CreateObject("Model", &root);
        model.SetLayer(kBuildingLayer);
        model.GetTransform().SetLocalPosition(m.position);
        model.GetTransform().SetLocalRotation(Euler(m.euler));
        model.GetTransform().SetLocalScale(m.scale);
        std::vector<MaterialPtr> materials;
        // Each slot gets a material of its own, so tinting one piece or sub-mesh does not spill
        // over to another.
        for (int i = 0; i < m.materials; ++i) materials.push_back(std::make_shared<Material>(data.name, m.color));
        model.AddComponent<Renderer>(m.mesh, std::move(materials));
    }
    for (const BoxPart& b : data.colliders) {
        SceneObject* holder = &root;
        Vector3 center = b.center;
        // A box collider has a centre and a size but no rotation, so a turned box gets a child to
        // carry the angle. Straight boxes go right on the root, several to one object if need be.
        if (b.euler != Vector3(0.f)) {
            holder = &scene.CreateObject("Collider", &root);
            holder->SetLayer(kBuildingLayer);
            holder->GetTransform().SetLocalPosition(b.center);
            holder->GetTransform().SetLocalRotation(Euler(b.euler));
            // The child already stands at the centre. Keeping the offset here too would apply it
            // twice and push the roof's box away from its model.
            center = Vector3(0.f);
        }
        auto& box = holder->AddComponent<BoxCollider>();
        box.SetCenter(center);
        box.SetSize(b.size);
    }
    std::vector<SocketData> sockets;
    // Foundation and Floor are found by name, the wall family by space. Renaming either of those
    // two rows without changing this test would leave the piece without sockets; pillars, roofs,
    // stairs and placeables have none.
    if (data.name == "Foundation") sockets = FoundationSockets();
    else if (data.name == "Floor") sockets = FloorSockets();
    else if (data.space == BuildingSpace::Wall || data.space == BuildingSpace::Door || data.space == BuildingSpace::Window)
        sockets = WallTop();
    for (const SocketData& s : sockets) {
        SceneObject& o = scene.CreateObject("Socket " + s.name, &root);
        o.SetLayer(kBuildingLayer);
        o.GetTransform().SetLocalPosition(s.position);
        // This turn makes the socket's +z face outward, which the shared offsets count on.
        o.GetTransform().SetLocalRotation(Euler(0.f, s.yaw, 0.f));
        auto& socket = o.AddComponent<game::Socket>();
        socket.m_PieceOffsets = s.offsets;
        socket.m_Radius = 0.5f;
    }
    // Rows without extras hold an empty function, and calling one would throw.
    if (placed && data.placedExtras) data.placedExtras(root);
    // After the extras, so a door's leaf is a body part like the frame.
    if (placed) AddPieceVitals(root);
}

} // namespace

// Each name must match a row of MakePieceTable, since BuildBuildingPart looks templates up by
// these names. A new piece has to be added in both places.
std::vector<std::string> PlanPieceNames() {
    return {"Foundation", "Wall", "Door", "Window", "Pillar", "Floor", "Roof", "Outer Stairs", "Inner Stairs"};
}

std::vector<std::string> PlaceablePieceNames() { return {"Storage Box", "Campfire", "Furnace", "Anvil", "Sleeping Bag"}; }

void RegisterBuildingContent(App& app) {
    // One table per device, shared by the builders of its templates.
    std::vector<PieceData> table = MakePieceTable();
    // Made once and copied into the rows, so the clips are not synthesised again for each piece.
    const game::SoundPlayer buildAudio = MakeBuildAudio();
    for (PieceData& piece : table) piece.buildAudio = buildAudio;
    // The builders registered below run long after this function returns. Each holds a share of
    // the table, which keeps it alive, and an index to its row.
    auto pieces = std::make_shared<const std::vector<PieceData>>(std::move(table));
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        const std::string& name = (*pieces)[i].name;
        app.Templates().Register(game::BuildingHelpers::kPieceFolder + name,
                                 [pieces, i](SceneObject& root) { BuildPiece(root, (*pieces)[i], false); });
        app.Templates().Register(game::BuildingHelpers::kPlacementFolder + name,
                                 [pieces, i](SceneObject& root) { BuildPiece(root, (*pieces)[i], true); });
    }
    PhysicsWorld::Of(app).Layers().SetName(kBuildingLayer, kBuildingLayerName);
}

// Call it after RegisterBuildingContent, and before BuildBuildingScreen, which looks up the piece
// templates collected here. The returned pointers refer to objects and components of the scene.
BuildingPart BuildBuildingPart(Scene& scene) {
    App& app = scene.GetApp();
    BuildingPart part;
    SceneObject& buildings = scene.CreateObject(kBuildingsNodeName);
    part.buildings = &buildings;

    SceneObject& o = scene.CreateObject("Building Helpers");
    o.AddComponent<net::NetworkView>().SetSceneViewId(kBuildingHelpersViewId);
    auto& helpers = o.AddComponent<game::BuildingHelpers>();
    // Sockets are looked for on the building layer alone, while free placement also accepts layer
    // 0, so a placeable can stand on the ground as well as on a built floor.
    helpers.m_BuildingPieceMask = LayerBit(kBuildingLayer);
    helpers.m_FreePlacementMask = LayerBit(0) | LayerBit(kBuildingLayer);
    helpers.m_BuildRange = static_cast<int>(kBuildRange);
    helpers.buildingsParent = Ref<SceneObject>(buildings);
    // The templates themselves: inactive copies nothing draws, collides with or updates.
    SceneObject& templates = scene.CreateObject("Piece Templates", &o);
    // Switched off before the copies are made, so they are born under an inactive parent and never
    // get a frame of their own.
    templates.SetActive(false);
    std::vector<std::string> names = PlanPieceNames();
    for (std::string& name : PlaceablePieceNames()) names.push_back(std::move(name));
    for (const std::string& name : names) {
        SceneObject* copy = app.Instantiate(game::BuildingHelpers::kPieceFolder + name, Vector3(0.f),
                                            IdentityRotation(), &templates.GetTransform());
        // A name that yields no object, or an object without a BuildingPiece, is skipped, so the
        // list can be shorter than the names.
        if (auto* piece = copy ? copy->GetComponent<game::BuildingPiece>() : nullptr)
            helpers.m_PieceTemplates.emplace_back(*piece);
    }
    part.helpers = &helpers;

    // The builder, its audio source and its camera shake share the helpers' object, so they live
    // and go with it.
    auto& builder = o.AddComponent<game::PlayerBuilder>();
    builder.m_BuildingHelpers = Ref<game::BuildingHelpers>(helpers);
    builder.m_AudioSource = Ref<AudioSource>(o.AddComponent<AudioSource>());
    builder.m_PlaceShake = Ref<game::CameraShake>(o.AddComponent<game::CameraShake>());
    part.builder = &builder;
    return part;
}

} // namespace ew::content
