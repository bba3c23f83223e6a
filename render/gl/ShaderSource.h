#pragma once
// The client's shaders, written once in the subset shared by desktop OpenGL 3.3 core and
// OpenGL ES 3.0 (the phones' API): explicit attribute locations, in/out, one fragment output,
// no texture2D, no implicit conversions. Only the first lines differ; they are swapped at load.
#include <string>
#include <string_view>

namespace ew::render {

enum class GlDialect { Desktop33, Es30 };
enum class ShaderStage { Vertex, Fragment };

// The version line (and, for ES, the default precisions) of a dialect and stage.
std::string_view ShaderHeader(GlDialect dialect, ShaderStage stage);
// The header followed by the body.
std::string ShaderSourceFor(GlDialect dialect, ShaderStage stage, std::string_view body);

// Bodies of the programs.
namespace shaders {
// Lit, fogged, instanced meshes: per-vertex position, normal, colour; per-instance model
// matrix and colour.
extern const std::string_view kSceneVertex;
extern const std::string_view kSceneFragment;
// The sky: one triangle over the screen, coloured by view direction, with the sun and moon.
extern const std::string_view kSkyVertex;
extern const std::string_view kSkyFragment;
// The interface: screen-space quads, solid, glyphs from the font atlas or drawn shapes.
extern const std::string_view kUiVertex;
extern const std::string_view kUiFragment;
} // namespace shaders

} // namespace ew::render
