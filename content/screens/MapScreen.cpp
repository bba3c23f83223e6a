/*
 * Turns the island's heights, ground layers and trees into a 64 by 64 grid of ground kinds, then
 * draws that grid as coloured bars inside one scaled picture node. The picture works in map units,
 * and the arrow and the home icons are anchored at the point in it where the world origin falls,
 * so a zero offset means the origin. The canvas is built inactive and the map manager's fields are
 * filled before it can be shown. Two buttons open and close the map through the pause manager,
 * pairing the map's visibility with the pause.
 */
#include "content/screens/MapScreen.h"

#include "content/island/IslandMap.h"
#include "content/screens/LobbyWidgets.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/MapManager.h"
#include "game/frontend/PauseManager.h"

#include <algorithm>
#include <vector>

namespace ew::content {

using namespace menu;

namespace {

constexpr float kPictureHeight = 600.f; // canvas units the picture is drawn at
constexpr int kCells = 64;              // map cells along each side

enum class Ground { DeepSea, Shallows, Sand, Grass, Hills, Forest, Rock };

Color GroundColor(Ground ground) {
    switch (ground) {
    case Ground::DeepSea: return {0.12f, 0.3f, 0.5f, 1.f};
    case Ground::Shallows: return {0.22f, 0.5f, 0.66f, 1.f};
    case Ground::Sand: return {0.87f, 0.8f, 0.58f, 1.f};
    case Ground::Grass: return {0.42f, 0.66f, 0.3f, 1.f};
    case Ground::Hills: return {0.35f, 0.56f, 0.26f, 1.f};
    case Ground::Forest: return {0.2f, 0.42f, 0.18f, 1.f};
    case Ground::Rock: return {0.55f, 0.54f, 0.52f, 1.f};
    }
    return Color::white;
}

// What the map shows of each cell, row by row from the island's corner (z rows, x columns).
std::vector<Ground> PaintCells(const IslandMap& map) {
    // Trees are counted per cell first, because the forest test below needs the total of a cell.
    std::vector<int> trees(kCells * kCells, 0);
    for (const IslandTree& tree : map.trees) {
        // A normalized position of 0.5 gives cell 32; exactly 1 would give 64, one past the end,
        // so the clamp puts it in cell 63.
        const int x = std::clamp(static_cast<int>(tree.normalizedPosition.x * kCells), 0, kCells - 1);
        const int z = std::clamp(static_cast<int>(tree.normalizedPosition.z * kCells), 0, kCells - 1);
        ++trees[static_cast<std::size_t>(z * kCells + x)];
    }
    std::vector<Ground> cells(kCells * kCells, Ground::DeepSea);
    const float cellX = map.size.x / kCells, cellZ = map.size.z / kCells;
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // Height and layer are sampled at the middle of the cell, hence the half: cell 0 is
            // sampled half a cell in from the island's corner.
            const float worldX = map.position.x + (static_cast<float>(x) + 0.5f) * cellX;
            const float worldZ = map.position.z + (static_cast<float>(z) + 0.5f) * cellZ;
            const float height = map.GroundHeight(worldX, worldZ);
            Ground& ground = cells[static_cast<std::size_t>(z * kCells + x)];
            // The first match wins, so water hides whatever layer or trees lie under it, and rock
            // and sand hide trees. With the sea at 10, a height of 7 is deep sea and 9 is
            // shallows; dry ground that is neither rock nor sand is forest from two trees up,
            // otherwise hills above 24 and grass up to and including 24.
            if (height < map.seaLevel - 2.f) ground = Ground::DeepSea;
            else if (height < map.seaLevel) ground = Ground::Shallows;
            else if (const int layer = map.DominantLayer(worldX, worldZ); layer == IslandMap::kRock) ground = Ground::Rock;
            else if (layer == IslandMap::kSand) ground = Ground::Sand;
            else if (trees[static_cast<std::size_t>(z * kCells + x)] >= 2) ground = Ground::Forest;
            else ground = height > map.seaLevel + 14.f ? Ground::Hills : Ground::Grass;
        }
    return cells;
}

// The picture as runs of equal cells along each row over a sea-coloured background: a few
// hundred images rather than one per cell.
void PaintPicture(SceneObject& picture, const IslandMap& map, Vector2 size) {
    AddImage(picture, "UI/Bar", GroundColor(Ground::DeepSea), false);
    const std::vector<Ground> cells = PaintCells(map);
    const Vector2 cell = size / static_cast<float>(kCells);
    SceneObject& land = picture.GetScene().CreateObject("Land", &picture);
    EnsureRectNode(land).Stretch();
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells;) {
            const Ground ground = cells[static_cast<std::size_t>(z * kCells + x)];
            // Extends the run while the ground stays the same: sand in cells 5 and 6 with grass in
            // 7 gives end 7, a bar two cells wide. A run stops at the row's end, so bars never
            // wrap.
            int end = x + 1;
            while (end < kCells && cells[static_cast<std::size_t>(z * kCells + end)] == ground) ++end;
            // Deep sea needs no bar, as the background already has its colour.
            if (ground != Ground::DeepSea) {
                SceneObject& run = picture.GetScene().CreateObject("Run", &land);
                // Anchors and pivot are the lower left corner, so row 0, the island's lowest z,
                // lies at the bottom and north is up.
                PlaceRect(run, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f},
                          {static_cast<float>(x) * cell.x, static_cast<float>(z) * cell.y},
                          {static_cast<float>(end - x) * cell.x, cell.y});
                AddImage(run, "UI/Bar", GroundColor(ground), false);
            }
            // The end is at least one past x, so the loop moves on even when nothing was drawn.
            x = end;
        }
}

