#pragma once
// ScreenDrawList: what is drawn over the scene, in draw order (later on top), in screen pixels from the
// lower-left corner, with every inherited fade already in the colours. The UI defines that order and
// fills the list each frame through ScreenDrawSource; RenderSystem only lays out its texts and batches
// it. Text runs point at their owners' strings, so a list is read in the frame build that filled it.
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class Texture;

struct ScreenImage {
    enum class Fill : uint8_t { Horizontal, Vertical, Radial360 };
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the rect in pixels
    Color color;
    std::shared_ptr<Texture> texture; // none: a flat colour
    Vector2 uvMin{0, 0}, uvMax{1, 1};
    Fill fill = Fill::Horizontal;
    float fillAmount = 1;  // 0..1 of the rect shown, along the fill
    bool clockwise = true; // radial fills sweep from the top
    // Turned about `pivot` (pixels): the rect's x axis points along `axis` (a unit vector; (1, 0) is
    // upright).
    Vector2 axis{1, 0};
    Vector2 pivot{0, 0};
};

struct ScreenTextRun {
    std::string_view text; // UTF-8
    float pixelSize = 0;   // the glyphs' size
    Color color;
    bool bold = false;
    bool italic = false;
};

struct ScreenText {
    enum class Align : uint8_t { Start, Middle, End }; // left/upper, centre/middle, right/lower
    float x = 0, y = 0, width = 0, height = 0;         // the box in pixels; lines wrap at its width
    float lineSize = 0; // pixels per line before the face's own line gap (font size times spacing)
    Align horizontal = Align::Start, vertical = Align::Start;
    bool wrap = true; // false keeps each line whole, past the box's sides when it must
    uint32_t firstRun = 0, runCount = 0;
};

struct ScreenDrawList {
    enum class Kind : uint8_t { Image, Text };
    struct Item {
        Kind kind;
        uint32_t index; // into images or texts
    };
    std::vector<Item> items; // draw order
    std::vector<ScreenImage> images;
    std::vector<ScreenText> texts;
    std::vector<ScreenTextRun> runs;

    ScreenImage& AddImage() {
        items.push_back({Kind::Image, static_cast<uint32_t>(images.size())});
        return images.emplace_back();
    }
    // Its runs follow with AddRun.
    ScreenText& AddText() {
        items.push_back({Kind::Text, static_cast<uint32_t>(texts.size())});
        ScreenText& text = texts.emplace_back();
        text.firstRun = static_cast<uint32_t>(runs.size());
        return text;
    }
    void AddRun(const ScreenTextRun& run) { // to the latest text
        if (texts.empty()) return;
        runs.push_back(run);
        ++texts.back().runCount;
    }
    void Clear() { // keeps the capacity
        items.clear();
        images.clear();
        texts.clear();
        runs.clear();
    }
};

// What fills the list: the engine's UI system.
class ScreenDrawSource {
public:
    virtual ~ScreenDrawSource() = default;
    // Replaces the list's content with what is on screen now, for the running device's screen size.
    virtual void BuildScreenDrawList(ScreenDrawList& out) = 0;
};

} // namespace platform
