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
// What the files measure (each size's metrics, and the ascent and descent per em that
// turn an em into a cell height) is remembered in the same record, keyed by FreeType's
// version, its properties from the environment, the load flags and the version of the rule
// above (kMetricsRule), and valid only while the record holds (the face files unchanged).
// A size it holds needs no FreeType face at all: loading the advances of its 276 glyphs
// costs more than the rest of a dialog's drawing setup. The face is opened only when a
// text is measured or drawn. What a process measures anew is added to the record when it
// exits, in one write, and only when something was new.
//
// Without any font (no fontconfig match, or a file FreeType cannot read) the metrics are
// estimated from the cell height and texts draw nothing, so a machine without fonts still
// runs every dialog and only its pictures lack text.
#include "font.h"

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
#include <unistd.h>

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

// The version of the metrics rule below (SizedFace's Measure and EmOf): a change to the
// rule makes the remembered metrics of every face stale, so it must come with a new
// version.
constexpr int kMetricsRule = 1;

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// The face's Windows ascent and descent (its ascender and descender without an OS/2
// table), and its em, in font units.
EmParts EmOf(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return {os2 ? os2->usWinAscent : face->ascender, os2 ? os2->usWinDescent : -face->descender,
            face->units_per_EM};
}

// The face of `file`, counted in `opened`; nullptr when there is none.
FT_Face OpenFace(const std::string& file, int& opened) {
    FT_Face face = nullptr;
    if (!Library() || file.empty())
        return nullptr;
    ++opened;
    return FT_New_Face(Library(), file.c_str(), 0, &face) == 0 ? face : nullptr;
}

} // namespace

// One face at one cell height. Its metrics are given (remembered) or measured; the face is
// opened when it measures them or a text, or draws one.
class SizedFace {
  public:
    SizedFace(std::string file, int32_t cellHeight, const FontMetrics* known, int& opened)
        : file_(std::move(file)), cellHeight_(std::max(1, cellHeight)), opened_(opened) {
        if (known) {
            m_ = *known;
        } else if (Face()) {
            Measure();
            measured_ = true;
        } else {
            Estimate();
        }
    }
    ~SizedFace() {
        if (face_)
            FT_Done_Face(face_);
    }
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    const FontMetrics& Metrics() const { return m_; }
    int32_t CellHeight() const { return cellHeight_; }
    // True when the metrics were measured on the face (not given, not estimated).
    bool Measured() const { return measured_; }

    // Characters are bytes read as Latin-1. The advance is loaded without rendering the
    // glyph: the same hinting gives the same advance as the drawn glyph's.
    int32_t Advance(uint8_t c) {
        int32_t& slot = advances_[c];
        if (slot >= 0)
            return slot;
        if (!Face())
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
        if (!Face() || FT_Load_Char(face_, c, FT_LOAD_RENDER | kHinting) != 0)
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
    // The face scaled to the cell height, opened the first time it is needed; nullptr when
    // there is none.
    FT_Face Face() {
        if (tried_)
            return face_;
        tried_ = true;
        face_ = OpenFace(file_, opened_);
        if (face_) {
            em_ = EmOf(face_);
            emPixels_ = double(cellHeight_) * em_.unitsPerEm / (em_.ascent + em_.descent);
            FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(emPixels_ * 64)), 72, 72);
        }
        return face_;
    }

    // The metrics rule: the cell is the Windows ascent plus descent, scaled; the internal
    // leading is the cell less the em; the average and widest widths come from advances.
    void Measure() {
        const double asc = em_.ascent, desc = em_.descent;
        m_.height = cellHeight_;
        m_.ascent = int32_t(std::lround(cellHeight_ * asc / (asc + desc)));
        m_.descent = cellHeight_ - m_.ascent;
        m_.internalLeading = std::max(0, cellHeight_ - int32_t(std::lround(emPixels_)));
        int32_t sum = 0;
        for (char c = 'a'; c <= 'z'; ++c)
            sum += Advance(uint8_t(c)) + Advance(uint8_t(c - 'a' + 'A'));
        m_.aveCharWidth = std::max(1, (sum + 26) / 52);
        int32_t widest = 0;
        for (int c = 32; c < 256; ++c)
            widest = std::max(widest, Advance(uint8_t(c)));
        m_.maxCharWidth = widest;
    }

    // Without a face, metrics estimated from the cell height.
    void Estimate() {
        m_.height = cellHeight_;
        m_.descent = cellHeight_ / 4;
        m_.ascent = cellHeight_ - m_.descent;
        m_.internalLeading = cellHeight_ > 2 ? 2 : 0;
        m_.aveCharWidth = std::max(1, cellHeight_ * 6 / 13);
        m_.maxCharWidth = m_.aveCharWidth * 2;
    }

    static std::array<int32_t, 256> MakeUnknownAdvances() {
        std::array<int32_t, 256> a;
        a.fill(-1);
        return a;
    }

    std::string file_;
    int32_t cellHeight_;
    int& opened_;
    FT_Face face_ = nullptr;
    bool tried_ = false, measured_ = false;
    EmParts em_;
    double emPixels_ = 0; // the em at this cell height, in pixels
    FontMetrics m_;
    std::array<int32_t, 256> advances_ = MakeUnknownAdvances();
    std::array<std::optional<Glyph>, 256> glyphs_;
};

