// PNG writing with libpng: the picture is encoded in memory, then
// written to a temporary file beside the target and renamed over it.
#include "linvhost/picture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace linvhost::paint {

namespace {

void Append(png_structp png, png_bytep data, size_t size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}
void Flush(png_structp) {}

// Encodes 8-bit RGB rows. Pictures of dialogs are large flat areas: rows go unfiltered,
// which compresses them as well as the adaptive filters and several times faster.
bool Encode(const draw::Surface& s, std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> row(size_t(s.cx) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_IHDR(png, info, uint32_t(s.cx), uint32_t(s.cy), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int32_t y = 0; y < s.cy; ++y) {
        for (int32_t x = 0; x < s.cx; ++x) {
            COLORREF c = s.pixels[size_t(y) * size_t(s.cx) + size_t(x)];
            row[size_t(x) * 3] = uint8_t(c & 0xFF);
            row[size_t(x) * 3 + 1] = uint8_t((c >> 8) & 0xFF);
            row[size_t(x) * 3 + 2] = uint8_t((c >> 16) & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string WritePng(const draw::Surface& s, const std::string& path) {
    if (s.cx <= 0 || s.cy <= 0)
        return "cannot write " + path + ": the picture is empty";
    std::vector<uint8_t> bytes;
    if (!Encode(s, bytes))
        return "cannot encode " + path;
    size_t size = bytes.size();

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
