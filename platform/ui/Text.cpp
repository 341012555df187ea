#include "platform/ui/Text.h"

#include "platform/render/ScreenDrawList.h"
#include "platform/ui/RectTransform.h"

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
    return run.color.WithAlpha(run.color.a * base.a);
}

float Text::RunSize(const TextRun& run) const {
    return run.size > 0 ? run.size : static_cast<float>(fontSize);
}

void Text::Draw(ScreenDrawList& list, float scale, float groupAlpha) const {
    const Color base = color.WithAlpha(color.a * groupAlpha);
    if (base.a <= 0) return;
    const platform::Rect r = WorldRect();
    ScreenText& drawn = list.AddText();
    drawn.x = r.x * scale;
    drawn.y = r.y * scale;
    drawn.width = r.width * scale;
    drawn.height = r.height * scale;
    drawn.lineSize = static_cast<float>(fontSize) * scale * lineSpacing;
    const int a = static_cast<int>(alignment); // rows of left, centre, right from the top
    drawn.horizontal = static_cast<ScreenText::Align>(a % 3);
    drawn.vertical = static_cast<ScreenText::Align>(a / 3);
    for (const TextRun& run : Runs())
        list.AddRun({run.text, RunSize(run) * scale, RunColorOver(run, base), run.bold, run.italic});
}

} // namespace platform
