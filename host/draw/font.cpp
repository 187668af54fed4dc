// Text with a real font: the first of the preferred sans-serif faces that fontconfig has
// (FaceFamilies; the repository's bootstrap installs them), rendered by FreeType without
// anti-aliasing, as the platform's bitmap dialog fonts were. Faces are sized by cell
// height, the platform's text height; the metrics follow the platform's rules: the cell is
// the face's Windows ascent plus descent, scaled; the internal leading is the cell less the
// em; the average and widest character widths come from the glyphs' advances, loaded
// without rendering them (a glyph is rendered only when a text is drawn).
//
// The face's files are found once a process (face_files.cpp): from the face cache,
// "$XDG_CACHE_HOME/linvane/face-files" (else "~/.cache/linvane/face-files"), while
// everything fontconfig's answer depended on is unchanged, else by asking fontconfig, whose
// answer is then written there. A cache that cannot be read or written is ignored.
//
// Without any font (no fontconfig match, or a file FreeType cannot read) the metrics are
// estimated from the cell height and texts draw nothing, so a machine without fonts still
// runs every dialog and only its pictures lack text.
#include "face_files.h"
#include "linvhost/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <strings.h>

namespace linvhost::draw {
namespace {

// A glyph's picture, made only when a text is drawn (metrics and widths need only
// advances).
struct Glyph {
    int32_t left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> ink; // 1 where the glyph covers a pixel, row by row
};

// Glyphs are hinted for one-bit pixels: advances and pictures both come from this target.
constexpr FT_Int32 kHinting = FT_LOAD_TARGET_MONO;

// The face's files, looked up once a process (face_files.h: usually from the cache).
const FaceFiles& Files() {
    static const FaceFiles files = FindFaceFiles();
    return files;
}

std::string FindFontFile(bool bold) {
    return bold ? Files().bold : Files().regular;
}

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// One face at one cell height.
class SizedFace {
  public:
    SizedFace(int32_t cellHeight, bool bold) {
        cellHeight = std::max(1, cellHeight);
        std::string file = FindFontFile(bold);
        if (Library() && !file.empty() && FT_New_Face(Library(), file.c_str(), 0, &face_) == 0) {
            auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
            double asc = os2 ? os2->usWinAscent : face_->ascender;
            double desc = os2 ? os2->usWinDescent : -face_->descender;
            double em = double(cellHeight) * face_->units_per_EM / (asc + desc);
            FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
            m_.height = cellHeight;
            m_.ascent = int32_t(std::lround(cellHeight * asc / (asc + desc)));
            m_.descent = cellHeight - m_.ascent;
            m_.internalLeading = std::max(0, cellHeight - int32_t(std::lround(em)));
            int32_t sum = 0;
            for (char c = 'a'; c <= 'z'; ++c)
                sum += Advance(uint8_t(c)) + Advance(uint8_t(c - 'a' + 'A'));
            m_.aveCharWidth = std::max(1, (sum + 26) / 52);
            int32_t widest = 0;
            for (int c = 32; c < 256; ++c)
                widest = std::max(widest, Advance(uint8_t(c)));
            m_.maxCharWidth = widest;
        } else {
            face_ = nullptr;
            m_.height = cellHeight;
            m_.descent = cellHeight / 4;
            m_.ascent = cellHeight - m_.descent;
            m_.internalLeading = cellHeight > 2 ? 2 : 0;
            m_.aveCharWidth = std::max(1, cellHeight * 6 / 13);
            m_.maxCharWidth = m_.aveCharWidth * 2;
        }
    }
    ~SizedFace() {
        if (face_)
            FT_Done_Face(face_);
    }
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    const FontMetrics& Metrics() const { return m_; }

    // Characters are bytes read as Latin-1. The advance is loaded without rendering the
    // glyph: the same hinting gives the same advance as the drawn glyph's.
    int32_t Advance(uint8_t c) {
        int32_t& slot = advances_[c];
        if (slot >= 0)
            return slot;
        if (!face_)
            return slot = m_.aveCharWidth;
        if (FT_Load_Char(face_, c, kHinting) != 0)
            return slot = 0;
        return slot = int32_t((face_->glyph->advance.x + 32) >> 6);
    }

