/*
 * Parses the text into styled runs, finds the font size that fits the rect and adds the result to
 * the frame's screen list. Refresh parses again only when the text or its flags differ from the
 * cached ones, and the accessors call it before they hand out runs. These caches are filled from
 * const methods, so even a read can change the object and replace the runs. Draw goes through
 * AddCopy for the outline and for the text itself.
 */
#include "platform/ui/Text.h"

#include "platform/render/Font.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Text::Refresh() const {
    if (cacheValid && cachedSource == text && cachedUpper == upperCase && cachedRich == richText) return;
    cachedSource = text;
    cachedUpper = upperCase;
    cachedRich = richText;
    cacheValid = true;
    RichText::Parse(text, richText, upperCase, runs);
    rendered.clear();
    for (const TextRun& run : runs)
        rendered += run.text;
    // The fitted size was measured from the old runs.
    fit.valid = false;
}

// Measures the text unwrapped at the unfitted fontSize, in canvas units. Returns false with both
// results at zero when there is no font to measure with.
bool Text::MeasureAtFontSize(float& width, float& height) const {
    width = height = 0;
    UISystem* ui = UISystem::Find();
    Font* regular = ui ? ui->MeasuringFont(false) : nullptr;
    if (!regular) return false;
    // As TextLayout lays a line out: advances scaled from the atlas, trailing spaces left out.
    int lines = 1;
    float pen = 0, trailing = 0;
    for (const TextRun& run : Runs()) {
        Font& font = *ui->MeasuringFont(run.bold);
        const float scale = RunSize(run) / static_cast<float>(font.PixelSize());
        for (size_t i = 0; i < run.text.size();) {
            const char32_t codepoint = Font::NextCodepoint(run.text, i);
            if (codepoint == '\n') {
                width = std::max(width, pen - trailing);
                pen = trailing = 0;
                ++lines;
                continue;
            }
            const float advance = font.GetGlyph(codepoint).advance * scale;
            pen += advance;
            // Spaces count towards the line only once something follows them: a letter of 10 and
            // two spaces of 5 move the pen to 20, but the line measures 10.
            trailing = codepoint == ' ' ? trailing + advance : 0;
        }
    }
    width = std::max(width, pen - trailing);
    // Line height follows fontSize alone; size tags widen a line but do not make it taller here.
    const float lineHeight = static_cast<float>(fontSize) * lineSpacing * regular->LineHeight() /
                             static_cast<float>(regular->PixelSize());
    height = lineHeight * static_cast<float>(lines);
    return true;
}

int Text::ResolvedFontSize() const {
    if (!resizeTextForBestFit || fontSize <= 0) return fontSize;
    Refresh();
    const platform::Rect r = WorldRect();
    // The remembered fit holds only while every input it was worked out from is the same.
    if (fit.valid && fit.width == r.width && fit.height == r.height && fit.fontSize == fontSize &&
        fit.minSize == resizeTextMinSize && fit.maxSize == resizeTextMaxSize &&
        fit.lineSpacing == lineSpacing)
        return fit.size;
    // Starts with fontSize as the answer, which stands when there is nothing to measure.
    fit = {true, r.width, r.height, fontSize, resizeTextMinSize, resizeTextMaxSize, lineSpacing, fontSize};
    const int largest = std::min(fontSize, resizeTextMaxSize);
    // Keeps smallest from exceeding largest, which std::clamp requires.
    const int smallest = std::min(std::max(resizeTextMinSize, 1), largest);
    float width = 0, height = 0;
    if (rendered.empty() || !MeasureAtFontSize(width, height)) return fit.size;
    // Widths and heights grow in proportion to the size, so the largest fit is worked out at once.
    float room = static_cast<float>(largest) / static_cast<float>(fontSize);
    if (width > 0) room = std::min(room, r.width / width);
    if (height > 0) room = std::min(room, r.height / height);
    // The small addition keeps rounding error from turning an exact 20 into 19.
    const int size = static_cast<int>(std::floor(static_cast<float>(fontSize) * room + 1e-3f));
    fit.size = std::clamp(size, smallest, largest);
    return fit.size;
}

const std::string& Text::RenderedText() const {
    Refresh();
    return rendered;
}

const std::vector<TextRun>& Text::Runs() const {
    Refresh();
    return runs;
}

Color Text::RunColor(const TextRun& run) const {
    return RunColorOver(run, DrawColor());
}

Color Text::RunColorOver(const TextRun& run, Color base) {
    if (!run.hasColor) return base;
    // The run's own colour replaces the base colour, tint included, but the base alpha still
    // applies so that the run fades with the rest.
    return run.color.WithAlpha(run.color.a * base.a);
}

float Text::RunSize(const TextRun& run) const {
    return run.size > 0 ? run.size : static_cast<float>(fontSize);
}

void Text::Draw(ScreenDrawList& list, float scale, Color tint) const {
    const Color base = color * tint;
    if (base.a <= 0) return;
    // The outline takes on the text's alpha, so both fade together.
    const Color rim = outlineColor.WithAlpha(outlineColor.a * base.a);
    if (outlineWidth > 0 && rim.a > 0) {
        // Eight copies round the glyphs: the diagonals keep the corners of thick strokes closed.
        const float d = outlineWidth * scale, e = d * 0.7071f;
        const float offsets[8][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (const auto& offset : offsets)
            AddCopy(list, scale, base, offset[0], offset[1], &rim);
    }
    AddCopy(list, scale, base, 0, 0, nullptr);
}

// When only is given it colours every run, so coloured runs get the same outline as plain ones.
void Text::AddCopy(ScreenDrawList& list, float scale, Color base, float dx, float dy,
                   const Color* only) const {
    const platform::Rect r = WorldRect();
    ScreenText& drawn = list.AddText();
    drawn.x = r.x * scale + dx;
    drawn.y = r.y * scale + dy;
    drawn.width = r.width * scale;
    drawn.height = r.height * scale;
    const int size = ResolvedFontSize();
    // Runs with their own size shrink in step: with fontSize 40 fitted to 20, a run of 60 is drawn
    // at 30.
    const float fitted = fontSize > 0 ? static_cast<float>(size) / static_cast<float>(fontSize) : 1;
    drawn.lineSize = static_cast<float>(size) * scale * lineSpacing;
    // Best fit measured the lines unwrapped, so they must be drawn that way.
    drawn.wrap = !resizeTextForBestFit;
    const int a = static_cast<int>(alignment); // rows of left, centre, right from the top
    // Value 5 gives column 2 and row 1: right, in the middle row.
    drawn.horizontal = static_cast<ScreenText::Align>(a % 3);
    drawn.vertical = static_cast<ScreenText::Align>(a / 3);
    for (const TextRun& run : Runs())
        list.AddRun({run.text, RunSize(run) * fitted * scale, only ? *only : RunColorOver(run, base),
                     run.bold, run.italic});
}

} // namespace platform
