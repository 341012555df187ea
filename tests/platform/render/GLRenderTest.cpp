// Draws real frames offscreen through SDL's offscreen video driver (Mesa over EGL; no display needed)
// and reads the pixels back. Run with ASAN_OPTIONS=detect_leaks=0: GL drivers leak at exit.
#include "RenderFixture.h"

#include "platform/core/Objects.h"
#include "platform/device/Window.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/NeedsGL.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace platform;
using namespace render_test;

namespace {

// Used for both the window and the device screen, so a camera's screen point can index the
// captured pixels directly.
constexpr int WIDTH = 120, HEIGHT = 160;

// Ints rather than bytes, so that a failed EXPECT_PIXEL prints numbers and not characters.
struct Pixel {
    int r, g, b, a;
};

// Gives each test its own engine, offscreen window and renderer. A test fills the scene, calls
// Capture and then reads colours through At or AtWorld.
class GLRender : public ::testing::Test {
protected:
    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    std::vector<uint8_t> pixels;
    std::shared_ptr<Mesh> box = Mesh::Box();

    void SetUp() override {
        // Must come before the window opens, since SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.offscreen = true;
        std::string error;
        window = Window::Open(options, &error);
        // The backend is made from the window, so nothing further can be set up without one.
        if (!window) END_TEST_WITHOUT_GL(error);
        auto backend = GLBackend::Create(*window, &error);
        ASSERT_TRUE(backend) << error;
        render = RenderSystem::Install(engine, std::move(backend));
        Device::SetScreenSize(WIDTH, HEIGHT);
    }

    // The renderer goes first, while the window its backend was made from is still open. This also
    // runs when SetUp stopped early, where resetting an empty pointer does nothing.
    void TearDown() override {
        render.reset();
        engine.Shutdown();
    }

