#include "platform/ui/Text.h"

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
    Color base = DrawColor();
    if (!run.hasColor) return base;
    return run.color.WithAlpha(run.color.a * base.a);
}

float Text::RunSize(const TextRun& run) const {
    return run.size > 0 ? run.size : static_cast<float>(fontSize);
}

} // namespace platform
