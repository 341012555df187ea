/*
 * Draws a RenderFrame through OpenGL, to the window or to an offscreen target that is read back.
 * Create builds the programs, shared buffers and shadow map once; Draw and DrawOffscreen then both
 * run DrawFrame, which goes through shadow map, background, meshes, world quads and UI quads in
 * that order. State owns the GL names and caches GPU copies of meshes, textures and font atlases
 * by address, refreshed when the asset's version changes. GL calls need the window's context
 * current, State's destruction included. GL state carries over between passes and frames, so
 * moving a call can change a later pass.
 */
#include "platform/render/GLBackend.h"

#include "platform/core/DriverScope.h"
#include "platform/core/Log.h"
#include "platform/device/Window.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Font.h"
#include "platform/render/GLShaders.h"
#include "platform/render/Material.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Texture.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <unordered_map>

namespace platform {
namespace {

// Side of the square shadow map in texels. The texture's storage and the shadow pass's viewport
// both use it and have to agree.
constexpr int SHADOW_MAP_SIZE = 2048;

// Compiles the shared header and the body as one source. On failure the shader is deleted, log
// receives the driver's message (cut to the buffer's 2047 characters) and 0 comes back, which GL
// never uses as a shader name.
GLuint Compile(GLenum kind, const char* body, std::string& log) {
    GLuint shader = glCreateShader(kind);
    const char* sources[2] = {GLShaders::HEADER, body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program or returns 0 with the reason in *error. The fragment shader is tried only
// after the vertex shader compiled, so log holds the message of the step that failed first.
GLuint Link(const char* name, const char* vertex, const char* fragment, std::string* error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            log = buffer;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Also right after a successful link: GL only marks an attached shader for deletion and frees
    // it together with the program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program && error)
        *error = std::string("The ") + name + " shader does not build on this driver: " + log;
    return program;
}

// The GPU copy of one mesh. The weak owner lets the mesh die while its copy is cached; version is
// the mesh version last looked at, and usable tells whether that version passed validation. A vao
// of 0 means no GL names exist yet.
struct MeshGpu {
    std::weak_ptr<Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    bool usable = false;
};

// The GPU copy of one texture, under the same owner and version rules as MeshGpu.
struct TextureGpu {
    std::weak_ptr<Texture> owner;
    uint64_t version = 0;
    GLuint id = 0;
};

// Compares control blocks, not addresses. The caches are keyed by raw pointer, and a new asset may
// be allocated where a dead one was; its control block differs, because the weak_ptr keeps the old
// block from being reused. This also works once the weak_ptr has expired.
template <class T> bool SameOwner(const std::weak_ptr<T>& a, const std::shared_ptr<T>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

// Everything the backend owns on the GPU. A name of 0 means not created, and the glDelete calls
// ignore 0, so a State that was only partly set up can be destroyed as well.
struct GLBackend::State {
    GLuint meshProgram = 0, shadowProgram = 0, quadProgram = 0, skyProgram = 0;
    GLuint instanceBuffer = 0, shadowInstanceBuffer = 0;
    GLuint quadVao = 0, quadBuffer = 0, emptyVao = 0;
    GLuint shadowFbo = 0, shadowDepth = 0;
    GLuint whiteTexture = 0;
    GLuint offscreenFbo = 0, offscreenColor = 0, offscreenDepth = 0;
    int offscreenWidth = 0, offscreenHeight = 0;
    std::unordered_map<const Mesh*, MeshGpu> meshes;
    std::unordered_map<const Texture*, TextureGpu> textures;
    // The atlas version last uploaded, then the texture that holds it.
    std::unordered_map<const Font*, std::pair<uint64_t, GLuint>> fonts;
    int framesSincePurge = 0;
    int errorsReported = 0;

    // Uniform locations, looked up once.
    struct {
        GLint viewProjection, lightViewProjection, mode, hasTexture, texture, hasLight, lightDirection,
            lightColor, ambient, shadows, shadowStrength, shadowMap, fog, fogColor, fogRange, cameraPosition;
    } mesh{};
    struct {
        GLint viewProjection, source, texture, fog, fogColor, fogRange, cameraPosition;
    } quad{};
    GLint shadowLightViewProjection = -1;
    struct {
        GLint inverseViewProjection, cameraPosition, top, horizon;
    } sky{};

    // Needs the context that made these names to be current; ~GLBackend sees to that, and Create
    // made it current before any early return.
    ~State() {
        for (auto& [mesh, gpu] : meshes)
            Release(gpu);
        for (auto& [texture, gpu] : textures)
            glDeleteTextures(1, &gpu.id);
        for (auto& [font, gpu] : fonts)
            glDeleteTextures(1, &gpu.second);
        GLuint buffers[] = {instanceBuffer, shadowInstanceBuffer, quadBuffer};
        glDeleteBuffers(3, buffers);
        GLuint arrays[] = {quadVao, emptyVao};
        glDeleteVertexArrays(2, arrays);
        GLuint textures2[] = {shadowDepth, whiteTexture, offscreenColor};
        glDeleteTextures(3, textures2);
        glDeleteRenderbuffers(1, &offscreenDepth);
        GLuint fbos[] = {shadowFbo, offscreenFbo};
        glDeleteFramebuffers(2, fbos);
        for (GLuint program : {meshProgram, shadowProgram, quadProgram, skyProgram})
            if (program) glDeleteProgram(program);
    }

    // Zeroes the names afterwards, so the entry reads as never uploaded and cannot delete them
    // twice.
    static void Release(MeshGpu& gpu) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ebo);
        gpu.vao = gpu.vbo = gpu.ebo = 0;
    }

    // The reference points into the meshes map. Adding other meshes leaves it valid, erasing this
    // one does not, which is why Purge must not run in the middle of a pass.
    const MeshGpu& Upload(const std::shared_ptr<Mesh>& mesh);
    GLuint TextureFor(const std::shared_ptr<Texture>& texture);
    GLuint FontTexture(Font& font);
    void BindInstances(GLuint buffer, uint32_t firstInstance);
    void Purge();

    // The passes of a frame, in drawing order.
    bool DrawShadowMap(const RenderFrame& frame); // false when there is nothing to shade with
    void DrawBackground(const RenderFrame& frame, GLuint framebuffer, const Matrix4x4& viewProjection);
    void DrawMeshes(const RenderFrame& frame, const Matrix4x4& viewProjection, bool shadows);
    void DrawMeshBatches(const std::vector<MeshBatch>& batches, bool blended);
    void DrawQuads(const RenderFrame& frame, const std::vector<QuadVertex>& vertices,
                   const std::vector<QuadBatch>& batches, const Matrix4x4& matrix, bool world);
};

// Returns the up-to-date GPU copy, uploading only when the mesh is new at this address or its
// version moved. GL names are kept and refilled in place. An invalid mesh is remembered with its
// version too, so it is not validated again until it changes; callers must check usable and
// indexCount before drawing.
const MeshGpu& GLBackend::State::Upload(const std::shared_ptr<Mesh>& mesh) {
    MeshGpu& gpu = meshes[mesh.get()];
    if (gpu.vao && SameOwner(gpu.owner, mesh) && gpu.version == mesh->Version()) return gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    gpu.owner = mesh;
    gpu.version = mesh->Version();
    gpu.usable = mesh->Validate();
    gpu.indexCount = 0;
    if (!gpu.usable) return gpu; // reported once per version by Validate
    const Mesh& m = *mesh;
    // Interleaved: position, normal, colour, uv.
    std::vector<float> data;
    // Twelve floats a vertex: 3 position, 3 normal, 4 colour, 2 uv, 48 bytes in all. The stride
    // and the sizes table below must match this layout.
    data.reserve(m.vertices.size() * 12);
    std::vector<Vector3> normals = m.normals;
    // Without one normal per vertex they are computed on a scratch copy. The caller's mesh stays
    // as it is, and so does its version.
    if (normals.size() != m.vertices.size()) {
        Mesh copy;
        copy.vertices = m.vertices;
        copy.indices = m.indices;
        copy.RecalculateNormals();
        normals = std::move(copy.normals);
    }
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i];
        const Vector3& n = normals[i];
        // Missing colours turn white and missing uvs take the default, so the vertex layout is the
        // same for every mesh.
        Color c = m.colors.empty() ? Color::White() : m.colors[i];
        Vector2 uv = m.uvs.empty() ? Vector2() : m.uvs[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
    }
    // Bound first because the attribute layout and the index buffer binding made below are
    // recorded in the bound vertex array; a draw then needs only this one bind to get them back.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const GLint sizes[4] = {3, 3, 4, 2};
    size_t offset = 0;
    // Offsets run 0, 3, 6 and 10 floats, that is 0, 12, 24 and 40 bytes, for locations 0 to 3.
    for (GLuint location = 0; location < 4; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, sizes[location], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[location]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    // Locations 4 to 10 advance once per instance instead of once per vertex. Only that is fixed
    // here; where they read from differs per batch and is set by BindInstances before each draw.
    for (GLuint location = 4; location <= 10; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    // Unbound so that a later index buffer binding cannot end up in this mesh's vertex array.
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(m.indices.size());
    return gpu;
}

// Call it with the mesh's vertex array bound and the instances already in buffer: each pointer
// call stores the offset and the buffer bound at that moment into that vertex array. Moving the
// start of the attributes by firstInstance whole records lets every batch draw from instance 0,
// with no need for a base-instance draw call.
void GLBackend::State::BindInstances(GLuint buffer, uint32_t firstInstance) {
    // Instance attributes point into the frame's shared instance buffer at this batch's range.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(MeshInstance);
    const size_t base = static_cast<size_t>(firstInstance) * sizeof(MeshInstance);
    // A matrix attribute takes four locations, one per column. Columns are 16 bytes apart, so
    // locations 4 to 7 read at offsets 0, 16, 32 and 48 within model.
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(
            4 + column, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(base + offsetof(MeshInstance, model) + column * 16));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(MeshInstance, emission)));
    // Reads four floats in a row starting at arcDegrees, so the fields that follow it in
    // MeshInstance are part of this layout; reordering them changes what the shader receives.
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(MeshInstance, arcDegrees)));
}

