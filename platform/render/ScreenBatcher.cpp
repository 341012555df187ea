/*
 * Appends the list's items to the frame's UI vertices strictly in list order, since later items
 * cover earlier ones. Images are culled, built upright and then turned; texts go through the one
 * `layout` member, which is refilled for each. The frame must already be cleared and have its
 * width and height, because culling reads them and nothing here resets the arrays.
 */
#include "platform/render/ScreenBatcher.h"

#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace platform {

void ScreenBatcher::Build(const ScreenDrawList& list, const TextFaces& faces, RenderFrame& frame) {
    for (const ScreenDrawList::Item& item : list.items) {
        if (item.kind == ScreenDrawList::Kind::Image)
            AddImage(list.images[item.index], frame);
        else
            AddText(list, list.texts[item.index], faces, frame);
    }
}

void ScreenBatcher::AddImage(const ScreenImage& image, RenderFrame& frame) {
    const float x0 = image.x0, y0 = image.y0, x1 = image.x1, y1 = image.y1;
    const float fill = image.fillAmount;
    const Color color = image.color;
    if (color.a <= 0 || fill <= 0) return;
    const bool turned = image.axis.x != 1 || image.axis.y != 0;
    // The viewport clips what is partly on screen; a turned rect is judged by the circle it sweeps.
    float cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (turned) {
        const Vector2 p = image.pivot;
        // Distance from the pivot to the farthest corner. A 30 by 40 rect turned about its own
        // lower-left corner reaches 50 pixels, so it is tested as a box of 50 pixels to each side.
        const float reach = std::sqrt(std::max(std::max((x0 - p.x) * (x0 - p.x), (x1 - p.x) * (x1 - p.x)) +
                                                   std::max((y0 - p.y) * (y0 - p.y), (y1 - p.y) * (y1 - p.y)),
                                               0.0f));
        cx0 = p.x - reach, cy0 = p.y - reach, cx1 = p.x + reach, cy1 = p.y + reach;
    }
    if (cx1 <= 0 || cy1 <= 0 || cx0 >= static_cast<float>(frame.width) ||
        cy0 >= static_cast<float>(frame.height))
        return;
    // Also keeps uvAt from dividing by zero.
    if (x1 <= x0 || y1 <= y0) return;

    const Vector2 uvMin = image.uvMin, uvMax = image.uvMax;
    // Takes positions before turning. Partial fills thus crop the texture instead of squeezing it:
    // halfway across the rect is halfway between the uv limits.
    auto uvAt = [&](float px, float py) {
        return Vector2{uvMin.x + (uvMax.x - uvMin.x) * (px - x0) / (x1 - x0),
                       uvMin.y + (uvMax.y - uvMin.y) * (py - y0) / (y1 - y0)};
    };
    std::vector<QuadVertex>& out = frame.uiVertices;
    size_t first = out.size();
    // A full radial fill is just the rect, so it takes the cheaper quad. For a horizontal fill of
    // 0.25, a rect 200 pixels wide is cut to its left 50.
    if (fill >= 1 || image.fill != ScreenImage::Fill::Radial360) {
        float fx1 = x1, fy1 = y1;
        if (fill < 1 && image.fill == ScreenImage::Fill::Horizontal) fx1 = x0 + (x1 - x0) * fill;
        if (fill < 1 && image.fill == ScreenImage::Fill::Vertical) fy1 = y0 + (y1 - y0) * fill;
        AppendQuad(out, {x0, y0, 0}, {x0, fy1, 0}, {fx1, fy1, 0}, {fx1, y0, 0}, uvMin, uvAt(fx1, fy1), color);
    } else {
        // A fan from the centre over the swept part of the rect, starting at the top. Corners the sweep
        // passes become fan points of their own so the outline stays the rect's.
        Vector2 centre{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
        float sweep = fill * 2 * Mathf::PI, direction = image.clockwise ? 1.0f : -1.0f;
        // Follows a ray from the centre to the rect's outline; the nearer of the side and the top
        // or bottom edge decides. A component close to zero never reaches its edge and counts as
        // infinite. With half sizes 50 and 30, angle 0 gives t = 30, the middle of the top edge.
        auto edgePoint = [&](float angle) { // angle from the top, clockwise
            float dx = Mathf::Sin(angle) * direction, dy = Mathf::Cos(angle);
            float t = std::min(Mathf::Abs(dx) > 1e-6f ? hw / Mathf::Abs(dx) : Mathf::Infinity,
                               Mathf::Abs(dy) > 1e-6f ? hh / Mathf::Abs(dy) : Mathf::Infinity);
            return Vector2{centre.x + dx * t, centre.y + dy * t};
        };
        // For a square this is 45 degrees, putting the corners at 45, 135, 225 and 315. They are
        // symmetric, so the same angles serve both directions.
        float cornerAngle = Mathf::Atan2(hw, hh); // from the top to the upper corner on the sweep side
        const float corners[4] = {cornerAngle, Mathf::PI - cornerAngle, Mathf::PI + cornerAngle,
                                  2 * Mathf::PI - cornerAngle};
        float from = 0;
        Vector2 previous = edgePoint(0);
        // Stops at each corner passed, then at the sweep's end. Half a square ends its triangles
        // at 45, 135 and 180 degrees; the remaining steps are clamped to 180 and skipped as empty.
        for (int k = 0; k <= 4; ++k) {
            float to = k < 4 ? std::min(corners[k], sweep) : sweep;
            if (to <= from) continue;
            Vector2 next = edgePoint(to);
            const QuadVertex c{{centre.x, centre.y, 0}, uvAt(centre.x, centre.y), color},
                p{{previous.x, previous.y, 0}, uvAt(previous.x, previous.y), color},
                n{{next.x, next.y, 0}, uvAt(next.x, next.y), color};
            out.insert(out.end(), {c, p, n});
            previous = next;
            from = to;
        }
    }
    // Runs after the uvs are set, so the texture turns with the rect. An axis of (0, 1) carries a
    // point 10 pixels right of the pivot to 10 pixels above it.
    if (turned) {
        const Vector2 a = image.axis, p = image.pivot;
        for (size_t i = first; i < out.size(); ++i) {
            Vector3& v = out[i].position;
            const float dx = v.x - p.x, dy = v.y - p.y;
            v.x = p.x + a.x * dx - a.y * dy;
            v.y = p.y + a.y * dx + a.x * dy;
        }
    }
    auto source = image.texture ? QuadBatch::Source::Texture : QuadBatch::Source::None;
    AppendQuadBatch(frame.uiBatches, source, image.texture, nullptr, first, out.size());
}

void ScreenBatcher::AddText(const ScreenDrawList& list, const ScreenText& text, const TextFaces& faces,
                            RenderFrame& frame) {
    // The regular face is required even for bold text, as it supplies the line metrics below.
    if (!faces.regular) return;
    layout.Clear();
    for (uint32_t i = text.firstRun; i < text.firstRun + text.runCount && i < list.runs.size(); ++i) {
        const ScreenTextRun& run = list.runs[i];
        Font* font = faces.Face(run.bold);
        // The scale goes from the face's pixel size to the run's: 24 pixels on a face of 48 gives
        // 0.5.
        layout.AddRun(run.text, *font, run.pixelSize / static_cast<float>(font->PixelSize()), run.color,
                      run.italic);
    }
    if (layout.Empty()) return;
    const Font& metrics = *faces.regular;
    // The regular face sets the spacing for all runs, so bold ones do not shift lines. A line size
    // of 20 with a face line height of 60 at 48 pixels gives 25.
    float lineHeight = text.lineSize * metrics.LineHeight() / static_cast<float>(metrics.PixelSize());
    // A width of 0 stands for no wrapping. The casts carry over the numeric values, so both Align
    // enums must keep the same order.
    layout.Layout(metrics, text.wrap ? text.width : 0, lineHeight,
                  static_cast<TextLayout::Align>(text.horizontal),
                  static_cast<TextLayout::Align>(text.vertical), text.x, text.y, text.width, text.height);
    layout.Emit(frame.uiVertices, frame.uiBatches, nullptr);
}

} // namespace platform
