#pragma once
// Text: a string drawn in the rect with a size, an alignment and a colour, optionally upper-cased and
// with the rich-text subset of RichText.h. The renderer draws Runs(); RenderedText() is what a player
// reads. Both are recomputed only when the text or its options change.
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

#include <string>
#include <vector>

namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14; // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool upperCase = false;
    bool richText = true;
    float lineSpacing = 1;
    // Best fit: the text stays on its lines (no wrapping) and is drawn at the largest whole size, from
    // the smaller of fontSize and resizeTextMaxSize down to resizeTextMinSize, at which every line fits
    // the rect's width and the lines fit its height. Below the minimum it overflows the sides.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 300;
    // A rim drawn under the glyphs, this many canvas units wide all round (0: none), so the text reads
    // over any ground. Fades reach it as they reach the text; tagged colours do not.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};

    // The size drawn: fontSize, or the best fit for the rect as it is now.
    int ResolvedFontSize() const;
    // The widest line and the height of all lines at fontSize, in canvas units, measured with the
    // renderer's metrics. False when no font could be read.
    bool MeasureAtFontSize(float& width, float& height) const;

    const std::string& RenderedText() const; // upper-cased, tags removed
    const std::vector<TextRun>& Runs() const;

    // A run's colour and authored size (best fit scales every run alike): a tagged colour keeps the text's
    // alpha and canvas groups so fades reach it.
    Color RunColor(const TextRun& run) const;
    float RunSize(const TextRun& run) const;

protected:
    void Draw(ScreenDrawList& list, float scale, Color tint) const override;

private:
    void Refresh() const;
    // One copy of the text's box and runs, moved by (dx, dy) pixels; `only` paints every run alike.
    void AddCopy(ScreenDrawList& list, float scale, Color base, float dx, float dy, const Color* only) const;
    static Color RunColorOver(const TextRun& run, Color base); // base: the text's colour, fades applied

    mutable std::string cachedSource;
    mutable bool cachedUpper = false;
    mutable bool cachedRich = true;
    mutable bool cacheValid = false;
    mutable std::vector<TextRun> runs;
    mutable std::string rendered;
    // The best fit last worked out, and what it was worked out for.
    struct Fit {
        bool valid = false;
        float width = 0, height = 0;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float lineSpacing = 0;
        int size = 0;
    };
    mutable Fit fit;
};

} // namespace platform