    // Tests call this straight after changing the scene, with no RunFrame in between, so they rely
    // on the capture drawing the current state. A failed assertion here returns from this helper
    // only, not from the test. The size check matters because At computes its offsets from WIDTH.
    void Capture() {
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(render->Capture(pixels, w, h, &error)) << error;
        ASSERT_EQ(w, WIDTH);
        ASSERT_EQ(h, HEIGHT);
    }
    // Screen pixels from the lower-left corner.
    Pixel At(int x, int y) const {
        // Four bytes per pixel, rows from the bottom up: At(60, 80) reads from byte (80 * 120 +
        // 60) * 4 = 38640. There is no bounds check, so x must stay in 0..119 and y in 0..159.
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * WIDTH + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // The point must project inside the view, and nothing nearer may cover it, or the pixel
    // belongs to something else.
    Pixel AtWorld(const Camera& camera, Vector3 world) const {
        Vector3 s = camera.WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    std::shared_ptr<Material> Unlit(Color color) {
        auto material = std::make_shared<Material>("Unlit", color);
        // Without lighting the material's colour reaches the screen unchanged, so tests can expect
        // exact values such as 255, 0, 0.
        material->shader = Material::Shader::Unlit;
        return material;
    }
};

// A macro so a failure names the line of the pixel that is wrong.
#define EXPECT_PIXEL(pixel, red, green, blue, tolerance)                                                     \
    do {                                                                                                     \
        Pixel p_ = (pixel);                                                                                  \
        EXPECT_TRUE(std::abs(p_.r - (red)) <= (tolerance) && std::abs(p_.g - (green)) <= (tolerance) &&      \
                    std::abs(p_.b - (blue)) <= (tolerance))                                                  \
            << "pixel is (" << p_.r << ", " << p_.g << ", " << p_.b << "), expected (" << (red) << ", "      \
            << (green) << ", " << (blue) << ")";                                                             \
    } while (false)

} // namespace

TEST_F(GLRender, ClearColourAtTheCornersAndTheRedBoxInTheMiddle) {
    Camera* camera = AddCamera();
    camera->backgroundColor = Color::Blue();
    AddMesh(box, Unlit(Color::Red()), {0, 0, 0});
    engine.RunFrame(1.0f / 60); // the window frame too
    Capture();
    EXPECT_PIXEL(At(0, 0), 0, 0, 255, 2);
    EXPECT_PIXEL(At(WIDTH - 1, HEIGHT - 1), 0, 0, 255, 2);
    EXPECT_PIXEL(At(WIDTH / 2, HEIGHT / 2), 255, 0, 0, 2);
    // The box spans one unit at distance 9.5 (its near face): its edges land where the camera says.
    Vector3 edge = camera->WorldToScreenPoint({0.5f, 0, -0.5f});
    // Two pixels to each side of the edge leave room for rounding and still pin the box's width.
    EXPECT_PIXEL(At(static_cast<int>(edge.x) - 2, HEIGHT / 2), 255, 0, 0, 2);
    EXPECT_PIXEL(At(static_cast<int>(edge.x) + 2, HEIGHT / 2), 0, 0, 255, 2);
    // One box means one draw call; clearing the background does not count.
    EXPECT_EQ(render->Stats().drawCalls, 1);
}

TEST_F(GLRender, TheSunLightsFacesAndItsShadowFallsAwayFromIt) {
    Camera* camera = AddCamera({0, 12, 0});
    // Looking straight down is parallel to the usual up axis, so another up vector is needed to
    // settle the camera's roll.
    camera->GetTransform().LookAt({0, 0, 0}, Vector3::Forward());
    camera->backgroundColor = Color::Black();
    auto white = std::make_shared<Material>("Ground", Color::White());
    MeshRenderer* ground = AddMesh(Mesh::Plane(20, 20, 1), white, {0, 0, 0});
    // Leaves the box as the only caster, which the shadow draw count below relies on.
    ground->castShadows = false;
    AddMesh(box, white, {0, 1.5f, 0}); // floats above the ground
    SceneObject* sunObject = SceneObject::Create("Sun");
    // At 45 degrees a point at height y throws its shadow y units towards +x. The box spans x
    // -0.5..0.5 and y 1..2, so its shadow covers x 0.5 to 2.5 on the ground: 1.6 lies inside it,
    // -2.5 and 3.5 outside.
    sunObject->GetTransform().SetForward(Vector3(1, -1, 0).Normalized()); // travels down and to +x
    Light* sun = sunObject->AddComponent<Light>();
    sun->color = Color::White();
    sun->intensity = 1;
    sun->ambientColor = Color(0.2f, 0.2f, 0.2f);
    // Full strength takes away all of the sun's direct light, leaving 255 * 0.2 = 51 from the
    // ambient part.
    sun->shadowStrength = 1;
    Capture();
    // Keeps a picture to look at when the variable is set; no check depends on it.
    if (std::getenv("ISLEHOLD_KEEP_SHOTS")) render->Screenshot("/tmp/islehold_shadow.png");
    // Ground: ambient + cos 45°. In the shadow (one unit down per unit of x): ambient only.
    Pixel lit = AtWorld(*camera, {-2.5f, 0, 0});
    Pixel shadowed = AtWorld(*camera, {1.6f, 0, 0});
    EXPECT_PIXEL(lit, 232, 232, 232, 6); // 255 * (0.2 + 0.707)
    EXPECT_PIXEL(shadowed, 51, 51, 51, 6);
    // Beyond the shadow the ground is lit again.
    EXPECT_PIXEL(AtWorld(*camera, {3.5f, 0, 0}), 232, 232, 232, 6);
    EXPECT_EQ(render->Stats().shadowDrawCalls, 1);

    // The same spot must now be as bright as open ground, which shows that the darkness came from
    // the shadow.
    sun->shadows = false;
    Capture();
    EXPECT_PIXEL(AtWorld(*camera, {1.6f, 0, 0}), 232, 232, 232, 6);
}

TEST_F(GLRender, GradientSkyMeetsTheFogAtTheHorizon) {
    Camera* camera = AddCamera({0, 1, 0});
    camera->clearFlags = Camera::ClearFlags::Gradient;
    camera->backgroundColor = Color(0, 0, 1);
    camera->horizonColor = Color(1, 1, 1);
    camera->fog = true;
    // Same white as the horizon, so whatever is fully fogged blends into the sky behind it.
    camera->fogColor = Color(1, 1, 1);
    camera->fogStart = 10;
    camera->fogEnd = 50;
    camera->GetTransform().SetEulerAngles({-40, 0, 0}); // looking up: sky above the horizon
    auto red = Unlit(Color::Red());
    AddMesh(box, red, {0, 1, 5});    // near: no fog
    // Set off to the side, since straight ahead the near box would hide it.
    AddMesh(box, red, {60, 1, 400}); // far: all fog
    Capture();
    Pixel top = At(WIDTH / 2, HEIGHT - 1), bottom = At(WIDTH / 2, 0);
    // Blue is full in both sky colours, so red alone tells how far the blend has gone: low near
    // the top, rising towards the white horizon.
    EXPECT_GT(top.b - top.r, 150) << "the top of the view is sky blue";
    EXPECT_GT(bottom.r, top.r);

    // With a level view the horizon sits at half height, so HEIGHT / 4 looks below it.
    camera->GetTransform().SetEulerAngles({0, 0, 0});
    Capture();
    EXPECT_PIXEL(AtWorld(*camera, {0, 1, 5}), 255, 0, 0, 2);
    EXPECT_PIXEL(AtWorld(*camera, {60, 1, 400}), 255, 255, 255, 4); // fogged into the horizon colour
    EXPECT_PIXEL(At(WIDTH / 2, HEIGHT / 4), 255, 255, 255, 4);      // below the horizon: horizon colour
}

TEST_F(GLRender, ClockMaterialShowsItsArcClockwiseFromTheTop) {
    Camera* camera = AddCamera();
    camera->backgroundColor = Color::Black();
    auto clock = std::make_shared<Material>("Clock", Color::Green());
    clock->shader = Material::Shader::Clock;
    MeshRenderer* dial = AddMesh(Mesh::Quad(4, 4), clock, {0, 0, 0});
    MaterialPropertyBlock block;
    // The arc's end in degrees, clockwise from the top. The sampled points lie at 45 degrees
    // (upper right), 135 (lower right), 225 (lower left) and 315 (upper left), so 90 lights only
    // the first.
    block.SetFloat("_Arc1", 90);
    dial->SetPropertyBlock(block);
    Capture();
    EXPECT_PIXEL(AtWorld(*camera, {0.8f, 0.8f, 0}), 0, 255, 0, 2); // upper right: inside the first 90°
    EXPECT_PIXEL(AtWorld(*camera, {-0.8f, 0.8f, 0}), 0, 0, 0, 2);  // upper left: not yet
    EXPECT_PIXEL(AtWorld(*camera, {0.8f, -0.8f, 0}), 0, 0, 0, 2);  // lower right: not yet
    // This point is also at 45 degrees, inside the arc, so only the disc's edge can make it black:
    // it is about 2.7 from the centre of a quad that reaches 2 to each side.
    EXPECT_PIXEL(AtWorld(*camera, {1.9f, 1.9f, 0}), 0, 0, 0, 2);   // the quad's corner: outside the disc
    block.SetFloat("_Arc1", 270);
    dial->SetPropertyBlock(block);
    // At 270 the lower left (225) is now covered, while the upper left (315) is still outside.
    Capture();
    EXPECT_PIXEL(AtWorld(*camera, {-0.8f, -0.8f, 0}), 0, 255, 0, 2);
    EXPECT_PIXEL(AtWorld(*camera, {-0.8f, 0.8f, 0}), 0, 0, 0, 2);
}

TEST_F(GLRender, UiDrawsOverTheWorldWithinItsRects) {
    Camera* camera = AddCamera();
    camera->backgroundColor = Color::Black();
    AddMesh(box, Unlit(Color::Red()), {0, 0, 0});
    Canvas* canvas = AddCanvas();
    // Rects are laid out in canvas units; this factor turns them into the screen pixels that At
    // reads.
    float scale = canvas->ScaleFactor();
    Vector2 size = canvas->CanvasSize();
    // A green panel over the lower half of the screen, half transparent.
    auto* panel = AddRect(*canvas, {0, 0}, {size.x, size.y * 0.5f}, "Panel")->AddComponent<Image>();
    // Half of the green is mixed with half of what lies behind: 0, 128, 0 over black and 128, 128,
    // 0 over the red box.
    panel->color = Color(0, 1, 0, 0.5f);
    // White text in the upper quarter.
    SceneObject* label = AddRect(*canvas, {0, size.y * 0.75f}, {size.x, size.y * 0.25f}, "Label");
    auto* text = label->AddComponent<Text>();
    text->text = "HI";
    text->fontSize = static_cast<int>(size.y * 0.2f);
    text->alignment = TextAnchor::MiddleCenter;
    Capture();
    EXPECT_PIXEL(At(2, 2), 0, 128, 0, 3);                        // panel over the background
    // The panel's top edge is at half height, so four pixels below and four above it fall on
    // different sides.
    EXPECT_PIXEL(At(WIDTH / 2, HEIGHT / 2 - 4), 128, 128, 0, 3); // panel over the red box
    EXPECT_PIXEL(At(WIDTH / 2, HEIGHT / 2 + 4), 255, 0, 0, 2);   // above the panel: the box
    // Background, panel and box all lack blue, so a pixel that is bright in all three channels can
    // only come from the text.
    int lit = 0, stray = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            Pixel p = At(x, y);
            bool white = p.r > 200 && p.g > 200 && p.b > 200;
            // The label starts at three quarters of the height; one row of slack allows for
            // rounding.
            if (white && y >= static_cast<int>(size.y * 0.75f * scale) - 1)
                ++lit;
            else if (white)
                ++stray;
        }
    EXPECT_GT(lit, 40) << "the text shows";
    EXPECT_EQ(stray, 0) << "and nowhere else";
}

TEST_F(GLRender, ScreenshotWritesAReadablePngTopRowFirst) {
    Camera* camera = AddCamera();
    camera->backgroundColor = Color::Blue();
    AddMesh(box, Unlit(Color::Red()), {0, 0, 0});
    AddMesh(Mesh::Box({20, 1, 1}), Unlit(Color::Green()), {0, 4, 0}); // a bar near the top
    std::string path = testing::TempDir() + "/islehold_shot.png";
    // Removes any leftover from an earlier run, so that the file loaded below is the one written
    // here.
    std::remove(path.c_str());
    std::string error;
    ASSERT_TRUE(render->Screenshot(path, &error)) << error;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels gives RGBA pixels whatever the file stores; channels receives the
    // file's own count.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    // Counts rows from the top, as the PNG stores them, unlike At, which counts from the bottom.
    auto png_at = [&](int x, int rowFromTop) {
        const unsigned char* p = png + (static_cast<size_t>(rowFromTop) * w + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_PIXEL(png_at(w / 2, h / 2), 255, 0, 0, 2);
    EXPECT_PIXEL(png_at(0, 0), 0, 0, 255, 2);
    Vector3 bar = camera->WorldToScreenPoint({0, 4, -0.5f});
    // Flips the bar's y into a row from the top. The bar is only in the upper part of the view, so
    // an upside-down image would fail here; the centred box alone could not show that.
    EXPECT_PIXEL(png_at(w / 2, HEIGHT - 1 - static_cast<int>(bar.y)), 0, 255, 0, 2);
    EXPECT_EQ(png_at(3, 3).a, 255);
    stbi_image_free(png);
    std::remove(path.c_str());
}

TEST_F(GLRender, AnUnwritableScreenshotPathIsReportedAndChangesNothing) {
    AddCamera();
    LogCapture log;
    // Keeps the expected errors out of the test output. The setting is shared by the whole
    // process, so it is turned back on below.
    Log::SetEcho(false);
    std::string error;
    const std::string bad = "/nonexistent-islehold-dir/shot.png";
    EXPECT_FALSE(render->Screenshot(bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    // The message must carry the system's reason as well as the path.
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, bad));
    // A directory where the file should be.
    EXPECT_FALSE(render->Screenshot(testing::TempDir(), &error));
    Log::SetEcho(true);
    // The renderer goes on as before.
    std::string good = testing::TempDir() + "/islehold_after.png";
    EXPECT_TRUE(render->Screenshot(good, &error)) << error;
    std::ifstream written(good, std::ios::binary);
    char signature[4] = {};
    written.read(signature, 4);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the skip of one.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::remove(good.c_str());
    engine.RunFrame(1.0f / 60);
}

// ---- The window's raw input ----------------------------------------------------------------------

TEST_F(GLRender, WindowTurnsMouseAndFingersIntoPointersFromTheLowerLeft) {
    const int dw = window->DrawableWidth(), dh = window->DrawableHeight();
    // Mouse positions arrive in window units and need this scale to become drawable pixels. Finger
    // positions arrive as fractions from 0 to 1 and are multiplied by the drawable size instead.
    const float sx = static_cast<float>(dw) / window->Width(), sy = static_cast<float>(dh) / window->Height();
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    // Six events go in and four pointers must come out: the click echoed from a touch and the
    // hovering motion are dropped.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.which = SDL_TOUCH_MOUSEID; // a touch echoed as a click: already reported as a finger
    push(e);
    // Clears the whole union, so that no field of the previous event is read as part of the next
    // one.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30;
    e.motion.y = 40;
    e.motion.state = 0; // hovering: not a drag
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    // SDL measures from the top, so 0.25 here must come out as 0.75 of the height from the bottom.
    e.tfinger.y = 0.25f;
    push(e);
    e.tfinger.fingerId = 9;
    e.tfinger.x = 0.75f;
    push(e);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    push(e);

    std::vector<WindowEvent> events;
    window->PollEvents(events);
    std::vector<WindowEvent> pointers;
    // Other kinds of window event may be in the queue as well, so only pointers are counted.
    for (const WindowEvent& we : events)
        if (we.type == WindowEvent::Type::Pointer) pointers.push_back(we);
    ASSERT_EQ(pointers.size(), 4u);
    EXPECT_EQ(pointers[0].pointer.kind, PointerEvent::Down);
    EXPECT_EQ(pointers[0].pointer.pointerId, 0);
    // A mouse position is taken at the pixel's centre: x = 10 becomes 10.5, and y = 20 from the
    // top becomes 160 - 20 - 0.5 = 139.5 from the bottom when the window is 160 high, both before
    // scaling.
    EXPECT_FLOAT_EQ(pointers[0].pointer.position.x, 10.5f * sx);
    EXPECT_FLOAT_EQ(pointers[0].pointer.position.y, (window->Height() - 20 - 0.5f) * sy);
    EXPECT_EQ(pointers[1].pointer.kind, PointerEvent::Down);
    EXPECT_FLOAT_EQ(pointers[1].pointer.position.x, 0.25f * dw);
    EXPECT_FLOAT_EQ(pointers[1].pointer.position.y, 0.75f * dh);
    // Id 0 belongs to the mouse, so a finger must not share it.
    EXPECT_NE(pointers[1].pointer.pointerId, 0);
    EXPECT_NE(pointers[2].pointer.pointerId, pointers[1].pointer.pointerId); // two fingers, two ids
    EXPECT_EQ(pointers[3].pointer.kind, PointerEvent::Up);
    // The lift of finger 7 carries the id of its own press, although finger 9 came down in
    // between.
    EXPECT_EQ(pointers[3].pointer.pointerId, pointers[1].pointer.pointerId);

    // The vector still holds the first batch, so an empty result also shows that PollEvents clears
    // what it is given.
    window->PollEvents(events);
    EXPECT_TRUE(events.empty()); // each event once
}

TEST_F(GLRender, WindowReportsMinimiseRestoreAndEscapeAsQuit) {
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(e);
    std::vector<WindowEvent> events;
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::Type::Minimized);
    EXPECT_TRUE(window->IsMinimized());
    // The event's type is still SDL_WINDOWEVENT from above; only the kind of window event changes.
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::Type::Restored);
    EXPECT_FALSE(window->IsMinimized());

    // Checked before the key press, so that the flag below can only come from Escape.
    EXPECT_FALSE(window->QuitRequested());
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEvent::Type::Quit);
    // Quitting shows up twice: as an event in this poll and as a flag that can be asked for later.
    EXPECT_TRUE(window->QuitRequested());
}

// Uses no fixture, because each Open here is meant to fail and no renderer is needed.
TEST(WindowOpen, FailuresSayWhatIsMissingAndHowToRunHeadless) {
    std::string error;
    WindowOptions tiny;
    // A window without width is refused, and even this error must mention the headless option.
    tiny.width = 0;
    EXPECT_FALSE(Window::Open(tiny, &error));
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;

    // A video driver that does not exist stands in for a machine with no display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    // The override priority matters: the fixture above sets SDL_VIDEODRIVER in the same process,
    // and at a lower priority that variable would win over the hint.
    EXPECT_FALSE(Window::Open(WindowOptions{}, &error));
    // Undone at once, so that windows opened later in this process do not ask for the missing
    // driver.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_NE(error.find("No display"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}
