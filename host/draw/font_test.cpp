/*
 * Tests the process's text face and TextFace objects built over a private fontconfig. The first
 * two tests go through the process-wide calls (CreateFont, GetTextMetrics, TextWidth, DrawText) on
 * the machine's own face. The TextFaceTest cases build TextFace from FindFace over a warm face
 * cache. They compare metrics, widths and pixels taken from remembered measures with those
 * measured afresh on the face. They also check that a change to any line of the measure key, or to
 * a face file, makes remembered measures refused. FacesOpened and Learned are the probes that tell
 * whether the face was opened or something new was measured.
 */
#include "font.h"

#include "face_lookup_test.h"
#include "linvhost/draw.h"
#include "linvhost/drawops.h"
#include "linvhost/surface.h"

#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace linvhost::draw;
using namespace linvhost::draw::facetest;

class FontTest : public testutil::LeakCheckedTest {};

TEST_F(FontTest, MetricsComeFromTheFontAndAddUp) {
    HDC dc = GetDC(nullptr);
    struct Row {
        int32_t requested;
        const char* what;
    };
    // Positive requests are cell heights and negative ones are ems, so each kind of request is
    // checked against a different metric below.
    for (Row r : {Row{13, "cell height 13"}, Row{16, "cell height 16"}, Row{-11, "em 11"},
                  Row{-14, "em 14"}}) {
        SCOPED_TRACE(r.what);
        HFONT font = CreateFont(r.requested, "MS Sans Serif");
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm;
        ASSERT_EQ(GetTextMetrics(dc, &tm), 1);
        if (r.requested > 0)
            EXPECT_EQ(tm.tmHeight, r.requested); // a positive height is the cell's
        else
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -r.requested); // a negative one the em's
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmDescent, 0);
        // The average of a sans-serif face is a bit over half its cell height.
        EXPECT_GE(tm.tmAveCharWidth * 10, tm.tmHeight * 4);
        EXPECT_LE(tm.tmAveCharWidth * 10, tm.tmHeight * 7);
        EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(FontHeight(font), tm.tmHeight);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // The 8-point dialog font: the em of 11 pixels in a 13-pixel cell.
    EXPECT_EQ(CellHeightForEm(11), 13);
    ReleaseDC(nullptr, dc);
}

TEST_F(FontTest, TextIsDrawnInsideItsCellAndAdvancesByItsWidth) {
    const int32_t cell = 13;
    // The last text holds bytes above 127, which are read as Latin-1, so glyphs outside ASCII are
    // drawn too.
    for (const char* text : {"Wg|", "Zelkor Hub (COM5)", "\xC5ngstr\xF6m"}) {
        SCOPED_TRACE(text);
        int32_t w = TextWidth(cell, false, text);
        EXPECT_GT(w, 0);
        // A ten-pixel margin on every side lets ink that falls outside the text's box (w wide,
        // cell high, at 10,10) be seen and reported.
        Surface s(w + 20, cell + 20, RGB(255, 255, 255));
        DrawText(Canvas{&s}, cell, false, 10, 10, text, 0);
        int ink = 0;
        for (int32_t y = 0; y < s.cy; ++y)
            for (int32_t x = 0; x < s.cx; ++x)
                if (s.At(x, y) == 0) {
                    ++ink;
                    EXPECT_TRUE(x >= 10 && x < 10 + w && y >= 10 && y < 10 + cell) << x << "," << y;
                }
        EXPECT_GT(ink, 3);
    }
    EXPECT_LT(TextWidth(cell, false, "iii"), TextWidth(cell, false, "WWW"));
    EXPECT_GT(TextWidth(cell, true, "Device"), TextWidth(cell, false, "Device"));
}

// The text face with a private fontconfig and a private face cache.
class TextFaceTest : public FaceLookupTest {
  protected:
    // Rewrites the cached record as `change` makes it.
    void EditRecord(const std::function<void(FaceRecord&)>& change) {
        // The record lives under the private XDG_CACHE_HOME that FaceLookupTest set.
        const fs::path file = dir_ / "xdg-cache/linvane/face-files";
        std::optional<FaceRecord> record = ParseFaceRecord(Read(file));
        ASSERT_TRUE(record);
        change(*record);
        Write(file, FaceRecordText(*record).value());
    }
    // Returns a reference so that callers edit the line by assigning to it; when no line matches,
    // it reports a failure and returns the first line, so the edit still has a target.
    static std::string& KeyLine(FaceRecord& r, std::string_view starting) {
        for (std::string& line : r.measures.key)
            if (line.starts_with(starting))
                return line;
        ADD_FAILURE() << "no measure line " << starting;
        return r.measures.key.front();
    }
};

// Both weights appear at the same heights (13, 16), so a size's key must include its weight.
const FaceSize kSizes[] = {{false, 8}, {false, 13}, {true, 13}, {false, 16},
                           {true, 16}, {true, 24},  {false, 40}};

std::string Name(FaceSize at) {
    return std::string(at.bold ? "bold " : "regular ") + std::to_string(at.cellHeight);
}

