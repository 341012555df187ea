/*
 * Streams an RGBA image through stb_image_write into a file and deletes that file if encoding or
 * flushing fails.
 */
#include "platform/render/PngFile.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform {

bool PngFile::Write(const std::string& path, const uint8_t* rgba, int width, int height, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    // PNG rows go top first.
    const int stride = width * 4;
    // Starting at the last row with a negative stride flips the picture without copying it.
    const uint8_t* lastRow = rgba + static_cast<ptrdiff_t>(height - 1) * stride;
    auto write = [](void* context, void* data, int size) {
        std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(context));
    };
    int ok = stbi_write_png_to_func(write, file, width, height, 4, lastRow, -stride);
    bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    // Saved now because fclose and remove may overwrite errno before the reason is reported.
    int savedErrno = errno;
    std::fclose(file);
    if (ok && flushed) return true;
    std::remove(path.c_str());
    why = !ok ? "the PNG encoder failed" : std::strerror(savedErrno);
    return false;
}

} // namespace platform
