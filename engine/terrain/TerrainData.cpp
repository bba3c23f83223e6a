/*
 * Holds a terrain's heights, trees and texture weights in flat arrays and answers point and
 * interpolated queries on them. Writers clamp or refuse bad input so that readers can index
 * without further checks. Changes to heights or size raise one version counter and changes to tree
 * instances another, which lets users of the data notice that their copy is stale. The weight
 * array is laid out by layer count and alphamap resolution, so changing either one rebuilds it.
 */
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace ew {

void TerrainData::SetHeightmapResolution(int samples) {
    m_Resolution = std::clamp(samples, 2, 4097);
    // Old heights are dropped, not resampled, even when the resolution stays the same. The cast
    // makes the product a size_t before it is computed.
    m_Heights.assign(static_cast<size_t>(m_Resolution) * m_Resolution, 0.f);
    ++m_HeightVersion;
}

void TerrainData::SetSize(const Vector3& size) {
    // The lower bound keeps each axis above zero, because SetHeight and Terrain::WorldToNormalized
    // divide by the size.
    m_Size = glm::max(size, Vector3(0.001f));
    ++m_HeightVersion;
}

Vector2 TerrainData::CellSize() const {
    // N samples enclose N - 1 cells: 33 samples over 100 m are 3.125 m apart.
    float cells = static_cast<float>(m_Resolution - 1);
    return {m_Size.x / cells, m_Size.z / cells};
}

float TerrainData::GetNormalizedHeight(int x, int z) const {
    x = std::clamp(x, 0, m_Resolution - 1);
    z = std::clamp(z, 0, m_Resolution - 1);
    return Sample(x, z);
}

void TerrainData::SetNormalizedHeight(int x, int z, float height01) {
    if (x < 0 || z < 0 || x >= m_Resolution || z >= m_Resolution) return;
    // The finite test is needed because NaN would pass through std::clamp unchanged; NaN and
    // infinities are stored as 0.
    m_Heights[static_cast<size_t>(z) * m_Resolution + x] = std::isfinite(height01) ? std::clamp(height01, 0.f, 1.f) : 0.f;
    ++m_HeightVersion;
}

// With a size of 30 m in y, 15 m is stored as 0.5, and anything above 30 m ends up as 1.
void TerrainData::SetHeight(int x, int z, float metres) { SetNormalizedHeight(x, z, metres / m_Size.y); }

bool TerrainData::SetNormalizedHeights(const std::vector<float>& heights) {
    // The length is checked before anything is written, so a refused list leaves both heights and
    // version untouched.
    if (heights.size() != m_Heights.size()) return false;
    for (size_t i = 0; i < heights.size(); ++i)
        m_Heights[i] = std::isfinite(heights[i]) ? std::clamp(heights[i], 0.f, 1.f) : 0.f;
    // One bump for the whole batch, where setting samples singly would bump the version for each
    // of them.
    ++m_HeightVersion;
    return true;
}

float TerrainData::GetInterpolatedHeight(float nx, float nz) const {
    float cells = static_cast<float>(m_Resolution - 1);
    float fx = std::clamp(nx, 0.f, 1.f) * cells;
    float fz = std::clamp(nz, 0.f, 1.f) * cells;
    // The cell index stops at resolution - 2 so that the x0 + 1 and z0 + 1 neighbours exist. At nx
    // = 1 with 33 samples, fx is 32, x0 becomes 31 and tx is 1, which lands exactly on the last
    // sample.
    int x0 = std::min(static_cast<int>(fx), m_Resolution - 2);
    int z0 = std::min(static_cast<int>(fz), m_Resolution - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    float h00 = Sample(x0, z0), h10 = Sample(x0 + 1, z0);
    float h01 = Sample(x0, z0 + 1), h11 = Sample(x0 + 1, z0 + 1);
    // Blends along x on the two rows first, then between the rows along z, and scales to metres
    // last.
    float a = h00 + (h10 - h00) * tx;
    float b = h01 + (h11 - h01) * tx;
    return (a + (b - a) * tz) * m_Size.y;
}

Vector3 TerrainData::GetInterpolatedNormal(float nx, float nz) const {
    // Central differences over one cell of the bilinear surface.
    float cells = static_cast<float>(m_Resolution - 1);
    float d = 1.f / cells;
    float hl = GetInterpolatedHeight(nx - d, nz), hr = GetInterpolatedHeight(nx + d, nz);
    float hb = GetInterpolatedHeight(nx, nz - d), hf = GetInterpolatedHeight(nx, nz + d);
    // Near an edge the samples are clamped, so measure the span actually covered.
    float spanX = (std::clamp(nx + d, 0.f, 1.f) - std::clamp(nx - d, 0.f, 1.f)) * m_Size.x;
    float spanZ = (std::clamp(nz + d, 0.f, 1.f) - std::clamp(nz - d, 0.f, 1.f)) * m_Size.z;
    // At nx = 0 with 33 samples over 100 m, the left sample is clamped to the edge, so the height
    // difference is divided by 3.125 m instead of the 6.25 m used inside the map.
    float dx = spanX > 0.f ? (hr - hl) / spanX : 0.f;
    float dz = spanZ > 0.f ? (hf - hb) / spanZ : 0.f;
    // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz): ground rising 1 m per metre along
    // x gives about (-0.71, 0.71, 0).
    return glm::normalize(Vector3(-dx, 1.f, -dz));
}

float TerrainData::GetSteepness(float nx, float nz) const {
    Vector3 n = GetInterpolatedNormal(nx, nz);
    // For a unit normal, y is the cosine of the slope angle, so 0.71 gives about 45 degrees. The
    // clamp stops a rounding error just above 1 from turning acos into NaN.
    return glm::degrees(std::acos(std::clamp(n.y, -1.f, 1.f)));
}

TreeInstance TerrainData::GetTreeInstance(int index) const {
    if (index < 0 || index >= TreeInstanceCount()) return TreeInstance{.prototypeIndex = -1};
    return m_Trees[static_cast<size_t>(index)];
}

bool TerrainData::SetTreeInstance(int index, const TreeInstance& tree) {
    if (index < 0 || index >= TreeInstanceCount()) return false;
    m_Trees[static_cast<size_t>(index)] = tree;
    ++m_TreeVersion;
    return true;
}

int TerrainData::AddTreeInstance(const TreeInstance& tree) {
    m_Trees.push_back(tree);
    ++m_TreeVersion;
    return TreeInstanceCount() - 1;
}

void TerrainData::SetLayers(std::vector<TerrainLayer> layers) {
    m_Layers = std::move(layers);
    ResetAlphamap();
}

void TerrainData::SetAlphamapResolution(int cells) {
    m_AlphaResolution = std::clamp(cells, 1, 4096);
    ResetAlphamap();
}

void TerrainData::ResetAlphamap() {
    size_t layers = m_Layers.size();
    // The weights of one cell lie side by side, so 16 cells per side and 3 layers need 768 floats.
    // Without layers the array is empty.
    m_Alpha.assign(static_cast<size_t>(m_AlphaResolution) * m_AlphaResolution * layers, 0.f);
    if (layers == 0) return;
    for (size_t cell = 0; cell < static_cast<size_t>(m_AlphaResolution) * m_AlphaResolution; ++cell)
        m_Alpha[cell * layers] = 1.f;
}

float TerrainData::GetAlpha(int x, int z, int layer) const {
    int layers = static_cast<int>(m_Layers.size());
    if (x < 0 || z < 0 || x >= m_AlphaResolution || z >= m_AlphaResolution || layer < 0 || layer >= layers) return 0.f;
    return m_Alpha[(static_cast<size_t>(z) * m_AlphaResolution + x) * layers + layer];
}

void TerrainData::SetAlpha(int x, int z, int layer, float weight) {
    int layers = static_cast<int>(m_Layers.size());
    if (x < 0 || z < 0 || x >= m_AlphaResolution || z >= m_AlphaResolution || layer < 0 || layer >= layers) return;
    // The other layers of the cell keep their weights; nothing rescales them to a sum of 1.
    m_Alpha[(static_cast<size_t>(z) * m_AlphaResolution + x) * layers + layer] =
        std::isfinite(weight) ? std::max(0.f, weight) : 0.f;
}

int TerrainData::DominantLayer(int x, int z) const {
    int layers = static_cast<int>(m_Layers.size());
    if (layers == 0) return -1;
    x = std::clamp(x, 0, m_AlphaResolution - 1);
    z = std::clamp(z, 0, m_AlphaResolution - 1);
    // Points at the cell's first weight; the early return for zero layers must come before this,
    // since the array is then empty.
    const float* w = &m_Alpha[(static_cast<size_t>(z) * m_AlphaResolution + x) * layers];
    int best = 0;
    for (int i = 1; i < layers; ++i)
        if (w[i] > w[best]) best = i;
    return best;
}

int TerrainData::DominantLayerAt(float nx, float nz) const {
    // Converting NaN to int is undefined and clamp does not remove it, so a point that is not
    // finite falls back to cell (0, 0).
    if (!std::isfinite(nx) || !std::isfinite(nz)) nx = nz = 0.f;
    float res = static_cast<float>(m_AlphaResolution);
    // At nx = 1 and 16 cells this gives 16, which DominantLayer clamps to the last cell, 15.
    int x = static_cast<int>(std::floor(std::clamp(nx, 0.f, 1.f) * res));
    int z = static_cast<int>(std::floor(std::clamp(nz, 0.f, 1.f) * res));
    return DominantLayer(x, z);
}

} // namespace ew
