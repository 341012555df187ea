# The web build's libraries: built with emcc from Debian's source packages by scripts/web-deps into
# ISLEHOLD_WEB_PREFIX, and offered under the same names the native build finds on the system.
set(ISLEHOLD_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web/prefix" CACHE PATH "Prefix of the web build's libraries")
set(P ${ISLEHOLD_WEB_PREFIX})
if(NOT EXISTS ${P}/stamps/libsdl2)
    message(FATAL_ERROR "No web libraries in ${P}: run scripts/web-deps (scripts/web build does)")
endif()

add_library(Threads::Threads INTERFACE IMPORTED)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE ${P}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${P}/lib/libsqlite3.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${P}/include)
add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${P}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${P}/lib/libSDL2.a)
add_library(Freetype::Freetype INTERFACE IMPORTED)
target_include_directories(Freetype::Freetype SYSTEM INTERFACE ${P}/include/freetype2)
target_link_libraries(Freetype::Freetype INTERFACE ${P}/lib/libfreetype.a)
# WebGL 2 is GLES 3: no loader. The shim folder answers <epoxy/gl.h> with the GLES 3 headers.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/web/shims)
set(BULLET_INCLUDE_DIRS ${P}/include/bullet)
set(BULLET_LIBRARIES ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a)
set(GLM_INCLUDE_DIR ${P}/include)
set(RECAST_INCLUDE_DIR ${P}/include)
set(RECAST_LIB ${P}/lib/libRecast.a)
set(DETOUR_LIB ${P}/lib/libDetour.a)
set(DETOUR_CROWD_LIB ${P}/lib/libDetourCrowd.a)
set(STB_INCLUDE_DIR ${P}/include)
set(STB_LIB ${P}/lib/libstb.a)
unset(P)

# Emscripten's libc++ lacks a few C++20 pieces the code uses; the shims fill them in, for every target.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/web/shims)
add_compile_options(-Wno-deprecated-experimental-coroutine
                    "SHELL:-include ${CMAKE_SOURCE_DIR}/web/shims/charconv_float.h")
