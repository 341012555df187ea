/*
 * GLSL source for four programs, each a vertex and fragment pair: lit and unlit meshes, shadow
 * depth, quads and the sky gradient. The bodies carry no version line, so HEADER has to be placed
 * ahead of each one before it is compiled. Stages link by varying name, so an out in a vertex
 * shader and its in must change together. The mesh and shadow shaders share attribute locations 0
 * and 4 to 7 and the uLightViewProjection uniform, so both place a caster at the same spot in
 * light space.
 */
#include "platform/render/GLShaders.h"

namespace platform {

#ifdef __EMSCRIPTEN__
// GLSL ES gives fragment shaders no default float precision, so they would not compile without the
// second line.
const char* const GLShaders::HEADER = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
// Desktop GLSL accepts the precision statement but gives it no effect.
const char* const GLShaders::HEADER = "#version 330 core\nprecision highp float;\n";
#endif

// The normal trick holds only for a matrix without shear. With x scale 2, a normal x of 1 becomes
// 1/4, and the column of length 2 brings it to 1/2, the inverse scale. The 1e-8 floor avoids
// dividing by zero on a flattened axis. vNormal is not unit length; the fragment stage normalizes
// it.
const char* const GLShaders::MESH_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in vec4 aEmission;
layout(location = 10) in vec4 aParams;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vEmission;
out vec4 vParams;
out vec3 vWorld;
out vec4 vLight;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Inverse-transpose of a TRS matrix without computing an inverse.
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(scale2, vec3(1e-8)));
    vColor = aColor * aInstanceColor;
    vUv = aUv;
    vEmission = aEmission;
    vParams = aParams;
    vWorld = world.xyz;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Shadowed returns the blocked share of nine taps, and 0 outside the map, so distant surfaces stay
// lit. With 3 of 9 blocked and strength 0.6, diffuse is scaled by 0.8; ambient and emission are
// untouched. uLightDirection points away from the light and must be unit length. In clock mode
// vParams.x is the visible sweep in degrees: 90 keeps the quarter from the top to the right. The
// two fog distances must differ, as their gap is a divisor.
const char* const GLShaders::MESH_FRAGMENT = R"(
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vEmission;
in vec4 vParams;
in vec3 vWorld;
in vec4 vLight;
uniform int uMode; // 0 lit, 1 unlit, 2 unlit blended, 3 clock, 4 sprite
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform int uHasLight;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uShadows;
uniform float uShadowStrength;
uniform sampler2D uShadowMap;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 fragColor;

float Shadowed() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 0.0;
    float texel = 1.0 / float(textureSize(uShadowMap, 0).x);
    float bias = 0.0015;
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += p.z - bias > texture(uShadowMap, p.xy + vec2(float(x), float(y)) * texel).r ? 1.0 : 0.0;
    return sum / 9.0;
}

void main() {
    vec4 color = vColor;
    if (uHasTexture != 0) color *= texture(uTexture, vUv);
    if (uMode == 3) {
        vec2 d = vUv - vec2(0.5);
        if (length(d) > 0.5) discard;
        float angle = degrees(atan(d.x, d.y)); // from the top, clockwise
        if (angle < 0.0) angle += 360.0;
        if (angle > vParams.x) discard;
    }
    if (uMode == 0) {
        vec3 lighting = vec3(1.0);
        if (uHasLight != 0) {
            vec3 n = normalize(vNormal);
            float diffuse = max(dot(n, -uLightDirection), 0.0);
            if (uShadows != 0 && vParams.y > 0.5) diffuse *= 1.0 - uShadowStrength * Shadowed();
            lighting = uAmbient + uLightColor * diffuse;
        }
        color.rgb = color.rgb * lighting + vEmission.rgb;
    }
    if (uFog != 0) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        color.rgb = mix(color.rgb, uFogColor, f);
    }
    if (uMode <= 1) color.a = 1.0;
    fragColor = color;
}
)";

const char* const GLShaders::SHADOW_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// Depth comes from rasterization; the constant color carries no information.
const char* const GLShaders::SHADOW_FRAGMENT = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Positions arrive in world space, so there is no model matrix. UV and color sit at locations 1
// and 2, unlike in the mesh layout.
const char* const GLShaders::QUAD_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The alpha cutoff lies below 1/255, so the faintest 8-bit alpha survives, while discarded pixels
// write neither color nor depth.
const char* const GLShaders::QUAD_FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform int uSource; // 0 flat, 1 texture, 2 font atlas (coverage in red)
uniform sampler2D uTexture;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 color = vColor;
    if (uSource == 1) color *= texture(uTexture, vUv);
    if (uSource == 2) color.a *= texture(uTexture, vUv).r;
    if (color.a <= 0.003) discard;
    if (uFog != 0) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        color.rgb = mix(color.rgb, uFogColor, f);
    }
    fragColor = color;
}
)";

const char* const GLShaders::SKY_VERTEX = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel onto the far plane to get its view ray. At or below level the color is
// uHorizon, at direction.y 0.3 an even mix, and from 0.6 (about 37 degrees up) uTop.
const char* const GLShaders::SKY_FRAGMENT = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - uCameraPosition);
    float t = smoothstep(0.0, 0.6, direction.y);
    fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

} // namespace platform
