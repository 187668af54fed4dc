// PNG writing with libpng's simplified interface: the picture is encoded in memory, then
// written to a temporary file beside the target and renamed over it.
#include "linvhost/picture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace linvhost::paint {

std::string WritePng(const draw::Surface& s, const std::string& path) {
    if (s.cx <= 0 || s.cy <= 0)
        return "cannot write " + path + ": the picture is empty";
    std::vector<uint8_t> rgb(size_t(s.cx) * size_t(s.cy) * 3);
    for (size_t i = 0; i < s.pixels.size(); ++i) {
        COLORREF c = s.pixels[i];
        rgb[i * 3] = uint8_t(c & 0xFF);
        rgb[i * 3 + 1] = uint8_t((c >> 8) & 0xFF);
        rgb[i * 3 + 2] = uint8_t((c >> 16) & 0xFF);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(s.cx);
    image.height = uint32_t(s.cy);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return "cannot encode " + path + ": " + image.message;
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
        return "cannot encode " + path + ": " + image.message;

    std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return "cannot write " + path + ": " + std::strerror(errno);
    bool ok = std::fwrite(bytes.data(), 1, size, f) == size;
    int err = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        return "cannot write " + path + ": " + std::strerror(err);
    }
    return "";
}

} // namespace linvhost::paint
