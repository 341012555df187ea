#pragma once
// GLShaders: the GLSL sources of the GL backend. Bodies stay within GLSL ES 3.00 so a GLES backend can
// share them; only HEADER, the version line, is desktop.
//   mesh    instanced meshes: lit (sun, ambient, shadow map, emission), unlit, blended, clock, sprite; fog
//   shadow  depth of the casters from the sun
//   quad    world and screen quads: flat, textured, or font atlas coverage; fog in the world
//   sky     the background gradient on one screen-covering triangle
namespace platform {

struct GLShaders {
    static const char* const HEADER;
    static const char* const MESH_VERTEX;
    static const char* const MESH_FRAGMENT;
    static const char* const SHADOW_VERTEX;
    static const char* const SHADOW_FRAGMENT;
    static const char* const QUAD_VERTEX;
    static const char* const QUAD_FRAGMENT;
    static const char* const SKY_VERTEX;
    static const char* const SKY_FRAGMENT;
};

} // namespace platform
