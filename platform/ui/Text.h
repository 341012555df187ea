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

    const std::string& RenderedText() const; // upper-cased, tags removed
    const std::vector<TextRun>& Runs() const;

    // A run's colour and size: a tagged colour keeps the text's alpha and canvas groups so fades reach it.
    Color RunColor(const TextRun& run) const;
    float RunSize(const TextRun& run) const;

protected:
    void Draw(ScreenDrawList& list, float scale, float groupAlpha) const override;

private:
    void Refresh() const;
    static Color RunColorOver(const TextRun& run, Color base); // base: the text's colour, fades applied

    mutable std::string cachedSource;
    mutable bool cachedUpper = false;
    mutable bool cachedRich = true;
    mutable bool cacheValid = false;
    mutable std::vector<TextRun> runs;
    mutable std::string rendered;
};

} // namespace platform
