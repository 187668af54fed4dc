// The text face of a process (font.cpp): its files, what they measure and its sizes, for
// the drawing functions of linvhost/surface.h and for the tests.
#pragma once

#include "face_files.h"
#include "linvhost/surface.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linvhost::draw {

// What decides a face's metrics besides its files: FreeType's version, the FreeType
// properties of the environment, the load flags glyphs are hinted with and the version of
// the metrics rule, one line each.
std::vector<std::string> FaceMeasureKey();

class SizedFace;

// The text face at the sizes asked for. A size's metrics come from the measures
// remembered with the face files when they are for this key and hold that size, else from
// the face, and are then added to the measures. The FreeType face itself is opened only
// to measure a size nothing remembers, or to measure or draw a text.
class TextFace {
  public:
    explicit TextFace(FoundFace found);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    const FaceFiles& Files() const { return files_; }
    FontMetrics Metrics(int32_t cellHeight, bool bold);
    int32_t TextWidth(int32_t cellHeight, bool bold, std::string_view text);
    void Draw(const Canvas& c, int32_t cellHeight, bool bold, int32_t x, int32_t y,
              std::string_view text, COLORREF colour);
    // The regular face's Windows ascent and descent as fractions of its em: {0, 0} without
    // a face.
    std::pair<double, double> AscentDescentPerEm();

    // The measures remembered for this key and those measured since.
    const FaceMeasures& Measures() const { return measures_; }
    // True when something was measured that the remembered measures did not hold.
    bool Learned() const { return learned_; }
    // How many FreeType faces were opened, to measure or to draw (a probe for the tests).
    int FacesOpened() const { return opened_; }

  private:
    SizedFace& Sized(int32_t cellHeight, bool bold);

    FaceFiles files_;
    FaceMeasures measures_;
    bool learned_ = false;
    int opened_ = 0;
    std::map<std::pair<int32_t, bool>, std::unique_ptr<SizedFace>> sizes_;
};

} // namespace linvhost::draw