// Parts of the icons, in map units.
void Part(SceneObject& parent, const char* name, const char* sprite, Vector2 at, Vector2 size, Vector2 pivot,
          float rotation, const Color& color) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    // Anchored at the parent's centre, so the offsets below are measured from the middle of the
    // icon. The rotation turns the part about its own pivot.
    RectNode& node = PlaceRect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pivot, at, size);
    node.SetRotation(rotation);
    AddImage(o, sprite, color, false);
}

// Points up the map (north, +z) at no yaw: two wings from the tip and a short stem.
SceneObject& BuildArrow(SceneObject& picture, Vector2 originAnchor) {
    SceneObject& arrow = picture.GetScene().CreateObject(kMapArrowName, &picture);
    // Both anchors are the world origin's point in the picture, so the arrow's position is its
    // offset from the origin in map units.
    PlaceRect(arrow, originAnchor, originAnchor, {0.5f, 0.5f}, {0.f, 0.f}, {5.f, 5.f});
    const Color red{0.92f, 0.16f, 0.12f, 1.f};
    Part(arrow, "Halo", "UI/Dot", {0.f, 0.f}, {6.5f, 6.5f}, {0.5f, 0.5f}, 0.f, Color{1.f, 1.f, 1.f, 0.55f});
    // The three bars have their pivot at the top centre and share the position {0, 2.6}, so they
    // turn about a common tip. A wing hangs down from it and swings 32 degrees to its side; the
    // stem runs straight down to -2.
    Part(arrow, "Left Wing", "UI/Bar", {0.f, 2.6f}, {1.1f, 4.2f}, {0.5f, 1.f}, -32.f, red);
    Part(arrow, "Right Wing", "UI/Bar", {0.f, 2.6f}, {1.1f, 4.2f}, {0.5f, 1.f}, 32.f, red);
    Part(arrow, "Stem", "UI/Bar", {0.f, 2.6f}, {1.1f, 4.6f}, {0.5f, 1.f}, 0.f, red);
    return arrow;
}

} // namespace

ObjectTemplate HomeIconTemplate(Vector2 originAnchor) {
    // The anchor is captured by value, as the template may build icons after this call has
    // returned.
    return ObjectTemplate{"UI/Home Icon", kHomeIconName, [originAnchor](SceneObject& root) {
                              PlaceRect(root, originAnchor, originAnchor, {0.5f, 0.5f}, {0.f, 0.f}, {4.f, 4.f});
                              const Color wall{0.98f, 0.9f, 0.7f, 1.f}, roof{0.85f, 0.38f, 0.14f, 1.f};
                              // A square on its corner, about 4.1 units across, whose peak is at
                              // 2.35. The walls cover it below 0.4, leaving a gable with eaves
                              // wider than the walls; the door and the walls both end at -2.
                              Part(root, "Roof", "UI/Bar", {0.f, 0.3f}, {2.9f, 2.9f}, {0.5f, 0.5f}, 45.f, roof);
                              Part(root, "Walls", "UI/Bar", {0.f, -0.8f}, {3.f, 2.4f}, {0.5f, 0.5f}, 0.f, wall);
                              Part(root, "Door", "UI/Bar", {0.f, -1.3f}, {0.8f, 1.4f}, {0.5f, 0.5f}, 0.f, roof);
                          }};
}

