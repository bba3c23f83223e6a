#pragma once
// The data of one terrain, kept apart from the component that places it in the world:
// a square heightmap, tree prototypes and instances, and texture layers with per-cell weights.
// Heights are stored normalized (0..1 of the size's y); positions of trees are normalized over
// the terrain (x, z in 0..1, y as a fraction of the height). Grid rows run along z, columns along x.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {

struct TreePrototype {
    std::string name; // the model it stands for
};

struct TreeInstance {
    Vector3 position{0.f}; // normalized over the terrain
    int prototypeIndex = 0;
    float widthScale = 1.f;
    float heightScale = 1.f;
    float rotation = 0.f; // degrees about the up axis

    friend bool operator==(const TreeInstance&, const TreeInstance&) = default;
};

struct TerrainLayer {
    std::string name; // "Sand", "Grass", "Rock"...
};

class TerrainData {
public:
    TerrainData() { SetHeightmapResolution(33); }

    // Samples per side, at least 2; changing it clears the heights.
    int HeightmapResolution() const { return m_Resolution; }
    void SetHeightmapResolution(int samples);
    // x and z: the ground covered in metres; y: the height of a normalized height of 1.
    const Vector3& Size() const { return m_Size; }
    void SetSize(const Vector3& size);
    // Distance between two neighbouring samples along x and z.
    Vector2 CellSize() const;

    // Normalized height of one sample; indices outside the grid are clamped.
    float GetNormalizedHeight(int x, int z) const;
    void SetNormalizedHeight(int x, int z, float height01);
    // In metres above the terrain's base.
    float GetHeight(int x, int z) const { return GetNormalizedHeight(x, z) * m_Size.y; }
    void SetHeight(int x, int z, float metres);
    // All samples at once, row after row (z), resolution * resolution values in 0..1; a list of
    // the wrong length is refused.
    bool SetNormalizedHeights(const std::vector<float>& heights);
    const std::vector<float>& NormalizedHeights() const { return m_Heights; }
    // Bilinear height in metres above the base at a normalized point (clamped into 0..1).
    float GetInterpolatedHeight(float nx, float nz) const;
    // Surface normal from the neighbouring samples at a normalized point.
    Vector3 GetInterpolatedNormal(float nx, float nz) const;
    // Angle of the ground from the horizontal, in degrees.
    float GetSteepness(float nx, float nz) const;

    // Trees.
    const std::vector<TreePrototype>& TreePrototypes() const { return m_TreePrototypes; }
    void SetTreePrototypes(std::vector<TreePrototype> prototypes) { m_TreePrototypes = std::move(prototypes); }
    int TreeInstanceCount() const { return static_cast<int>(m_Trees.size()); }
    // An index out of range gives a default instance (prototype -1).
    TreeInstance GetTreeInstance(int index) const;
    // False when the index is out of range.
    bool SetTreeInstance(int index, const TreeInstance& tree);
    int AddTreeInstance(const TreeInstance& tree);
    const std::vector<TreeInstance>& TreeInstances() const { return m_Trees; }
    void SetTreeInstances(std::vector<TreeInstance> trees) { m_Trees = std::move(trees); ++m_TreeVersion; }
    // Bumped by every change of the trees, for whoever draws or collides with them.
    uint64_t TreeVersion() const { return m_TreeVersion; }

    // Texture layers and their weights over an alphamap of cells per side.
    const std::vector<TerrainLayer>& Layers() const { return m_Layers; }
    // Setting the layers resets the weights: everything belongs to the first layer.
    void SetLayers(std::vector<TerrainLayer> layers);
    int AlphamapResolution() const { return m_AlphaResolution; }
    void SetAlphamapResolution(int cells);
    // Weight of a layer in a cell; 0 for anything out of range.
    float GetAlpha(int x, int z, int layer) const;
    void SetAlpha(int x, int z, int layer, float weight);
    // The layer with the largest weight in a cell (the first one on a tie), clamped into the map;
    // -1 without layers.
    int DominantLayer(int x, int z) const;
    // The same at a normalized point, clamped into the map.
    int DominantLayerAt(float nx, float nz) const;

    // Bumped by every change of the heights or the size, for colliders built from them.
    uint64_t HeightVersion() const { return m_HeightVersion; }

private:
    float Sample(int x, int z) const { return m_Heights[static_cast<size_t>(z) * m_Resolution + x]; }
    void ResetAlphamap();

    int m_Resolution = 0;
    Vector3 m_Size{100.f, 30.f, 100.f};
    std::vector<float> m_Heights;
    uint64_t m_HeightVersion = 0;

    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Trees;
    uint64_t m_TreeVersion = 0;

    std::vector<TerrainLayer> m_Layers;
    int m_AlphaResolution = 16;
    std::vector<float> m_Alpha; // (z * res + x) * layers + layer
};

} // namespace ew