std::vector<std::string> FaceMeasureKey() {
    std::string version = "none";
    if (Library()) {
        FT_Int major = 0, minor = 0, patch = 0;
        FT_Library_Version(Library(), &major, &minor, &patch);
        version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }
    const char* properties = std::getenv("FREETYPE_PROPERTIES");
    return {"freetype " + version,
            properties ? std::string("env FREETYPE_PROPERTIES=") + properties
                       : std::string("unset FREETYPE_PROPERTIES"),
            "load " + std::to_string(kHinting), "rule " + std::to_string(kMetricsRule)};
}

TextFace::TextFace(FoundFace found) : files_(std::move(found.files)) {
    measures_.key = FaceMeasureKey();
    if (found.measures.key == measures_.key)
        measures_ = std::move(found.measures);
}

TextFace::~TextFace() = default;

SizedFace& TextFace::Sized(int32_t cellHeight, bool bold) {
    auto& slot = sizes_[{cellHeight, bold}];
    if (slot)
        return *slot;
    const FaceSize at{bold, std::max(1, cellHeight)};
    auto known = measures_.sizes.find(at);
    slot = std::make_unique<SizedFace>(bold ? files_.bold : files_.regular, cellHeight,
                                       known == measures_.sizes.end() ? nullptr : &known->second,
                                       opened_);
    if (slot->Measured()) {
        measures_.sizes[at] = slot->Metrics();
        learned_ = true;
    }
    return *slot;
}

FontMetrics TextFace::Metrics(int32_t cellHeight, bool bold) {
    return Sized(cellHeight, bold).Metrics();
}

int32_t TextFace::TextWidth(int32_t cellHeight, bool bold, std::string_view text) {
    SizedFace& f = Sized(cellHeight, bold);
    int32_t w = 0;
    for (char c : text)
        w += f.Advance(uint8_t(c));
    return w;
}

void TextFace::Draw(const Canvas& c, int32_t cellHeight, bool bold, int32_t x, int32_t y,
                    std::string_view text, COLORREF colour) {
    SizedFace& f = Sized(cellHeight, bold);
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

std::pair<double, double> TextFace::AscentDescentPerEm() {
    if (!measures_.em) {
        FT_Face face = OpenFace(files_.regular, opened_);
        if (!face)
            return {0, 0};
        measures_.em = EmOf(face);
        learned_ = true;
        FT_Done_Face(face);
    }
    double asc = measures_.em->ascent, desc = measures_.em->descent;
    return {asc / measures_.em->unitsPerEm, desc / measures_.em->unitsPerEm};
}

namespace {

pid_t gFaceOwner = 0; // the process that found the process's face

// The measures learned by this process added to the face cache (at its exit, in one
// write; a child that exits without exec writes nothing).
void RememberLearnedMeasures();

TextFace& ProcessFace() {
    static TextFace face(FindFace());
    static const bool atExit = [] {
        gFaceOwner = ::getpid();
        return std::atexit(RememberLearnedMeasures) == 0;
    }();
    (void)atExit;
    return face;
}

void RememberLearnedMeasures() {
    TextFace& face = ProcessFace();
    if (face.Learned() && ::getpid() == gFaceOwner)
        RememberFaceMeasures(face.Files(), face.Measures());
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
    return ProcessFace().Files().family;
}

int32_t CellHeightForEm(int32_t em) {
    auto [asc, desc] = ProcessFace().AscentDescentPerEm();
    if (asc <= 0)
        return em + 2; // no font: the usual two pixels of leading
    return int32_t(std::lround(em * asc) + std::lround(em * desc));
}

FontMetrics MetricsOf(int32_t cellHeight, bool bold) {
    return ProcessFace().Metrics(cellHeight, bold);
}

int32_t TextWidth(int32_t cellHeight, bool bold, std::string_view text) {
    return ProcessFace().TextWidth(cellHeight, bold, text);
}

void DrawText(const Canvas& c, int32_t cellHeight, bool bold, int32_t x, int32_t y,
              std::string_view text, COLORREF colour) {
    ProcessFace().Draw(c, cellHeight, bold, x, y, text, colour);
}

} // namespace linvhost::draw