MapScreen BuildMapScreen(SceneObject& uiRoot, SceneObject& buttonsParent, const IslandMap& map,
                         game::PauseManager& pause) {
    MapScreen screen;
    SceneObject& canvas = FullNode(uiRoot, kMapScreenName);
    // Made asleep, so the manager first wakes with the map shown.
    canvas.SetActive(false);
    screen.canvas = &canvas;
    AddImage(canvas, "", Color{0.02f, 0.03f, 0.04f, 0.72f}); // takes the touches behind the map

    // The picture in map units, drawn larger; the world origin sits at its anchor point.
    const Vector2 size{map.size.x / game::MapManager::kWorldUnitsPerMapUnit,
                       map.size.z / game::MapManager::kWorldUnitsPerMapUnit};
    // Fits the height: 150 map units give a scale of 4, so the 5-unit arrow is drawn 20 canvas
    // units wide. A map without height keeps scale 1 instead of dividing by zero.
    const float scale = size.y > 0.f ? kPictureHeight / size.y : 1.f;
    // The origin as a fraction of the island: a corner at -500 with a size of 1000 gives 0.5, the
    // middle. A zero size falls back to 0.
    const Vector2 originAnchor{map.size.x > 0.f ? -map.position.x / map.size.x : 0.f,
                               map.size.z > 0.f ? -map.position.z / map.size.z : 0.f};
    // The frame is not under the scaled picture, so its size is multiplied out here; the extra 16
    // leaves a rim of 8 on each side.
    Panel(canvas, "Map Frame", {0.f, 0.f}, size * scale + Vector2(16.f), Color{0.3f, 0.24f, 0.16f, 1.f});
    SceneObject& picture = Node(canvas, kMapPictureName, {0.f, 0.f}, size);
    EnsureRectNode(picture).SetScale(scale);
    PaintPicture(picture, map, size);
    SceneObject& arrow = BuildArrow(picture, originAnchor);

    Text& title = Label(canvas, "Map Title", "Island", {0.f, 0.f}, {200.f, 40.f}, 26.f);
    Pin(title.GetObject(), {0.5f, 1.f}, {0.f, -6.f});

    auto& manager = canvas.AddComponent<game::MapManager>();
    manager.mapParent = Ref<RectNode>(EnsureRectNode(picture));
    manager.arrow = Ref<RectNode>(EnsureRectNode(arrow));
    manager.home = HomeIconTemplate(originAnchor);
    screen.manager = &manager;

    // The buttons hold a reference they look up at each click, so a click after the manager is
    // gone does nothing.
    const Ref<game::PauseManager> pauseRef(pause);
    Button& close = TextButton(canvas, kMapCloseName, "Close", {0.f, 0.f}, {130.f, 56.f}, [pauseRef] {
        if (game::PauseManager* p = pauseRef.Get()) {
            p->ShowMap(false);
            p->SetPause(false);
        }
    }, kQuietButtonColor);
    Pin(close.GetObject(), {1.f, 1.f}, {-24.f, -24.f});

    Button& open = TextButton(buttonsParent, kMapButtonName, "Map", {0.f, 0.f}, {110.f, 56.f}, [pauseRef] {
        if (game::PauseManager* p = pauseRef.Get()) {
            p->ShowMap(true);
            p->SetPause(true);
        }
    }, Color{0.16f, 0.18f, 0.2f, 0.85f});
    // The button covers 336 to 446 units from the right edge. A change of its width or offset must
    // keep clear of the neighbouring buttons placed by the same measure.
    Pin(open.GetObject(), {1.f, 1.f}, {-336.f, -24.f});
    return screen;
}

} // namespace ew::content