// Never returns 0: a null or zero-sized texture yields the white one, so the sampler has something
// valid to read. An upload leaves the texture bound on the active unit, so the caller selects the
// unit first and binds the result itself.
GLuint GLBackend::State::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return whiteTexture;
    TextureGpu& gpu = textures[texture.get()];
    if (gpu.id && SameOwner(gpu.owner, texture) && gpu.version == texture->Version()) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    gpu.owner = texture;
    gpu.version = texture->Version();
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->Pixels().data());
    // No mipmaps are uploaded, and GL's default minifying filter expects them; without this line
    // the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return gpu.id;
}

// Gives the texture holding the font's atlas, sending the whole atlas again whenever its version
// moved. A first request finds version 0 and id 0 in the new map entry, and the zero id forces the
// upload.
GLuint GLBackend::State::FontTexture(Font& font) {
    auto& [version, id] = fonts[&font];
    if (id && version == font.AtlasVersion()) return id;
    if (!id) glGenTextures(1, &id);
    version = font.AtlasVersion();
    glBindTexture(GL_TEXTURE_2D, id);
    // The atlas has one byte per pixel and no padding. GL's default alignment of 4 would expect
    // padded rows for any width that is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasSize(), font.AtlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.AtlasPixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Called by DrawFrame before the passes, when no reference from Upload is in use. An entry whose
// asset died may linger until then; SameOwner keeps it from being mistaken for a newcomer at the
// same address.
void GLBackend::State::Purge() {
    // GPU copies of assets nobody holds any more.
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.owner.expired()) {
            Release(it->second);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Sets up everything that lasts as long as the backend. Each failure returns nullptr with the
// reason in *error, and the local unique_ptr then frees what had been made so far.
std::unique_ptr<GLBackend> GLBackend::Create(Window& window, std::string* error) {
    window.MakeCurrent();
    std::unique_ptr<GLBackend> backend(new GLBackend(window));
    State& s = *backend->state;
    s.meshProgram = Link("mesh", GLShaders::MESH_VERTEX, GLShaders::MESH_FRAGMENT, error);
    if (!s.meshProgram) return nullptr;
    s.shadowProgram = Link("shadow", GLShaders::SHADOW_VERTEX, GLShaders::SHADOW_FRAGMENT, error);
    if (!s.shadowProgram) return nullptr;
    s.quadProgram = Link("quad", GLShaders::QUAD_VERTEX, GLShaders::QUAD_FRAGMENT, error);
    if (!s.quadProgram) return nullptr;
    s.skyProgram = Link("sky", GLShaders::SKY_VERTEX, GLShaders::SKY_FRAGMENT, error);
    if (!s.skyProgram) return nullptr;

    auto u = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
    GLuint p = s.meshProgram;
    // The values fill the struct by position, so their order must follow the declaration in State;
    // all are GLint, and a swapped pair would still compile. A name the program does not use gives
    // -1, which glUniform calls ignore.
    s.mesh = {u(p, "uViewProjection"),
              u(p, "uLightViewProjection"),
              u(p, "uMode"),
              u(p, "uHasTexture"),
              u(p, "uTexture"),
              u(p, "uHasLight"),
              u(p, "uLightDirection"),
              u(p, "uLightColor"),
              u(p, "uAmbient"),
              u(p, "uShadows"),
              u(p, "uShadowStrength"),
              u(p, "uShadowMap"),
              u(p, "uFog"),
              u(p, "uFogColor"),
              u(p, "uFogRange"),
              u(p, "uCameraPosition")};
    p = s.quadProgram;
    // Filled by position as well.
    s.quad = {u(p, "uViewProjection"), u(p, "uSource"),   u(p, "uTexture"),       u(p, "uFog"),
              u(p, "uFogColor"),       u(p, "uFogRange"), u(p, "uCameraPosition")};
    s.shadowLightViewProjection = u(s.shadowProgram, "uLightViewProjection");
    p = s.skyProgram;
    s.sky = {u(p, "uInverseViewProjection"), u(p, "uCameraPosition"), u(p, "uTop"), u(p, "uHorizon")};

    glGenBuffers(1, &s.instanceBuffer);
    glGenBuffers(1, &s.shadowInstanceBuffer);
    glGenBuffers(1, &s.quadBuffer);
    // Holds no attributes. The sky is drawn without vertex data, but a core profile still refuses
    // to draw with no vertex array bound.
    glGenVertexArrays(1, &s.emptyVao);
    glGenVertexArrays(1, &s.quadVao);
    // The quad layout is recorded once with quadBuffer as its source. DrawQuads refills that same
    // buffer, so the pointers never need setting again.
    glBindVertexArray(s.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadBuffer);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);

    // A single opaque white texel, bound wherever a draw has no texture of its own.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &s.shadowDepth);
    glBindTexture(GL_TEXTURE_2D, s.shadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Depth is read as plain values, as no comparison mode is set, and OpenGL ES and WebGL do not
    // allow linear filtering of such a texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &s.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowDepth, 0);
    // The target has depth but no colour. Drawing to and reading from colour are switched off,
    // since some GL versions otherwise call the framebuffer incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "The shadow map framebuffer is not supported by this driver";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return nullptr;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The setup calls are not checked one by one. GL holds an error until it is asked for, so this
    // one query notices a failure in any of them.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "GL reported error " + std::to_string(e) + " while setting up the renderer";
        return nullptr;
    }
    return backend;
}

// Keeps a plain pointer, so the window has to outlive the backend; the destructor still uses it.
GLBackend::GLBackend(Window& target) : window(&target), state(std::make_unique<State>()) {}

// Names can only be deleted in the context they belong to, so it is made current before State
// goes.
GLBackend::~GLBackend() {
    window->MakeCurrent();
    state.reset();
}

// Asks the window each time and always succeeds; nothing is cached here.
bool GLBackend::TargetSize(int& width, int& height) const {
    width = window->DrawableWidth();
    height = window->DrawableHeight();
    return true;
}

// Framebuffer 0 is the window's own. The driver scope lasts through the buffer swap, not just the
// drawing.
void GLBackend::Draw(const RenderFrame& frame) {
    DriverScope driver;
    DrawFrame(frame, 0);
    window->SwapBuffers();
}

// Draws the frame into a private target and copies it to rgba, four bytes per pixel with the
// bottom row first, as glReadPixels delivers it. The read waits for the GPU to finish. On failure
// rgba is left untouched and *error tells why.
bool GLBackend::DrawOffscreen(const RenderFrame& frame, std::vector<uint8_t>& rgba, std::string* error) {
    DriverScope driver;
    State& s = *state;
    if (frame.width <= 0 || frame.height <= 0) {
        if (error) *error = "the screen size is zero";
        return false;
    }
    // The target is kept between calls and gets new storage only when the frame size changes; its
    // names are reused.
    if (s.offscreenWidth != frame.width || s.offscreenHeight != frame.height || !s.offscreenFbo) {
        if (!s.offscreenFbo) glGenFramebuffers(1, &s.offscreenFbo);
        if (!s.offscreenColor) glGenTextures(1, &s.offscreenColor);
        if (!s.offscreenDepth) glGenRenderbuffers(1, &s.offscreenDepth);
        glBindTexture(GL_TEXTURE_2D, s.offscreenColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindRenderbuffer(GL_RENDERBUFFER, s.offscreenDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, frame.width, frame.height);
        glBindFramebuffer(GL_FRAMEBUFFER, s.offscreenFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.offscreenColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.offscreenDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Forgetting the size makes the next call try again; otherwise a matching size would
            // skip the check and draw into an incomplete target.
            s.offscreenWidth = s.offscreenHeight = 0;
            if (error) *error = "the driver refused an offscreen target of that size";
            return false;
        }
        s.offscreenWidth = frame.width;
        s.offscreenHeight = frame.height;
    }
    DrawFrame(frame, s.offscreenFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.offscreenFbo);
    // The cast comes first so the product is computed as size_t: 1920 x 1080 needs 8,294,400
    // bytes.
    rgba.resize(static_cast<size_t>(frame.width) * frame.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Runs one frame's passes into the given framebuffer, 0 being the window. It neither swaps nor
// reads back; that is left to the two callers.
void GLBackend::DrawFrame(const RenderFrame& frame, unsigned framebuffer) {
    State& s = *state;
    window->MakeCurrent();
    // Every 300th frame, about five seconds at 60 frames a second, and ahead of the passes that
    // hold on to cache entries.
    if (++s.framesSincePurge >= 300) {
        s.Purge();
        s.framesSincePurge = 0;
    }
    // Comes first because it switches to its own framebuffer and viewport; DrawBackground then
    // sets both for the real target.
    const bool shadows = s.DrawShadowMap(frame);
    const Matrix4x4 viewProjection = frame.projection * frame.view;
    s.DrawBackground(frame, framebuffer, viewProjection);
    // Without a camera only the UI is drawn, over black. World quads follow the meshes so that the
    // depth already written can hide them.
    if (frame.hasCamera) {
        s.DrawMeshes(frame, viewProjection, shadows);
        s.DrawQuads(frame, frame.worldVertices, frame.worldBatches, viewProjection, true);
    }
    // The UI works in pixels from the lower-left corner.
    Matrix4x4 pixels =
        Matrix4x4::Ortho(0, static_cast<float>(frame.width), 0, static_cast<float>(frame.height), -1, 1);
    s.DrawQuads(frame, frame.uiVertices, frame.uiBatches, pixels, false);

    glBindVertexArray(0);
    // The quad passes leave depth writes off, and glClear obeys that mask. The shadow pass clears
    // its map before it turns writes on, so without this line the next frame could shade with old
    // depths.
    glDepthMask(GL_TRUE);
#ifndef __EMSCRIPTEN__ // in WebGL glGetError waits for the GPU process: most of a frame's time
    // Reads one error per frame. The counter is never reset, so at most three messages are logged
    // in the backend's lifetime.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        // A broken driver would otherwise log every frame.
        if (s.errorsReported++ < 3)
            Log::Error("GL reported error " + std::to_string(e) + " while drawing a frame");
    }
#endif
}

// Renders depth as seen from the light. The result goes to the mesh shader as uShadows, so when
// this returns false the map still holding an earlier frame is not used.
bool GLBackend::State::DrawShadowMap(const RenderFrame& frame) {
    if (!frame.hasLight || !frame.shadows || frame.shadowBatches.empty()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE); // both faces: thin low-poly parts still cast
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowLightViewProjection, 1, GL_FALSE, frame.lightViewProjection.m);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceBuffer);
    // All shadow instances go up in one piece before the loop; each batch then picks its range
    // through firstInstance. Replacing the whole storage lets the driver avoid waiting for draws
    // still reading the old data.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.shadowInstances.size() * sizeof(MeshInstance)),
                 frame.shadowInstances.data(), GL_STREAM_DRAW);
    for (const MeshBatch& batch : frame.shadowBatches) {
        const MeshGpu& gpu = Upload(batch.mesh);
        if (!gpu.usable || gpu.indexCount == 0) continue;
        glBindVertexArray(gpu.vao);
        // Must follow the vertex array bind, whose pointers it sets. It also binds the instance
        // buffer again, because Upload may have left a mesh's vertex buffer in its place.
        BindInstances(shadowInstanceBuffer, batch.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
    }
    return true;
}

// Points GL at the frame's target, clears it and, for a gradient, paints the sky. The passes after
// it rely on the framebuffer and viewport set here.
void GLBackend::State::DrawBackground(const RenderFrame& frame, GLuint framebuffer,
                                      const Matrix4x4& viewProjection) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, frame.width, frame.height);
    // A scissor box would limit the clear to part of the target.
    glDisable(GL_SCISSOR_TEST);
    Color clear = frame.hasCamera ? frame.backgroundColor : Color::Black();
    if (frame.hasCamera && frame.gradientBackground) clear = frame.horizonColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    // Needed before the clear: with depth writes off, the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame.hasCamera || !frame.gradientBackground) return;
    // The sky neither tests nor writes depth, so the buffer stays at its cleared far value and
    // anything drawn later can cover it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram);
    Matrix4x4 inverse = viewProjection.Inverse();
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, inverse.m);
    glUniform3f(sky.cameraPosition, frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    glUniform3f(sky.top, frame.backgroundColor.r, frame.backgroundColor.g, frame.backgroundColor.b);
    glUniform3f(sky.horizon, frame.horizonColor.r, frame.horizonColor.g, frame.horizonColor.b);
    glBindVertexArray(emptyVao);
    // One triangle with no vertex buffer behind it, so the vertex shader has to produce the three
    // positions itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Sets what all mesh batches share, uploads the instances once for both lists, then draws opaque
// before transparent so that blended surfaces are tested against finished depth and mix with what
// lies behind them.
void GLBackend::State::DrawMeshes(const RenderFrame& frame, const Matrix4x4& viewProjection, bool shadows) {
    if (frame.instances.empty()) return;
    glUseProgram(meshProgram);
    const auto& u = mesh;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, viewProjection.m);
    glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, frame.lightViewProjection.m);
    glUniform1i(u.hasLight, frame.hasLight ? 1 : 0);
    glUniform3f(u.lightDirection, frame.lightDirection.x, frame.lightDirection.y, frame.lightDirection.z);
    glUniform3f(u.lightColor, frame.lightColor.r, frame.lightColor.g, frame.lightColor.b);
    glUniform3f(u.ambient, frame.ambientColor.r, frame.ambientColor.g, frame.ambientColor.b);
    glUniform1i(u.shadows, shadows ? 1 : 0);
    glUniform1f(u.shadowStrength, frame.shadowStrength);
    glUniform1i(u.fog, frame.fog ? 1 : 0);
    glUniform3f(u.fogColor, frame.fogColor.r, frame.fogColor.g, frame.fogColor.b);
    glUniform2f(u.fogRange, frame.fogStart, frame.fogEnd);
    glUniform3f(u.cameraPosition, frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    // Sampler uniforms take texture unit numbers, not texture names: the material's texture sits
    // on unit 0, the shadow map on unit 1.
    glUniform1i(u.texture, 0);
    glUniform1i(u.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    // Back to unit 0 before any batch is drawn. TextureFor and the batch loop bind on the active
    // unit and would otherwise replace the shadow map.
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.instances.size() * sizeof(MeshInstance)),
                 frame.instances.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW); // outward faces wind clockwise in this left-handed world
    glCullFace(GL_BACK);
    DrawMeshBatches(frame.opaqueBatches, false);
    DrawMeshBatches(frame.transparentBatches, true);
}

