/*
 * Draws the game's icons, gun pictures and UI shapes pixel by pixel and registers them as sprites
 * under SPRITE_PATH. A drawing describes its picture as signed distance functions and hands them
 * to Fill, which turns distance into coverage and blends a colour over what earlier calls left, so
 * the order of the calls is the order of the layers. Distances combine by simple arithmetic: min
 * joins two shapes, max keeps their overlap, a negated distance cuts a hole, and abs(d) - w makes
 * a band 2w wide along an edge. RegisterSprites runs the drawings through one table, and must have
 * run before GetSprite can find a sprite.
 */
#include "content/Sprites.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/math/Mathf.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace content {
namespace {

using platform::Color;
using platform::Mathf;
using platform::Texture;

// The drawings use fixed coordinates made for 128, so another size would crop them or leave a
// margin rather than scale them. DrawVignette is the exception, as it works from the texture's own
// width and height.
constexpr int SIZE = 128; // pixels per side; the UI scales them

// A point in pixels, with x to the right and y upwards: the hand's fingertip at y = 120 is its
// top.
struct P {
    float x, y;
};

// Shapes as signed distances in pixels: negative inside, so edges are anti-aliased by one pixel.
float Circle(P p, P c, float r) {
    return std::hypot(p.x - c.x, p.y - c.y) - r;
}

// The half sizes include the rounding: the box is shrunk by `radius`, measured, then grown again,
// so `radius` must not exceed the smaller half size. With halfW 7, halfH 28 and radius 6, a point
// 7 to the right of the centre has qx = 6 and qy = -22, which gives 6 + 0 - 6 = 0, exactly on the
// edge.
float Box(P p, P c, float halfW, float halfH, float radius = 0) {
    const float qx = std::abs(p.x - c.x) - halfW + radius;
    const float qy = std::abs(p.y - c.y) - halfH + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The first term is the distance outside the shrunk box and is 0 within it; the second is the
    // negative depth inside and is 0 beyond it, so one of them is zero at any point.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A box turned by `degrees` about its centre.
float TurnedBox(P p, P c, float halfW, float halfH, float degrees) {
    // Turns the point backwards instead of the box forwards, so the plain Box test still applies.
    // Positive degrees turn the box anticlockwise; the pistol grip's -14 moves its lower end to
    // the left, towards the back of the gun.
    const float a = -degrees * Mathf::Deg2Rad;
    const float dx = p.x - c.x, dy = p.y - c.y;
    const P local{c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
    return Box(local, c, halfW, halfH);
}

float Segment(P p, P a, P b, float halfWidth) {
    const float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    // The nearest point on the line from a to b, as a fraction clamped to the ends, which makes
    // the caps round and lets the stroke reach halfWidth beyond both points. The two points must
    // differ, or this divides zero by zero.
    const float h = Mathf::Clamp01((px * bx + py * by) / (bx * bx + by * by));
    return std::hypot(px - bx * h, py - by * h) - halfWidth;
}

// Takes the corners in either direction and also handles concave outlines such as the goal's
// chevron. There must be at least one corner, and no two neighbours, the last and first included,
// may coincide, since an edge's squared length is a divisor below.
float Polygon(P p, std::initializer_list<P> points) {
    const std::vector<P> v(points);
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1;
    // j trails i by one and starts at the last corner, which closes the outline.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = p.x - v[i].x, wy = p.y - v[i].y;
        const float h = Mathf::Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // Counts the edges crossed by a horizontal ray from p and flips the sign at each crossing,
        // so an odd count means inside. Using >= at one end and < at the other keeps a corner
        // level with p from being counted twice. For the ingot's body and p = (64, 60), just the
        // right side flips the sign, and the nearest edges are 30 away, so the result is -30.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Paints `color` where shape(p) < 0 over what is there.
template <class Shape> void Fill(Texture& texture, Shape shape, Color color) {
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x) {
            // Samples the pixel's centre. A distance of -0.5 or less is full coverage, 0 is half
            // and 0.5 or more is none, so a centre 0.2 outside the edge gets 0.3, which the
            // colour's own alpha then scales.
            const float coverage = Mathf::Clamp01(0.5f - shape(P{x + 0.5f, y + 0.5f})) * color.a;
            if (coverage <= 0) continue;
            // Ordinary "over" blending with colours not multiplied by alpha. The skip above
            // guarantees alpha > 0 for the division. Over a clear pixel the result is the pure
            // colour with alpha equal to the coverage, so edges get no dark fringe.
            const Color under = texture.GetPixel(x, y);
            const float alpha = coverage + under.a * (1 - coverage);
            const auto mix = [&](float top, float bottom) {
                return (top * coverage + bottom * under.a * (1 - coverage)) / alpha;
            };
            texture.SetPixel(x, y,
                             {mix(color.r, under.r), mix(color.g, under.g), mix(color.b, under.b), alpha});
        }
}

// The shape grown by `width` in `outline`, then the shape itself in `color`.
template <class Shape>
void FillOutlined(Texture& texture, Shape shape, Color color, Color outline, float width) {
    // The outline is painted as a whole grown shape and then mostly covered, so the soft edge of
    // the fill blends into the outline and not into the background. It grows outwards, so the
    // shape needs `width` free pixels to the texture's border. Parts joined with min before the
    // call get one common outline without seams between them.
    Fill(
        texture, [&](P p) { return shape(p) - width; }, outline);
    Fill(texture, shape, color);
}

const Color INK = Color::FromBytes(40, 44, 52);
const Color ICON = Color::FromBytes(245, 245, 245);
const Color WARNING_RED = Color::FromBytes(230, 60, 50);

void DrawMoney(Texture& t) {
    const P c{64, 64};
    Fill(
        t, [&](P p) { return Circle(p, c, 58); }, Color::FromBytes(196, 140, 20));
    Fill(
        t, [&](P p) { return Circle(p, c, 48); }, Color::FromBytes(255, 204, 40));
    Fill(
        t, [&](P p) { return Box(p, c, 7, 28, 6); }, Color::FromBytes(196, 140, 20));
}

void DrawWood(Texture& t) {
    const Color bark = Color::FromBytes(120, 70, 30);
    FillOutlined(
        t,
        [](P p) {
            return Box(p, {58, 64}, 46, 26, 20);
        },
        Color::FromBytes(150, 92, 42), bark, 3);
    // The cut end reaches x = 118, beyond the trunk's 104, and has to be painted after the trunk
    // to hide its rounded right end.
    const P end{94, 64};
    Fill(
        t, [&](P p) { return Circle(p, end, 24); }, Color::FromBytes(225, 180, 115));
    Fill(
        t, [&](P p) { return std::abs(Circle(p, end, 15)) - 2; }, bark);
    Fill(
        t, [&](P p) { return Circle(p, end, 5); }, bark);
}

void DrawIron(Texture& t) {
    FillOutlined(
        t,
        [](P p) {
            return Polygon(p, {{14, 30}, {114, 30}, {96, 90}, {32, 90}});
        },
        Color::FromBytes(150, 158, 170), Color::FromBytes(70, 76, 88), 3);
    // The highlight follows the slope of the sides to stay on the metal: at y = 78 the body's left
    // side is at x = 28.4, and the strip starts at 30.
    Fill(
        t,
        [](P p) {
            return Polygon(p, {{30, 78}, {98, 78}, {94, 90}, {34, 90}});
        },
        Color::FromBytes(205, 212, 222));
}

void DrawBackpack(Texture& t) {
    const Color strap = Color::FromBytes(90, 52, 24);
    // Painted first so that the body covers the lower part of the ring and leaves a loop.
    Fill(
        t,
        [](P p) {
            return std::abs(Circle(p, {64, 104}, 22)) - 5;
        },
        strap); // the handle loop on top
    FillOutlined(
        t,
        [](P p) {
            return Box(p, {64, 60}, 40, 46, 16);
        },
        Color::FromBytes(176, 108, 52), strap, 3);
    Fill(
        t,
        [](P p) {
            return Box(p, {64, 84}, 40, 18, 12);
        },
        Color::FromBytes(140, 82, 38)); // the flap
    Fill(
        t,
        [](P p) {
            return Box(p, {64, 40}, 22, 14, 5);
        },
        Color::FromBytes(140, 82, 38)); // a pocket
    Fill(
        t,
        [](P p) {
            return Box(p, {64, 70}, 6, 6, 2);
        },
        Color::FromBytes(240, 200, 80)); // the buckle
}

void DrawHeart(Texture& t) {
    const auto heart = [](P p) {
        // The triangle's upper corners at x = 20 and 108 nearly meet the circles' sides, which lie
        // at 19.3 and 108.7 at that height, so the outline runs on without a step.
        const float lobes = std::min(Circle(p, {44, 78}, 26), Circle(p, {84, 78}, 26));
        return std::min(lobes, Polygon(p, {{20, 70}, {108, 70}, {64, 18}}));
    };
    FillOutlined(t, heart, Color::FromBytes(226, 52, 60), Color::FromBytes(130, 20, 30), 3);
    Fill(
        t,
        [](P p) {
            return Circle(p, {40, 84}, 8);
        },
        Color::FromBytes(255, 150, 150)); // a shine
}

void DrawHand(Texture& t) {
    const auto hand = [](P p) {
        float d = Box(p, {68, 40}, 26, 28, 12);        // palm and folded fingers
        d = std::min(d, Box(p, {56, 86}, 10, 34, 10)); // index finger, tip at the top centre
        d = std::min(d, Box(p, {38, 50}, 9, 20, 9));   // thumb
        d = std::min(d, Box(p, {78, 66}, 9, 10, 8));   // knuckles
        return std::min(d, Box(p, {93, 60}, 8, 12, 8));
    };
    FillOutlined(t, hand, Color::FromBytes(255, 214, 180), INK, 4);
}

void DrawGear(Texture& t) {
    const P c{64, 64};
    const auto gear = [&](P p) {
        float d = Circle(p, c, 38);
        for (int i = 0; i < 8; ++i) {
            const float a = i * 45.0f * Mathf::Deg2Rad;
            // The teeth are centred 44 from the middle and reach from 33 to 55, so they overlap
            // the disc of radius 38. Turning each by its own angle keeps it pointing outwards.
            d = std::min(d, TurnedBox(p, {c.x + 44 * std::cos(a), c.y + 44 * std::sin(a)}, 11, 9, i * 45.0f));
        }
        // Cuts the hole out of the shape rather than painting over it, so whatever is behind the
        // icon shows through.
        return std::max(d, -Circle(p, c, 16));
    };
    Fill(t, gear, ICON);
}

float Speaker(P p) {
    // The box ends at x = 42 and the cone begins at 38; the overlap keeps a soft seam from
    // appearing between them.
    return std::min(Box(p, {30, 64}, 12, 18, 3), Polygon(p, {{38, 46}, {66, 20}, {66, 108}, {38, 82}}));
}

void DrawSoundOn(Texture& t) {
    Fill(t, Speaker, ICON);
    for (float r : {22.0f, 40.0f}) {
        const auto wave = [r](P p) {
            const P c{66, 64};
            const float ring = std::abs(Circle(p, c, r)) - 4;
            // Only the part to the right, within 50 degrees of the horizontal.
            const float dx = p.x - c.x, dy = std::abs(p.y - c.y);
            // Negative where the angle from the horizontal is below 50 degrees. Straight right by
            // 22 gives -16.9, inside; straight up by 22 gives 14.1, outside; and to the left both
            // terms add up to a positive value.
            const float wedge = dy * std::cos(50 * Mathf::Deg2Rad) - dx * std::sin(50 * Mathf::Deg2Rad);
            return std::max(ring, wedge);
        };
        Fill(t, wave, ICON);
    }
}

void DrawSoundOff(Texture& t) {
    Fill(t, Speaker, ICON);
    // The cross takes the place of the waves, starting at x = 74 with its caps, clear of the
    // cone's end at 66.
    Fill(
        t,
        [](P p) {
            return Segment(p, {80, 44}, {116, 84}, 6);
        },
        WARNING_RED);
    Fill(
        t,
        [](P p) {
            return Segment(p, {80, 84}, {116, 44}, 6);
        },
        WARNING_RED);
}

void DrawPhone(Texture& t) {
    Fill(
        t,
        [](P p) {
            return Box(p, {64, 64}, 24, 46, 8);
        },
        ICON);
    // The screen sits 2 above the phone's centre, which leaves a frame of 14 below it and 10
    // above.
    Fill(
        t,
        [](P p) {
            return Box(p, {64, 66}, 17, 34, 2);
        },
        Color::FromBytes(90, 150, 220));
}

void DrawVibrationOn(Texture& t) {
    DrawPhone(t);
    for (float x : {24.0f, 104.0f})
        for (float y : {48.0f, 80.0f})
            Fill(
                t,
                [=](P p) {
                    // With its caps a bar covers 13 up and down from y, so the lower one ends at
                    // 61 and the upper one starts at 67, and they stay separate.
                    return Segment(p, {x, y - 9}, {x, y + 9}, 4);
                },
                ICON);
}

void DrawVibrationOff(Texture& t) {
    DrawPhone(t);
    Fill(
        t,
        [](P p) {
            return Segment(p, {22, 22}, {106, 106}, 7);
        },
        WARNING_RED);
}

void DrawArrow(Texture& t) {
    const auto arrow = [](P p) {
        // Points to the right, so code that turns the arrow has to count its angle from there. The
        // shaft runs 6 pixels into the head to join them.
        return std::min(Box(p, {44, 64}, 32, 12, 4), Polygon(p, {{70, 22}, {120, 64}, {70, 106}}));
    };
    FillOutlined(t, arrow, WARNING_RED, Color::White(), 4);
}

// Unlike the warning's red arrow, the way to the next goal is a soft gold double chevron.
void DrawGoal(Texture& t) {
    const auto chevron = [](P p, float x) {
        return Polygon(p, {{x, 24}, {x + 26, 24}, {x + 56, 64}, {x + 26, 104}, {x, 104}, {x + 30, 64}});
    };
    // The second chevron is 44 further right, leaving 18 between the two horizontally, or 14.4
    // across the slanted edges. Two outlines of 5 still leave a gap of 4.4.
    const auto both = [&](P p) { return std::min(chevron(p, 14), chevron(p, 58)); };
    FillOutlined(t, both, Color::FromBytes(255, 200, 40), Color::White(), 5);
}

void DrawRing(Texture& t) {
    Fill(t, [](P p) { return Circle(p, {64, 64}, 60); }, {1, 1, 1, 0.18f});
    Fill(
        t,
        [](P p) {
            return std::abs(Circle(p, {64, 64}, 56)) - 5;
        },
        Color::White());
    // Blends with the faint disc below it, so the dot's alpha becomes 0.85 + 0.18 * 0.15 = 0.877.
    Fill(t, [](P p) { return Circle(p, {64, 64}, 16); }, {1, 1, 1, 0.85f});
}

// Alpha grows from the middle out to the edges, steepest near them.
void DrawVignette(Texture& t) {
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) {
            // 0 in the middle and almost 1 at the border, whatever the texture's size.
            const float dx = std::abs((x + 0.5f) / t.Width() * 2 - 1);
            const float dy = std::abs((y + 0.5f) / t.Height() * 2 - 1);
            // Starts 65 percent of the way out. Squaring it below keeps the inner part faint:
            // halfway, at 0.825, it is 0.5 and gives 0.25.
            const float edge = Mathf::Clamp01((std::max(dx, dy) - 0.65f) / 0.35f);
            // Fills the corners, where the distance reaches about 1.40 and this is 1. In the
            // middle of a side it is just 0.09, and the edge term decides with about 0.96.
            const float round = Mathf::Clamp01((std::hypot(dx, dy) - 0.95f) / 0.45f);
            const float a = std::max(edge * edge, round);
            // Sets the pixel outright instead of blending, so anything drawn before would be lost.
            t.SetPixel(x, y, {1, 1, 1, a});
        }
}

void DrawRounded(Texture& t) {
    Fill(
        t,
        [](P p) {
            // Covers 1 to 127, leaving one pixel free on every side so that the soft edge is not
            // cut off.
            return Box(p, {64, 64}, 63, 63, 28);
        },
        Color::White());
}

void DrawCircle(Texture& t) {
    Fill(
        t,
        [](P p) {
            return Circle(p, {64, 64}, 63);
        },
        Color::White());
}

// Gun icons: a dark body over a light rim so they read on any card, with lighter top edges.
const Color GUN_METAL = Color::FromBytes(58, 62, 72);
const Color GUN_EDGE = Color::FromBytes(120, 128, 142);
const Color GUN_GRIP = Color::FromBytes(96, 64, 40);
const Color GUN_RIM = Color::FromBytes(250, 246, 236);
// Gun parts must stay this far from the texture's border. The tightest fit is the Scorpion's
// barrel, which ends at x = 123 and has its rim at 127.
constexpr float RIM = 4;

// The ring of a trigger guard below the frame: the lower half of a ring.
float TriggerGuard(P p, P c, float r) {
    // The second term is negative below the centre, so max drops the upper half of a band 5 wide.
    // The open ends need a frame above them; the pistol's starts at y = 62, the guard's own centre
    // height.
    return std::max(std::abs(Circle(p, c, r)) - 2.5f, p.y - c.y);
}

void DrawPistol(Texture& t) {
    const auto body = [](P p) {
        float d = Box(p, {62, 82}, 44, 11, 3);                // slide
        d = std::min(d, Box(p, {66, 68}, 32, 6, 2));          // frame under the slide
        d = std::min(d, TurnedBox(p, {36, 46}, 12, 26, -14)); // grip, slanted back
        return std::min(d, TriggerGuard(p, {60, 62}, 11));
    };
    FillOutlined(t, body, GUN_METAL, GUN_RIM, RIM);
    // Details come after the outlined body, so they get no rim of their own. The panel shares the
    // grip's turn of -14 degrees to stay parallel to it.
    Fill(
        t,
        [](P p) {
            return TurnedBox(p, {35, 42}, 8, 18, -14);
        },
        GUN_GRIP); // grip panel
    Fill(
        t,
        [](P p) {
            // Spans y 89 to 93, level with the slide's top, and stops 2 short of it at both ends,
            // where the corners are rounded.
            return Box(p, {62, 91}, 42, 2);
        },
        GUN_EDGE);                        // top of the slide
    for (float x : {26.0f, 32.0f, 38.0f}) // serrations at the back
        Fill(
            t,
            [x](P p) {
                return Box(p, {x, 82}, 1, 7);
            },
            GUN_EDGE);
    Fill(
        t,
        [](P p) {
            return Segment(p, {60, 66}, {57, 56}, 2);
        },
        GUN_EDGE); // trigger
    Fill(
        t,
        [](P p) {
            return Box(p, {105, 80}, 2, 4);
        },
        Color::Black()); // muzzle
}

void DrawMac(Texture& t) {
    const auto body = [](P p) {
        float d = Box(p, {60, 80}, 38, 13, 3);        // boxy receiver
        // Neighbouring parts overlap, here by 2 pixels with the receiver; a gap would let the
        // light rim show through the gun.
        d = std::min(d, Box(p, {106, 80}, 10, 5, 1)); // short threaded barrel
        d = std::min(d, Box(p, {50, 40}, 10, 30, 2)); // grip with the magazine inside
        d = std::min(d, Box(p, {50, 12}, 11, 6, 2));  // magazine base below the grip
        d = std::min(d, Box(p, {40, 95}, 5, 4, 2));   // cocking knob on top
        return std::min(d, TriggerGuard(p, {72, 67}, 10));
    };
    FillOutlined(t, body, GUN_METAL, GUN_RIM, RIM);
    Fill(
        t,
        [](P p) {
            return Box(p, {50, 34}, 6, 20);
        },
        GUN_EDGE); // the long magazine showing
    Fill(
        t,
        [](P p) {
            return Box(p, {60, 91}, 36, 2);
        },
        GUN_EDGE);
    for (float x : {103.0f, 108.0f, 113.0f}) // thread rings
        Fill(
            t,
            [x](P p) {
                // The rings are as high as the barrel and sit between x = 102 and 114, on the part
                // that sticks out of the receiver.
                return Box(p, {x, 80}, 1, 5);
            },
            GUN_EDGE);
    Fill(
        t,
        [](P p) {
            return Segment(p, {72, 66}, {69, 58}, 2);
        },
        GUN_EDGE);
}

void DrawScorpion(Texture& t) {
    const auto body = [](P p) {
        float d = Box(p, {72, 80}, 30, 10, 3);               // receiver
        d = std::min(d, Box(p, {111, 80}, 12, 4, 1));        // long barrel
        d = std::min(d, TurnedBox(p, {50, 54}, 9, 20, -12)); // pistol grip
        // Curved magazine ahead of the trigger, bending forward as it goes down.
        d = std::min(d, Polygon(p, {{82, 72}, {96, 72}, {104, 30}, {112, 14}, {98, 10}, {88, 28}}));
        d = std::min(d, TriggerGuard(p, {70, 68}, 9));
        // Wire stock unfolded behind: two rails and a butt plate.
        d = std::min(d, Segment(p, {44, 86}, {12, 86}, 3));
        // The lower rail slopes down towards the back, and both rails end inside the butt plate,
        // which covers x 6 to 14.
        d = std::min(d, Segment(p, {44, 74}, {12, 66}, 3));
        return std::min(d, Box(p, {10, 76}, 4, 16, 2));
    };
    FillOutlined(t, body, GUN_METAL, GUN_RIM, RIM);
    Fill(
        t,
        [](P p) {
            return Box(p, {72, 88}, 28, 2);
        },
        GUN_EDGE);
    Fill(
        t,
        [](P p) {
            return TurnedBox(p, {49, 50}, 5, 14, -12);
        },
        GUN_GRIP);
    Fill(
        t,
        [](P p) {
            return Segment(p, {70, 70}, {67, 62}, 2);
        },
        GUN_EDGE);
}

// Registering and loading both build their key here, so the two cannot drift apart.
std::string PathOf(std::string_view name) {
    return std::string(SPRITE_PATH) + std::string(name);
}

} // namespace

void RegisterSprites() {
    // A new sprite needs its drawing and a row here; a name without a row makes GetSprite log an
    // error.
    const std::pair<const char*, void (*)(Texture&)> drawings[] = {
        {SpriteNames::MONEY, DrawMoney},
        {SpriteNames::WOOD, DrawWood},
        {SpriteNames::IRON, DrawIron},
        {SpriteNames::HAND, DrawHand},
        {SpriteNames::GEAR, DrawGear},
        {SpriteNames::BACKPACK, DrawBackpack},
        {SpriteNames::HEART, DrawHeart},
        {SpriteNames::SOUND_ON, DrawSoundOn},
        {SpriteNames::SOUND_OFF, DrawSoundOff},
        {SpriteNames::VIBRATION_ON, DrawVibrationOn},
        {SpriteNames::VIBRATION_OFF, DrawVibrationOff},
        {SpriteNames::ARROW, DrawArrow},
        {SpriteNames::ROUNDED, DrawRounded},
        {SpriteNames::CIRCLE, DrawCircle},
        {SpriteNames::RING, DrawRing},
        {SpriteNames::GOAL, DrawGoal},
        {SpriteNames::VIGNETTE, DrawVignette},
        {SpriteNames::PISTOL, DrawPistol},
        {SpriteNames::MAC, DrawMac},
        {SpriteNames::SCORPION, DrawScorpion},
    };
    for (const auto& [name, draw] : drawings) {
        auto texture = std::make_shared<Texture>(SIZE, SIZE);
        texture->name = name;
        // The picture is finished before it is registered, so a loaded sprite never shows a
        // half-drawn texture.
        draw(*texture);
        platform::Resources::Register(PathOf(name), std::make_shared<platform::Sprite>(name, texture));
    }
}

// Returns null after logging when nothing is found under that name, so a caller that may pass an
// unknown name has to check the result.
std::shared_ptr<platform::Sprite> GetSprite(std::string_view name) {
    auto sprite = platform::Resources::Load<platform::Sprite>(PathOf(name));
    if (!sprite) platform::Log::Error("No sprite named '" + std::string(name) + "' is registered");
    return sprite;
}

} // namespace content
