#pragma once
// The web build's stand-in for libepoxy: WebGL 2 is GLES 3, whose functions are linked directly.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}
inline int epoxy_gl_version() {
    return 30;
}
