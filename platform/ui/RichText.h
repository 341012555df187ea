#pragma once
// RichText: the small markup texts understand, parsed into runs of one style each.
//   <b>..</b>  <i>..</i>  <color=#RRGGBB>..</color> (also #RGB, #RRGGBBAA, names such as red)
//   <size=N>..</size>
// Tag names are case-insensitive and values may be quoted. A tag that does not parse, or a closing tag
// with nothing of its kind open, is shown as plain text; an opening tag never closed lasts to the end.
#include "platform/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool hasColor = false; // otherwise the text's own colour
    Color color;
    float size = 0; // 0: the text's own font size

    bool SameStyle(const TextRun& other) const {
        return bold == other.bold && italic == other.italic && hasColor == other.hasColor &&
               (!hasColor || color == other.color) && size == other.size;
    }
};

class RichText {
public:
    // Replaces `out` with the runs of `source`; without markup the whole text is one plain run.
    static void Parse(std::string_view source, bool markup, bool upperCase, std::vector<TextRun>& out);
    // Upper-cases ASCII and the accented Latin-1 letters of UTF-8 text in place.
    static void ToUpper(std::string& text);
};

} // namespace platform
