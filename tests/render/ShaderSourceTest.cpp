// The shaders are written once for desktop OpenGL 3.3 and OpenGL ES 3.0: only the header differs,
// the bodies stay inside the shared subset, and what one stage writes the next one reads.
#include "render/gl/ShaderSource.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace ew::render {
namespace {

struct Program {
    const char* name;
    std::string_view vertex, fragment;
};
const Program kPrograms[] = {{"scene", shaders::kSceneVertex, shaders::kSceneFragment},
                             {"sky", shaders::kSkyVertex, shaders::kSkyFragment},
                             {"interface", shaders::kUiVertex, shaders::kUiFragment}};

std::set<std::string> Declared(std::string_view source, const char* qualifier) {
    std::set<std::string> names;
    std::string text(source);
    std::regex pattern(std::string("(^|\\n)\\s*") + qualifier + R"(\s+\w+\s+(\w+)\s*;)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) names.insert((*it)[2]);
    return names;
}

TEST(ShaderSourceTest, EachDialectGetsItsOwnHeaderInFrontOfTheSameBody) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.name);
        for (auto [stage, body] : {std::pair{ShaderStage::Vertex, p.vertex}, std::pair{ShaderStage::Fragment, p.fragment}}) {
            std::string desktop = ShaderSourceFor(GlDialect::Desktop33, stage, body);
            std::string es = ShaderSourceFor(GlDialect::Es30, stage, body);
            EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
            EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
            // ES fragment shaders have no default float precision: the header must give one.
            EXPECT_NE(es.find("precision highp float;"), std::string::npos);
            EXPECT_EQ(desktop.substr(ShaderHeader(GlDialect::Desktop33, stage).size()), body);
            EXPECT_EQ(es.substr(ShaderHeader(GlDialect::Es30, stage).size()), body);
        }
    }
}

TEST(ShaderSourceTest, BodiesStayInsideTheSubsetBothDialectsShare) {
    // Words of old or desktop-only GLSL that an ES 3.0 compiler refuses (or the reverse).
    const char* forbidden[] = {"#version", "gl_FragColor", "texture2D", "attribute ", "varying ", "precision ",
                               "gl_FragData", "noperspective", "double", "textureRect", "layout(binding"};
    for (const auto& p : kPrograms)
        for (std::string_view body : {p.vertex, p.fragment})
            for (const char* word : forbidden) EXPECT_EQ(body.find(word), std::string_view::npos) << p.name << ": " << word;
}

TEST(ShaderSourceTest, FragmentInputsAreVertexOutputsAndEveryAttributeHasALocation) {
    for (const auto& p : kPrograms) {
        SCOPED_TRACE(p.name);
        std::set<std::string> outs = Declared(p.vertex, "out"), ins = Declared(p.fragment, "in");
        for (auto& name : ins) EXPECT_TRUE(outs.count(name)) << name << " is read but never written";
        // ES 3.0 matches attributes by explicit location only as reliably as the desktop does.
        EXPECT_TRUE(Declared(p.vertex, "in").empty()) << "a vertex input without a layout location";
        EXPECT_EQ(Declared(p.fragment, "out").size(), 0u) << "the fragment output needs an explicit location";
    }
}

} // namespace
} // namespace ew::render