// Draws batches in the order given, with the program, uniforms and instance data DrawMeshes
// prepared. Blended batches test depth but do not write it, so one transparent surface never hides
// another; how they overlap depends on their order in the list. They also show both faces.
void GLBackend::State::DrawMeshBatches(const std::vector<MeshBatch>& batches, bool blended) {
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }
    for (const MeshBatch& batch : batches) {
        const MeshGpu& gpu = Upload(batch.mesh);
        if (!gpu.usable || gpu.indexCount == 0) continue;
        // Dereferenced without a check, so every batch in the frame has to carry a material.
        const Material& material = *batch.material;
        int mode = 0; // as the mesh shader's uMode counts them
        switch (material.shader) {
        case Material::Shader::Lit:
            mode = 0;
            break;
        case Material::Shader::Unlit:
            mode = 1;
            break;
        case Material::Shader::UnlitTransparent:
            mode = 2;
            break;
        case Material::Shader::Clock:
            mode = 3;
            break;
        case Material::Shader::Sprite:
            mode = 4;
            break;
        }
        glUniform1i(mesh.mode, mode);
        // Follows the pointer, not the size: a zero-sized texture still counts as present and
        // samples as white.
        glUniform1i(mesh.hasTexture, material.mainTexture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(material.mainTexture));
        glBindVertexArray(gpu.vao);
        BindInstances(instanceBuffer, batch.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
    }
}