    const Glyph& GlyphOf(uint8_t c) {
        auto& slot = glyphs_[c];
        if (slot)
            return *slot;
        slot.emplace();
        Glyph& g = *slot;
        if (!face_ || FT_Load_Char(face_, c, FT_LOAD_RENDER | kHinting) != 0)
            return g;
        FT_GlyphSlot s = face_->glyph;
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = int32_t(s->bitmap.width);
        g.rows = int32_t(s->bitmap.rows);
        g.ink.resize(size_t(g.width) * size_t(g.rows));
        for (int32_t y = 0; y < g.rows; ++y) {
            const uint8_t* row = s->bitmap.buffer + y * s->bitmap.pitch;
            for (int32_t x = 0; x < g.width; ++x) {
                bool on = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                              ? (row[x / 8] >> (7 - x % 8)) & 1
                              : row[x] >= 128;
                g.ink[size_t(y) * size_t(g.width) + size_t(x)] = on;
            }
        }
        return g;
    }

  private:
    FT_Face face_ = nullptr;
    FontMetrics m_;
    std::array<int32_t, 256> advances_ = MakeUnknownAdvances();
    std::array<std::optional<Glyph>, 256> glyphs_;

    static std::array<int32_t, 256> MakeUnknownAdvances() {
        std::array<int32_t, 256> a;
        a.fill(-1);
        return a;
    }
};

SizedFace& Face(int32_t cellHeight, bool bold) {
    static std::map<std::pair<int32_t, bool>, std::unique_ptr<SizedFace>> faces;
    auto& slot = faces[{cellHeight, bold}];
    if (!slot)
        slot = std::make_unique<SizedFace>(cellHeight, bold);
    return *slot;
}

// The face's Windows ascent and descent as fractions of its em: {0, 0} without a face.
std::pair<double, double> AscentDescentPerEm() {
    static std::pair<double, double> parts = [] {
        std::pair<double, double> p{0, 0};
        std::string file = FindFontFile(false);
        FT_Face face = nullptr;
        if (Library() && !file.empty() && FT_New_Face(Library(), file.c_str(), 0, &face) == 0) {
            auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            double asc = os2 ? os2->usWinAscent : face->ascender;
            double desc = os2 ? os2->usWinDescent : -face->descender;
            p = {asc / face->units_per_EM, desc / face->units_per_EM};
            FT_Done_Face(face);
        }
        return p;
    }();
    return parts;
}

} // namespace

std::vector<std::string> FaceFamilies() {
    // Measured with scripts/fontfit.sh over every dialog at 32 ports: DejaVu Sans cuts 23
    // texts, Liberation Sans 50, Arimo 54, Nimbus Sans 59. Its wider letters widen the
    // dialog units too, so the controls grow more than the texts do.
    std::vector<std::string> families{"DejaVu Sans", "Liberation Sans"};
    if (const char* chosen = std::getenv("LINVANE_FONT"); chosen && *chosen)
        families.insert(families.begin(), chosen);
    return families;
}

std::string FaceFamily() {
    return Files().family;
}

int32_t CellHeightForEm(int32_t em) {
    auto [asc, desc] = AscentDescentPerEm();
    if (asc <= 0)
        return em + 2; // no font: the usual two pixels of leading
    return int32_t(std::lround(em * asc) + std::lround(em * desc));
}

FontMetrics MetricsOf(int32_t cellHeight, bool bold) {
    return Face(cellHeight, bold).Metrics();
}

int32_t TextWidth(int32_t cellHeight, bool bold, std::string_view text) {
    SizedFace& f = Face(cellHeight, bold);
    int32_t w = 0;
    for (char c : text)
        w += f.Advance(uint8_t(c));
    return w;
}

void DrawText(const Canvas& c, int32_t cellHeight, bool bold, int32_t x, int32_t y,
              std::string_view text, COLORREF colour) {
    SizedFace& f = Face(cellHeight, bold);
    int32_t baseline = y + f.Metrics().ascent;
    for (char ch : text) {
        const Glyph& g = f.GlyphOf(uint8_t(ch));
        for (int32_t gy = 0; gy < g.rows; ++gy)
            for (int32_t gx = 0; gx < g.width; ++gx)
                if (g.ink[size_t(gy) * size_t(g.width) + size_t(gx)])
                    SetPixel(c, x + g.left + gx, baseline - g.top + gy, colour);
        x += f.Advance(uint8_t(ch));
    }
}

} // namespace linvhost::draw
