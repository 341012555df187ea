/*
 * Splits marked-up text into runs of one style each in a single pass from left to right. Parse
 * collects literal text, passes each candidate tag to ParseTag and, when a tag takes effect,
 * flushes the collected text in the style that held before it. Open tags are kept in opening
 * order, and StyleOf derives the current style from them. Whatever is not accepted as a tag stays
 * in the literal range and comes out as text.
 */
#include "platform/ui/RichText.h"

#include <charconv>
#include <cmath>

namespace platform {
namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct OpenTag {
    TagKind kind;
    Color color;
    float size = 0;
};

struct ParsedTag {
    TagKind kind;
    bool closing = false;
    Color color;
    float size = 0;
};

constexpr float MAX_SIZE = 1000;

// Only the first argument is lowered, so the second must already be lower case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

std::string_view Unquote(std::string_view value) {
    // The length check keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The text between '<' and '>'; false when it is not a tag this parser knows.
bool ParseTag(std::string_view body, ParsedTag& tag) {
    if (body.empty()) return false;
    if (body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    size_t equals = body.find('=');
    // Without an equals sign the position is npos, and substr then takes the whole body. Nothing
    // is trimmed, so a name with a space in it matches no tag.
    std::string_view name = body.substr(0, equals);
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Unquote(body.substr(equals + 1));
    bool hasValue = equals != std::string_view::npos;
    if (tag.closing && hasValue) return false;
    if (EqualsIgnoreCase(name, "b")) {
        tag.kind = TagKind::Bold;
        return !hasValue;
    }
    if (EqualsIgnoreCase(name, "i")) {
        tag.kind = TagKind::Italic;
        return !hasValue;
    }
    if (EqualsIgnoreCase(name, "color")) {
        tag.kind = TagKind::Color;
        if (tag.closing) return true;
        return hasValue && !value.empty() && Color::TryParseHtml(value, tag.color);
    }
    if (EqualsIgnoreCase(name, "size")) {
        tag.kind = TagKind::Size;
        if (tag.closing) return true;
        if (!hasValue || value.empty()) return false;
        float size = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The number must use up the whole value, so 12px is refused. from_chars also reads inf
        // and nan, hence the finite check.
        if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(size)) return false;
        if (size <= 0 || size > MAX_SIZE) return false;
        tag.size = size;
        return true;
    }
    return false;
}

// Later tags overwrite earlier ones, so the innermost colour and size win, while bold inside bold
// changes nothing.
TextRun StyleOf(const std::vector<OpenTag>& open) {
    TextRun style;
    for (const OpenTag& tag : open) {
        switch (tag.kind) {
        case TagKind::Bold:
            style.bold = true;
            break;
        case TagKind::Italic:
            style.italic = true;
            break;
        case TagKind::Color:
            style.hasColor = true;
            style.color = tag.color;
            break;
        case TagKind::Size:
            style.size = tag.size;
            break;
        }
    }
    return style;
}

void Flush(std::string& pending, const std::vector<OpenTag>& open, std::vector<TextRun>& out) {
    if (pending.empty()) return;
    TextRun run = StyleOf(open);
    // Text on both sides of a tag that changed nothing joins into one run, so neighbouring runs
    // always differ in style.
    if (!out.empty() && out.back().SameStyle(run)) {
        out.back().text += pending;
    } else {
        run.text = pending;
        out.push_back(std::move(run));
    }
    pending.clear();
}

} // namespace

void RichText::ToUpper(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            text[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // U+00E0..U+00FE are the lower-case partners of U+00C0..U+00DE, except the division sign.
            auto next = static_cast<unsigned char>(text[i + 1]);
            // The partner is 0x20 lower in the second byte, so C3 A9 becomes C3 89 and the text
            // keeps its length.
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) text[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
}

void RichText::Parse(std::string_view source, bool markup, bool upperCase, std::vector<TextRun>& out) {
    out.clear();
    std::vector<OpenTag> open;
    std::string pending;
    size_t literalStart = 0;
    // Upper-casing works on the literal pieces only, so tag names and values are parsed as
    // written. Pieces are cut at ASCII brackets, which never split a UTF-8 character.
    auto takeLiteral = [&](size_t end) {
        if (end <= literalStart) return;
        std::string piece(source.substr(literalStart, end - literalStart));
        if (upperCase) ToUpper(piece);
        pending += piece;
    };
    size_t i = 0;
    while (markup && i < source.size()) {
        if (source[i] != '<') {
            ++i;
            continue;
        }
        size_t close = source.find('>', i + 1);
        if (close == std::string_view::npos) break;
        // A '<' inside the would-be tag means the first one was literal.
        size_t inner = source.find('<', i + 1);
        // When no further bracket opens, inner is npos, the largest value, and the test fails as
        // it should.
        if (inner < close) {
            i = inner;
            continue;
        }
        ParsedTag tag{};
        if (!ParseTag(source.substr(i + 1, close - i - 1), tag)) {
            // literalStart stays behind, so the refused tag is picked up as text by the next
            // takeLiteral.
            ++i;
            continue;
        }
        if (tag.closing) {
            size_t match = open.size();
            // Searches from the newest tag back, so a closing tag ends the innermost one of its
            // kind even when other kinds were opened after it.
            for (size_t k = open.size(); k-- > 0;)
                if (open[k].kind == tag.kind) {
                    match = k;
                    break;
                }
            if (match == open.size()) {
                ++i;
                continue;
            }
            takeLiteral(i);
            // The flush must come before the list changes, or the text before the tag would take
            // the style after it.
            Flush(pending, open, out);
            // Only the matched tag goes: after bold, italic and a closing bold, the text goes on
            // in italic.
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(match));
        } else {
            takeLiteral(i);
            Flush(pending, open, out);
            open.push_back({tag.kind, tag.color, tag.size});
        }
        i = close + 1;
        literalStart = i;
    }
    takeLiteral(source.size());
    Flush(pending, open, out);
}

} // namespace platform