// Draws textured, glyph or plain quads from one vertex list, twice a frame: world quads with fog
// and depth testing, UI quads with neither. Refilling the same buffer for the second call is fine,
// because GL carries out draws already issued with the data they were given.
void GLBackend::State::DrawQuads(const RenderFrame& frame, const std::vector<QuadVertex>& vertices,
                                 const std::vector<QuadBatch>& batches, const Matrix4x4& matrix, bool world) {
    if (batches.empty()) return;
    glUseProgram(quadProgram);
    const auto& u = quad;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, matrix.m);
    glUniform1i(u.fog, world && frame.fog ? 1 : 0);
    glUniform3f(u.fogColor, frame.fogColor.r, frame.fogColor.g, frame.fogColor.b);
    glUniform2f(u.fogRange, frame.fogStart, frame.fogEnd);
    glUniform3f(u.cameraPosition, frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    glUniform1i(u.texture, 0);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    // Alpha is blended on its own so that an opaque target stays opaque. A source alpha of 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1; weighting it by itself, as colour is, would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Quads leave no depth behind, so among themselves the later batch lies on top.
    glDepthMask(GL_FALSE);
    if (world)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Mirrors the switch just made, so GL is touched only when a world batch differs from the one
    // before. UI batches never test depth, whatever their flag says.
    bool depthTest = world;
    for (const QuadBatch& batch : batches) {
        if (world && batch.depthTest != depthTest) {
            depthTest = batch.depthTest;
            if (depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
        }
        int source = 0; // as the quad shader's uSource counts them
        // The default is a plain quad on the white texture. A font batch whose font is null ends
        // up here too.
        GLuint texture = whiteTexture;
        if (batch.source == QuadBatch::Source::Texture) {
            source = 1;
            texture = TextureFor(batch.texture);
        } else if (batch.source == QuadBatch::Source::Font && batch.font) {
            source = 2;
            // Looked up at draw time, so glyphs added to the atlas while the frame was being built
            // are uploaded before they are sampled.
            texture = FontTexture(*batch.font);
        }
        glUniform1i(u.source, source);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex),
                     static_cast<GLsizei>(batch.vertexCount));
    }
}

} // namespace platform