bool SamePixels(const Surface& a, const Surface& b) {
    if (a.cx != b.cx || a.cy != b.cy)
        return false;
    for (int32_t y = 0; y < a.cy; ++y)
        for (int32_t x = 0; x < a.cx; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

TEST_F(TextFaceTest, MetricsFromAWarmCacheAreThoseMeasuredOnTheFace) {
    // Without a warm lookup the record would not hold, and neither FindFace nor
    // RememberFaceMeasures would find it.
    WarmLookup();
    ASSERT_TRUE(CachedFaceRecordNow());
    std::map<FaceSize, FontMetrics> measured;
    std::pair<double, double> perEm;
    {
        // The record holds no measures yet, so each size is measured on an opened face and Learned
        // turns true.
        TextFace cold(FindFace());
        for (FaceSize at : kSizes)
            measured[at] = cold.Metrics(at.cellHeight, at.bold);
        perEm = cold.AscentDescentPerEm();
        EXPECT_GT(perEm.first, 0);
        EXPECT_GT(cold.FacesOpened(), 0);
        EXPECT_TRUE(cold.Learned());
        RememberFaceMeasures(cold.Files(), cold.Measures());
    }
    TextFace warm(FindFace());
    // Empty measures carry no key, so the constructor keeps its own key with no sizes and measures
    // every size on the face.
    TextFace fresh(FoundFace{warm.Files(), {}}); // measures everything on the face
    for (FaceSize at : kSizes) {
        SCOPED_TRACE(Name(at));
        EXPECT_EQ(warm.Metrics(at.cellHeight, at.bold), measured[at]);
        EXPECT_EQ(fresh.Metrics(at.cellHeight, at.bold), measured[at]);
    }
    EXPECT_EQ(warm.AscentDescentPerEm(), perEm);
    // Every size and the em came from the record, so no face was opened.
    EXPECT_EQ(warm.FacesOpened(), 0);
    EXPECT_FALSE(warm.Learned());

    // The face is opened to measure or draw a text, and measures and draws as one measured
    // afresh.
    for (FaceSize at : kSizes) {
        SCOPED_TRACE(Name(at));
        for (const char* text : {"Device", "Zelkor Hub (COM5)", "\xC5ngstr\xF6m"})
            EXPECT_EQ(warm.TextWidth(at.cellHeight, at.bold, text),
                      fresh.TextWidth(at.cellHeight, at.bold, text));
        Surface a(200, 60, RGB(255, 255, 255)), b(200, 60, RGB(255, 255, 255));
        warm.Draw(Canvas{&a}, at.cellHeight, at.bold, 3, 2, "Wg|Zelkor", 0);
        fresh.Draw(Canvas{&b}, at.cellHeight, at.bold, 3, 2, "Wg|Zelkor", 0);
        EXPECT_TRUE(SamePixels(a, b));
    }
    // Each of the seven SizedFaces opens its own face once, the first time a width or glyph needs
    // it.
    EXPECT_EQ(warm.FacesOpened(), int(std::size(kSizes)));
}

TEST_F(TextFaceTest, CachedMetricsAreRefusedWhenTheirKeyOrTheFaceChanges) {
    // Measures planted in the cache under the right key, unlike any face's: a face that
    // takes them did not measure.
    const FontMetrics planted{13, 7, 6, 1, 20, 30};
    const FaceSize at{false, 13};
    FaceMeasures measures{
        .key = FaceMeasureKey(), .em = EmParts{1, 1, 2}, .sizes = {{at, planted}}};
    FontMetrics truth;
    std::pair<double, double> truthPerEm;
    {
        // The truth is measured with no remembered measures, so the cache cannot influence it.
        TextFace measuring(FoundFace{FindFaceFiles(), {}});
        truth = measuring.Metrics(at.cellHeight, at.bold);
        truthPerEm = measuring.AscentDescentPerEm();
        ASSERT_NE(truth, planted);
    }
    struct Row {
        const char* what;
        std::function<void()> change; // nullptr: nothing changed
    };
    const Row rows[] = {
        {"nothing changed", nullptr},
        {"another FreeType",
         [this] { EditRecord([](FaceRecord& r) { KeyLine(r, "freetype ") = "freetype 2.0.0"; }); }},
        {"other load flags",
         [this] { EditRecord([](FaceRecord& r) { KeyLine(r, "load ") = "load 0"; }); }},
        {"another version of the metrics rule",
         [this] { EditRecord([](FaceRecord& r) { KeyLine(r, "rule ") = "rule 0"; }); }},
        {"FreeType properties set in the environment",
         [] { ::setenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=35", 1); }},
        {"the regular face file rewritten in its place",
         [this] {
             // Appending a byte rewrites the file in its place, so the record found under the old
             // file no longer holds.
             std::ofstream(dir_ / "fonts/regular.ttf", std::ios::binary | std::ios::app) << '\0';
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Restoring FREETYPE_PROPERTIES at the end of each row undoes that row's setenv before the
        // next row begins.
        ScopedEnv properties("FREETYPE_PROPERTIES");
        WarmLookup();
        // The measures are planted again for each row; keys that differ replace the measures a
        // previous row's edit left behind.
        RememberFaceMeasures(FindFaceFiles(), measures);
        {
            TextFace t(FindFace());
            ASSERT_EQ(t.Metrics(at.cellHeight, at.bold), planted);
        }
        if (row.change)
            row.change();
        TextFace t(FindFace());
        if (!row.change) {
            EXPECT_EQ(t.Metrics(at.cellHeight, at.bold), planted);
            EXPECT_EQ(t.AscentDescentPerEm(), std::pair(0.5, 0.5));
            EXPECT_EQ(t.FacesOpened(), 0);
        } else {
            EXPECT_EQ(t.Metrics(at.cellHeight, at.bold), truth);
            EXPECT_EQ(t.AscentDescentPerEm(), truthPerEm);
            // Two faces are opened: one by the regular 13 SizedFace to measure it, and one by
            // AscentDescentPerEm, which opens the regular face on its own because no em was taken
            // from the record.
            EXPECT_EQ(t.FacesOpened(), 2);
            EXPECT_TRUE(t.Learned());
        }
    }
}

} // namespace
