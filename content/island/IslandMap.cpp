/*
 * Builds an island from a seed, then answers ground and layer queries on the result.
 * GenerateIsland first fills a Grid of fixed-point heights, and the later stages read that grid
 * rather than the float copy in the map. Spawn points must be placed before trees, which keep
 * clear of them. Terrain noise is hashed from seed, salt and position, so it can be read in any
 * order; tree and rock placement use sequential generators, so their results depend on the order
 * of draws. The two queries at the end work in floats on the finished map.
 */
#include "content/island/IslandMap.h"

#include <algorithm>
#include <cmath>

namespace ew::content {

// Everything that decides the island runs on integers in 16.16 fixed point (Q = 1.0), and floats
// are only made at the end from exact integer ratios: processors and compilers that round or fuse
// floating-point operations differently still build the same island.
namespace {

using i64 = int64_t;
// A product of two Q values carries the factor twice, so one division by Q follows each such
// multiplication. 64 bits leave room for the product before it is divided.
constexpr i64 Q = 65536;

// 257 samples enclose 256 cells, which makes the island's map 512 m on a side.
constexpr int kResolution = 257;    // samples per side
constexpr float kCellMetres = 2.f;  // between samples
constexpr i64 kHeightMetres = 60;   // terrain height
constexpr int kCentre = 128;        // island centre, in samples
constexpr int kRadius = 112;        // island radius, in samples (224 m)
constexpr float kSeaLevel = 8.f;

// Heights in Q of the terrain height.
constexpr i64 MetresQ(i64 metresTimes10) { return metresTimes10 * Q / (kHeightMetres * 10); }

// Deterministic 64-bit generator (splitmix64) owned by one build.
class IslandRandom {
public:
    explicit IslandRandom(uint64_t seed) : m_State(seed) {}
    uint64_t Next() {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, n)
    i64 Below(i64 n) { return static_cast<i64>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t m_State;
};

// The result depends on the arguments alone, so neighbouring noise cells agree on the corners they
// share. Negative coordinates wrap to unsigned values, which is well defined.
uint32_t Hash(uint32_t seed, uint32_t salt, i64 x, i64 z) {
    uint64_t h = (static_cast<uint64_t>(seed) << 32) ^ salt;
    h ^= static_cast<uint64_t>(x) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(h ^ (h >> 33));
}

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 4) is -1,
// not 0. Without it the lattice cells on both sides of zero would share one index.
i64 FloorDiv(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
i64 ClampQ(i64 v) { return std::clamp<i64>(v, 0, Q); }
// 3t^2 - 2t^3 on 0..Q.
i64 Smooth(i64 t) { return (t * t / Q) * (3 * Q - 2 * t) / Q; }
i64 LerpQ(i64 a, i64 b, i64 t) { return a + (b - a) * t / Q; }

// Finds the root rounded down, one binary digit at a time, using integers only. For n = 10, bit
// starts at 4: that leaves n = 6 and root = 4; then bit 1 leaves n = 1 and root = 3, which is
// returned.
uint64_t ISqrt(uint64_t n) {
    uint64_t root = 0, bit = uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// Smooth value noise 0..Q at a point given in Q samples, lattice every `cell` samples.
i64 ValueNoise(uint32_t seed, uint32_t salt, i64 xQ, i64 zQ, i64 cell) {
    i64 cx = FloorDiv(xQ, cell * Q), cz = FloorDiv(zQ, cell * Q);
    // Dividing the offset by cell turns it into 0..Q across one lattice cell. Smooth flattens the
    // blend at both ends, so no crease shows where cells meet.
    i64 tx = Smooth((xQ - cx * cell * Q) / cell), tz = Smooth((zQ - cz * cell * Q) / cell);
    auto v = [&](i64 x, i64 z) { return static_cast<i64>(Hash(seed, salt, x, z) >> 16); };
    i64 a = LerpQ(v(cx, cz), v(cx + 1, cz), tx);
    i64 b = LerpQ(v(cx, cz + 1), v(cx + 1, cz + 1), tx);
    return LerpQ(a, b, tz);
}

// Five octaves, 0..Q.
i64 Fbm(uint32_t seed, uint32_t salt, i64 xQ, i64 zQ, i64 cell) {
    i64 sum = 0;
    // Each octave halves both the lattice size and the weight, and takes its own salt so that the
    // octaves do not repeat each other. The weights 1/2 to 1/32 add up to 31/32, which the 32 / 31
    // below stretches back to the full range.
    for (int o = 0; o < 5; ++o) sum += ValueNoise(seed, salt + o, xQ, zQ, std::max<i64>(1, cell >> o)) >> (o + 1);
    return ClampQ(sum * 32 / 31);
}

struct Grid {
    std::vector<i64> h; // Q of the terrain height
    i64 At(int x, int z) const {
        // Beyond the border the edge sample repeats, so Sample and Slope can ask for neighbours
        // there without leaving the array.
        x = std::clamp(x, 0, kResolution - 1);
        z = std::clamp(z, 0, kResolution - 1);
        return h[static_cast<size_t>(z) * kResolution + x];
    }
    // Bilinear, at a point in Q samples.
    i64 Sample(i64 xQ, i64 zQ) const {
        xQ = std::clamp<i64>(xQ, 0, (kResolution - 1) * Q);
        zQ = std::clamp<i64>(zQ, 0, (kResolution - 1) * Q);
        int x = static_cast<int>(xQ / Q), z = static_cast<int>(zQ / Q);
        i64 tx = xQ - x * Q, tz = zQ - z * Q;
        return LerpQ(LerpQ(At(x, z), At(x + 1, z), tx), LerpQ(At(x, z + 1), At(x + 1, z + 1), tx), tz);
    }
    // Rise over run as Q (1.0 = 45 degrees), from central differences.
    i64 Slope(int x, int z) const {
        // A rise of 4 m across the two cells is 4369 in Q of the terrain height, and 4369 * 15 =
        // 65535, just short of 45 degrees.
        i64 dx = At(x + 1, z) - At(x - 1, z), dz = At(x, z + 1) - At(x, z - 1);
        // dh is over 2 cells (4 m) in Q of 60 m: ratio = |dh| * 60 / (4 Q) -> in Q: |dh| * 15.
        return static_cast<i64>(ISqrt(static_cast<uint64_t>(dx * dx + dz * dz))) * 15;
    }
};

Grid BuildHeights(uint32_t seed) {
    Grid g;
    g.h.resize(static_cast<size_t>(kResolution) * kResolution);
    const i64 floorQ = MetresQ(20), shoreQ = MetresQ(100), hillQ = MetresQ(450);
    for (int z = 0; z < kResolution; ++z) {
        for (int x = 0; x < kResolution; ++x) {
            i64 dx = x - kCentre, dz = z - kCentre;
            // Distance from the centre as a fraction of the radius. Scaling by Q * Q inside the
            // root leaves one Q outside it, so 112 samples out gives exactly Q.
            i64 rho = static_cast<i64>(ISqrt(static_cast<uint64_t>((dx * dx + dz * dz) * Q * Q))) / kRadius;
            // A wobbling shoreline: bays and headlands.
            i64 wobble = ValueNoise(seed, 11, x * Q, z * Q, 40) - Q / 2;
            // The noise is centred on zero, so this moves the shoreline in or out by at most 0.3
            // of the radius.
            rho += wobble * 3 / 5;
            // Full inside 0.6 of the radius and zero from the radius outwards. At 0.8 the mask is
            // one half, which puts the base halfway between 2 m and 10 m, at 6 m.
            i64 mask = ClampQ((Q - rho) * 5 / 2);
            i64 base = floorQ + Smooth(mask) * (shoreQ - floorQ) / Q;
            // Hills begin only where the mask passes 0.55, which keeps them off the beach and the
            // sea floor.
            i64 hillMask = Smooth(ClampQ((mask - Q * 55 / 100) * 100 / 45));
            i64 f = Fbm(seed, 100, x * Q, z * Q, 64);
            // Squaring the noise widens the low ground and leaves fewer high peaks: f = 0.5 adds a
            // quarter of 45 m, about 11 m, where the hill mask is full. Base and hills together
            // reach at most 55 m, below the 60 m limit.
            i64 hills = (f * f / Q) * hillMask / Q * hillQ / Q;
            g.h[static_cast<size_t>(z) * kResolution + x] = ClampQ(base + hills);
        }
    }
    return g;
}

void PaintLayers(const Grid& g, IslandMap& map) {
    // One cell lies between each four samples, hence one fewer per side than the heightmap.
    const int res = kResolution - 1;
    map.alphamapResolution = res;
    map.layers = {"Sand", "Grass", "Rock"};
    map.alphamaps.resize(static_cast<size_t>(res) * res * 3);
    for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
            i64 h00 = g.At(x, z), h10 = g.At(x + 1, z), h01 = g.At(x, z + 1), h11 = g.At(x + 1, z + 1);
            i64 metresQ = (h00 + h10 + h01 + h11) / 4 * kHeightMetres; // height in Q metres
            i64 dx = (h10 + h11 - h00 - h01) / 2, dz = (h01 + h11 - h00 - h10) / 2;
            // Over one cell (2 m): ratio = |dh| * 60 / (2 Q) -> in Q: |dh| * 30.
            i64 slope = static_cast<i64>(ISqrt(static_cast<uint64_t>(dx * dx + dz * dz))) * 30;
            // Weights run 0..256. Sand is full up to 10.5 m and gone at 12.5 m; at 11.5 m it is
            // 128.
            i64 sand = std::clamp<i64>((Q * 125 / 10 - metresQ) * 256 / (2 * Q), 0, 256);
            // Rock starts at a slope of 0.55 and is full at 0.8. Height brings it in as well, from
            // 42 m to 48 m, and the stronger of the two counts.
            i64 steep = std::clamp<i64>((slope - Q * 55 / 100) * 256 / (Q / 4), 0, 256);
            i64 high = std::clamp<i64>((metresQ - 42 * Q) * 256 / (6 * Q), 0, 256);
            i64 rock = std::max(steep, high);
            // Grass fills what the stronger of sand and rock leaves, so the total is never below
            // 256 and the divisions cannot fail. Sand 128 with rock 64 gives grass 128 and a total
            // of 320: weights 0.4, 0.2 and 0.4.
            i64 grass = 256 - std::max(sand, rock);
            i64 total = sand + grass + rock;
            size_t at = (static_cast<size_t>(z) * res + x) * 3;
            map.alphamaps[at + IslandMap::kSand] = static_cast<float>(static_cast<double>(sand) / total);
            map.alphamaps[at + IslandMap::kGrass] = static_cast<float>(static_cast<double>(grass) / total);
            map.alphamaps[at + IslandMap::kRock] = static_cast<float>(static_cast<double>(rock) / total);
        }
    }
}

// Sample 128 gives 0.5 here and 256 m in ToMetres.
float ToNormalized(i64 sampleQ) { return static_cast<float>(static_cast<double>(sampleQ) / (Q * (kResolution - 1))); }
float ToMetres(i64 sampleQ) { return static_cast<float>(static_cast<double>(sampleQ) * kCellMetres / Q); }
float ToHeightMetres(i64 heightQ) { return static_cast<float>(static_cast<double>(heightQ * kHeightMetres) / Q); }

// Where players appear, in Q samples.
struct Spot {
    i64 xQ = 0, zQ = 0;
};

// Trees keep their trunks and crowns away from every spawn point: a player appears anywhere within
// a few metres of one and must neither stand in a trunk nor look out from inside a crown.
bool InSpawnClearing(const std::vector<Spot>& spawns, i64 xQ, i64 zQ) {
    // 8 m is 4 samples. Squared distances are compared to avoid a root, and a tree at exactly that
    // distance is allowed.
    const i64 radiusQ = static_cast<i64>(kSpawnClearingMetres / kCellMetres * Q);
    return std::any_of(spawns.begin(), spawns.end(), [&](const Spot& s) {
        i64 dx = s.xQ - xQ, dz = s.zQ - zQ;
        return dx * dx + dz * dz < radiusQ * radiusQ;
    });
}

void PlaceTrees(uint32_t seed, const Grid& g, const std::vector<Spot>& spawns, IslandMap& map) {
    map.treePrototypes = {"Pine", "Oak", "Palm"};
    IslandRandom rng(seed ^ 0x7EE5u);
    constexpr int kSpacing = 3; // samples (6 m)
    for (int gz = 0; gz < (kResolution - 1) / kSpacing; ++gz) {
        for (int gx = 0; gx < (kResolution - 1) / kSpacing; ++gx) {
            // Each 6 m square offers one candidate at a random point inside it. All five numbers
            // are drawn before any test can reject the candidate, so a change to the tests does
            // not shift the draws of later squares.
            i64 xQ = gx * kSpacing * Q + rng.Below(kSpacing * Q);
            i64 zQ = gz * kSpacing * Q + rng.Below(kSpacing * Q);
            i64 roll = rng.Below(1000);
            // Both scales come out between about 0.8 and 1.2 once divided by 1024.
            i64 width = 819 + rng.Below(410), height = 819 + rng.Below(410);
            i64 h = g.Sample(xQ, zQ);
            i64 metresQ = h * kHeightMetres;
            int sx = static_cast<int>((xQ + Q / 2) / Q), sz = static_cast<int>((zQ + Q / 2) / Q);
            if (g.Slope(sx, sz) > Q / 2 || InSpawnClearing(spawns, xQ, zQ)) continue;
            int prototype = -1;
            if (metresQ > 11 * Q) {
                // Low-frequency noise splits the ground into forest, where 70% of candidates
                // survive, and open land, where 8% do. The same roll picks the kind: at 20 m in
                // forest, 81 gives a pine (81 % 5 = 1) and 83 an oak. Above 28 m only pines grow.
                bool forest = Fbm(seed, 200, xQ, zQ, 24) > Q / 2;
                if (roll >= (forest ? 700 : 80)) continue;
                prototype = metresQ > 28 * Q || roll % 5 < 2 ? 0 : 1;
            } else if (metresQ > Q * 88 / 10) {
                if (roll >= 150) continue;
                prototype = 2;
            } else {
                continue;
            }
            IslandTree t;
            t.normalizedPosition = {ToNormalized(xQ), static_cast<float>(static_cast<double>(h) / Q), ToNormalized(zQ)};
            t.prototype = prototype;
            t.widthScale = static_cast<float>(width) / 1024.f;
            t.heightScale = static_cast<float>(height) / 1024.f;
            map.trees.push_back(t);
        }
    }
}

void PlaceRocks(uint32_t seed, const Grid& g, IslandMap& map) {
    IslandRandom rng(seed ^ 0x50C5u);
    constexpr int kWanted = 80;
    constexpr i64 kMinSpacing = 6 * Q; // samples (12 m)
    std::vector<std::pair<i64, i64>> placed;
    // Random points are tried until 80 rocks stand or the attempts run out, so the map may hold
    // fewer.
    for (int attempt = 0; attempt < 5000 && static_cast<int>(placed.size()) < kWanted; ++attempt) {
        i64 xQ = rng.Below((kResolution - 1) * Q), zQ = rng.Below((kResolution - 1) * Q);
        i64 yaw = rng.Below(360), scale = 768 + rng.Below(768), roll = rng.Below(2);
        i64 h = g.Sample(xQ, zQ);
        if (h * kHeightMetres <= 10 * Q) continue;
        int sx = static_cast<int>((xQ + Q / 2) / Q), sz = static_cast<int>((zQ + Q / 2) / Q);
        if (g.Slope(sx, sz) < Q * 35 / 100 && roll == 0) continue; // rocks favour rough ground
        bool crowded = std::any_of(placed.begin(), placed.end(), [&](auto& p) {
            i64 dx = p.first - xQ, dz = p.second - zQ;
            return dx * dx + dz * dz < kMinSpacing * kMinSpacing;
        });
        if (crowded) continue;
        // Positions are kept here in fixed point because the spacing test must stay exact; the map
        // receives floats.
        placed.emplace_back(xQ, zQ);
        map.rocks.push_back({{ToMetres(xQ), ToHeightMetres(h), ToMetres(zQ)},
                             static_cast<float>(yaw),
                             static_cast<float>(scale) / 1024.f});
    }
}

std::vector<Spot> PlaceSpawnPoints(const Grid& g, IslandMap& map) {
    std::vector<Spot> spots;
    // Eight headings round the island; cos and sin of 45 degrees as 46341 / Q.
    constexpr i64 kDirs[8][2] = {{Q, 0}, {46341, 46341}, {0, Q}, {-46341, 46341},
                                 {-Q, 0}, {-46341, -46341}, {0, -Q}, {46341, -46341}};
    for (int k = 0; k < 8; ++k) {
        i64 shore = -1;
        // Walks outwards in 2 m steps to the first ground below 9 m, which is 1 m above the sea. A
        // heading that finds none gives no spawn point.
        for (i64 t = 0; t <= kCentre; ++t) {
            i64 h = g.Sample(kCentre * Q + kDirs[k][0] * t, kCentre * Q + kDirs[k][1] * t);
            if (h * kHeightMetres < 9 * Q) {
                shore = t;
                break;
            }
        }
        if (shore < 0) continue;
        // The first gentle ground at least 12 m inland of the waterline: three samples in a row
        // flatter than 1 in 4.
        i64 t = -1;
        int flat = 0;
        for (i64 u = shore - 6; u >= 0; --u) {
            int sx = static_cast<int>((kCentre * Q + kDirs[k][0] * u + Q / 2) / Q);
            int sz = static_cast<int>((kCentre * Q + kDirs[k][1] * u + Q / 2) / Q);
            flat = g.Slope(sx, sz) < Q / 4 ? flat + 1 : 0;
            // The middle of the three samples is taken, so gentle ground lies on both sides: with
            // shore at 100 and samples 94, 93 and 92 flat, t is 93.
            if (flat == 3) {
                t = u + 1;
                break;
            }
        }
        if (t < 0) continue;
        i64 xQ = kCentre * Q + kDirs[k][0] * t, zQ = kCentre * Q + kDirs[k][1] * t;
        i64 h = g.Sample(xQ, zQ);
        // The yaw points back at the centre: heading 0 (+x) gives 270 and heading 2 (+z) gives
        // 180. Adding 360 keeps heading 7 from going negative; it gives 315.
        map.spawnPoints.push_back({{ToMetres(xQ), ToHeightMetres(h) + 1.f, ToMetres(zQ)},
                                   static_cast<float>((270 - 45 * k + 360) % 360)});
        spots.push_back({xQ, zQ});
    }
    return spots;
}

} // namespace

IslandMap GenerateIsland(uint32_t seed) {
    IslandMap map;
    map.seed = seed;
    map.heightmapResolution = kResolution;
    map.size = {kCellMetres * (kResolution - 1), static_cast<float>(kHeightMetres), kCellMetres * (kResolution - 1)};
    map.position = Vec3::zero;
    map.seaLevel = kSeaLevel;
    Grid g = BuildHeights(seed);
    map.heights.resize(g.h.size());
    for (size_t i = 0; i < g.h.size(); ++i) map.heights[i] = static_cast<float>(static_cast<double>(g.h[i]) / Q);
    PaintLayers(g, map);
    // The spawn points come from the ground alone; the trees then leave room round them.
    const std::vector<Spot> spawns = PlaceSpawnPoints(g, map);
    PlaceTrees(seed, g, spawns, map);
    PlaceRocks(seed, g, map);
    return map;
}

float IslandMap::GroundHeight(float worldX, float worldZ) const {
    if (heightmapResolution < 2) return position.y;
    const float cells = static_cast<float>(heightmapResolution - 1);
    float fx = std::clamp((worldX - position.x) / size.x * cells, 0.f, cells);
    float fz = std::clamp((worldZ - position.z) / size.z * cells, 0.f, cells);
    // Stopping one short of the last sample keeps x + 1 in the array. At the far edge fx is 256,
    // so x is 255 and tx is 1, which yields the last sample itself.
    int x = std::min(static_cast<int>(fx), heightmapResolution - 2);
    int z = std::min(static_cast<int>(fz), heightmapResolution - 2);
    float tx = fx - x, tz = fz - z;
    float a = HeightSample(x, z) + (HeightSample(x + 1, z) - HeightSample(x, z)) * tx;
    float b = HeightSample(x, z + 1) + (HeightSample(x + 1, z + 1) - HeightSample(x, z + 1)) * tx;
    return position.y + (a + (b - a) * tz) * size.y;
}

int IslandMap::DominantLayer(float worldX, float worldZ) const {
    if (alphamapResolution < 1 || layers.empty()) return 0;
    int x = std::clamp(static_cast<int>((worldX - position.x) / size.x * alphamapResolution), 0, alphamapResolution - 1);
    int z = std::clamp(static_cast<int>((worldZ - position.z) / size.z * alphamapResolution), 0, alphamapResolution - 1);
    int best = 0;
    // The comparison is strict, so equal weights go to the lower layer index.
    for (int l = 1; l < static_cast<int>(layers.size()); ++l)
        if (Weight(x, z, l) > Weight(x, z, best)) best = l;
    return best;
}

} // namespace ew::content
