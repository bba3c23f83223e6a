/*
 * Holds the GLSL bodies of the scene, sky and interface shaders and puts the header for the wanted
 * dialect in front of them. The bodies carry no version line, so each has to keep to what both
 * desktop GLSL 3.30 and ES 3.00 accept. The scene pair lights and fogs meshes, the sky pair
 * colours the screen by view direction, and the interface pair draws text from an atlas and shapes
 * from distance formulas. Within a pair, the outputs of the vertex stage must match the inputs of
 * the fragment stage by name and type.
 */
#include "render/gl/ShaderSource.h"

namespace ew::render {

std::string_view ShaderHeader(GlDialect dialect, ShaderStage stage) {
    if (dialect == GlDialect::Desktop33) return "#version 330 core\n";
    // ES has no default float precision in fragment shaders; give both stages the same.
    (void)stage;
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

std::string ShaderSourceFor(GlDialect dialect, ShaderStage stage, std::string_view body) {
    // The version line must come before any other code, so the header leads; its closing newline
    // keeps the body off that line.
    std::string source(ShaderHeader(dialect, stage));
    source += body;
    return source;
}

namespace shaders {

// An attribute holds at most four floats, so the model matrix arrives as four columns in locations
// 3 to 6; a mesh moved to (3, 0, 5) has aModel3 = (3, 0, 5, 1). Tint multiplies alpha as well,
// which matters because the fragment stage reads an alpha above 1.5 as a mark.
const std::string_view kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    // Uniform and mildly non-uniform scales only, so the model matrix turns normals well enough.
    vNormal = mat3(model) * aNormal;
    vColor = aColor * aTint;
    gl_Position = uViewProjection * world;
}
)";

// An alpha above 1.5 means unlit: the colour skips the lights but still takes fog, and the alpha
// written is capped at 1. Light directions point the way the light travels, hence the minus, and
// must have unit length, as they are not normalized here. A point light fades by the square of
// what is left of its range, so at half range it gives 0.25. Fog mode 1 is linear (start 10, end
// 50, distance 30 leaves half the colour), 2 exponential, 3 exponential squared; other values mean
// no fog. The loops stop at the array size of 4 whatever the counts say.
const std::string_view kSceneFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
uniform int uPointCount;
uniform vec3 uPointPosition[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform int uFogMode;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient;
    for (int i = 0; i < 4; ++i) {
        if (i >= uDirectionalCount) break;
        light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
    }
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 toLight = uPointPosition[i] - vWorldPosition;
        float d = length(toLight);
        float fade = clamp(1.0 - d / max(uPointRange[i], 0.001), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, toLight / max(d, 0.001)), 0.0) * fade * fade;
    }
    vec3 color = vColor.a > 1.5 ? vColor.rgb : vColor.rgb * light;
    float distance = length(vWorldPosition - uCameraPosition);
    float visible = 1.0;
    if (uFogMode == 1) visible = (uFogEnd - distance) / max(uFogEnd - uFogStart, 0.001);
    else if (uFogMode == 2) visible = exp(-uFogDensity * distance);
    else if (uFogMode == 3) visible = exp(-(uFogDensity * distance) * (uFogDensity * distance));
    color = mix(uFogColor, color, clamp(visible, 0.0, 1.0));
    fragColor = vec4(color, min(vColor.a, 1.0));
}
)";

// Needs no vertex buffer: vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), a triangle
// whose middle covers the whole screen. The depth lies just inside the far plane, so the sky is
// not clipped away and loses a depth test to nearer things.
const std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";

// Each pixel is taken back through the inverse matrix to a point on the far plane, and its offset
// from the camera gives the view direction. The power of 0.45 lets the zenith colour in early: at
// up = 0.1 it already has about 35 percent. Below the horizon the ground colour is full from up =
// -1/6. Stars come from cutting the direction into small cells and lighting about one in 400 by
// its hash, so they depend on direction alone and stay put when the camera turns.
const std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uMoonDirection;
uniform vec3 uMoonColor;
uniform float uStars;
layout(location = 0) out vec4 fragColor;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float up = dir.y;
    vec3 color = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.45)) : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    float sun = dot(dir, -uSunDirection);
    color += uSunColor * (smoothstep(0.9990, 0.9996, sun) * 4.0 + pow(max(sun, 0.0), 64.0) * 0.35);
    float moon = dot(dir, -uMoonDirection);
    color += uMoonColor * smoothstep(0.9993, 0.9997, moon) * 2.0;
    if (uStars > 0.0 && up > 0.0) color += vec3(step(0.9975, hash(floor(dir * 220.0))) * uStars * up);
    fragColor = vec4(color, 1.0);
}
)";

// The middle of a 1280 x 720 screen, (640, 360), maps to (0, 0). Shape and size are interpolated
// like the rest, so the vertices of one quad must carry equal values for them to arrive unchanged.
const std::string_view kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aSize;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec2 vSize;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vSize = aSize;
    // Screen pixels, origin bottom-left, to clip space.
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape.x picks the kind: 0 a plain fill, 1 atlas coverage, 2 a disc, 3 a ring, 4 a rounded box,
// above that a frame. vShape.y is a corner radius in pixels, but for a ring the thickness as a
// share of the shorter side: 0.2 on a 100-pixel quad covers radii 30 to 50. Coverage of 0.5 - d
// softens edges over one pixel. vShape.z is the filled part of a turn, where 1 skips the radial
// test, and vShape.w picks the side it starts from.
const std::string_view kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec2 vSize;
uniform sampler2D uAtlas;
layout(location = 0) out vec4 fragColor;
// Distance to the edge of a rectangle with rounded corners, in pixels (negative inside).
float roundedBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int kind = int(vShape.x + 0.5);
    float alpha = 1.0;
    if (kind == 1) {
        alpha = texture(uAtlas, vUv).r;
    } else if (kind >= 2) {
        vec2 p = (vUv - 0.5) * vSize;
        float d;
        if (kind == 2) d = length(p) - min(vSize.x, vSize.y) * 0.5;
        else if (kind == 3) d = abs(length(p) - min(vSize.x, vSize.y) * (0.5 - vShape.y * 0.5)) - min(vSize.x, vSize.y) * vShape.y * 0.5;
        else if (kind == 4) d = roundedBox(p, vSize * 0.5, min(vShape.y, min(vSize.x, vSize.y) * 0.5));
        else {
            // A frame: the rim of a rounded rectangle, a few pixels wide.
            float rim = max(2.0, min(vSize.x, vSize.y) * 0.05);
            d = abs(roundedBox(p, vSize * 0.5 - rim * 0.5, min(vShape.y, min(vSize.x, vSize.y) * 0.5))) - rim * 0.5;
        }
        alpha = clamp(0.5 - d, 0.0, 1.0);
    }
    // Radial fill: keep the part of the turn, clockwise from the origin side, that is filled.
    if (vShape.z < 0.9999) {
        vec2 p = vUv - 0.5;
        int origin = int(vShape.w + 0.5);
        vec2 start = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0) : origin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
        float a = atan(start.x * p.y - start.y * p.x, dot(start, p));
        float turn = fract(-a / 6.2831853 + 1.0);
        if (turn > vShape.z) alpha = 0.0;
    }
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

} // namespace shaders
} // namespace ew::render
