#pragma once
// PngFile: writes RGBA8 pixels as a PNG file. A file that cannot be written completely is removed, so
// a cut-off picture never stays behind.
#include <cstdint>
#include <string>

namespace platform {

class PngFile {
public:
    // Rows bottom first, as captures read them back. False with the reason in `why`.
    static bool Write(const std::string& path, const uint8_t* rgba, int width, int height, std::string& why);
};

} // namespace platform
