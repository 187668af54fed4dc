// mkbitmaps: draws the bitmaps of both libraries and writes them as .bmp files into
// the source tree, so that they can be made again at any time and give the same bytes.
//
//   mkbitmaps ROOT           writes the files under the source tree at ROOT
//   mkbitmaps --check ROOT   exit status 1 when a file under ROOT differs from the drawing
//
// The files: linvprop/res/hierlist.bmp, the picture strip of the port lists (18 x 30,
// 4 bits per pixel: an adapter cell over a port cell, background index 15 in the first
// pixel); linvprop/res/adapter105.bmp and adapter91.bmp, the adapter pictures of the
// Device Configuration page and the port pages; linvinst/res/newadapter.bmp, the
// picture of the address prompt (91 x 75, 8 bits per pixel).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The sixteen standard colours, in their usual order: black, the dark colours, silver,
// grey, the bright colours, white.
constexpr std::array<Rgb, 16> kVga = {{{0, 0, 0},
                                       {128, 0, 0},
                                       {0, 128, 0},
                                       {128, 128, 0},
                                       {0, 0, 128},
                                       {128, 0, 128},
                                       {0, 128, 128},
                                       {192, 192, 192},
                                       {128, 128, 128},
                                       {255, 0, 0},
                                       {0, 255, 0},
                                       {255, 255, 0},
                                       {0, 0, 255},
                                       {255, 0, 255},
                                       {0, 255, 255},
                                       {255, 255, 255}}};

enum Vga : uint8_t {
    Black = 0,
    Navy = 4,
    Silver = 7,
    Grey = 8,
    Lime = 10,
    Yellow = 11,
    White = 15,
};

// 256 colours: the sixteen standard ones, a 6 x 6 x 6 colour cube, 24 greys.
std::vector<Rgb> Palette256() {
    std::vector<Rgb> p(kVga.begin(), kVga.end());
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                             static_cast<uint8_t>(b * 51)});
    for (int i = 0; i < 24; ++i) {
        auto v = static_cast<uint8_t>(8 + i * 10);
        p.push_back({v, v, v});
    }
    return p;
}

// Index of a colour of the cube; r, g and b from 0 to 5.
uint8_t Cube(int r, int g, int b) {
    return static_cast<uint8_t>(16 + r * 36 + g * 6 + b);
}

class Canvas {
  public:
    Canvas(int w, int h, uint8_t background)
        : w_(w), h_(h), px_(static_cast<size_t>(w * h), background) {}
    int W() const { return w_; }
    int H() const { return h_; }
    uint8_t At(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }

    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            px_[static_cast<size_t>(y * w_ + x)] = c;
    }
    void Fill(int x, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, c);
    }
    void Frame(int x, int y, int w, int h, uint8_t c) {
        Line(x, y, x + w - 1, y, c);
        Line(x, y + h - 1, x + w - 1, y + h - 1, c);
        Line(x, y, x, y + h - 1, c);
        Line(x + w - 1, y, x + w - 1, y + h - 1, c);
    }
    void Line(int x0, int y0, int x1, int y1, uint8_t c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        for (;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Fills a polygon (pixel centres inside it) and draws its outline.
    void Polygon(const std::vector<std::pair<int, int>>& pts, uint8_t fill, uint8_t outline) {
        for (int y = 0; y < h_; ++y) {
            double cy = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < pts.size(); ++i) {
                auto [ax, ay] = pts[i];
                auto [bx, by] = pts[(i + 1) % pts.size()];
                if ((ay <= cy && by > cy) || (by <= cy && ay > cy))
                    xs.push_back(ax + (cy - ay) * (bx - ax) / (by - ay));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x)
                    Set(x, y, fill);
        }
        for (size_t i = 0; i < pts.size(); ++i) {
            auto [ax, ay] = pts[i];
            auto [bx, by] = pts[(i + 1) % pts.size()];
            Line(ax, ay, bx, by, outline);
        }
    }
    void Disc(int cx, int cy, int r, uint8_t c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r + r)
                    Set(cx + x, cy + y, c);
    }

  private:
    int w_, h_;
    std::vector<uint8_t> px_; // top row first
};

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A .bmp file: 14-byte file header, 40-byte header, colour table, rows bottom-up.
std::vector<uint8_t> Bmp(const Canvas& c, int bpp, const std::vector<Rgb>& palette) {
    const uint32_t stride = (static_cast<uint32_t>(c.W()) * bpp + 31) / 32 * 4;
    const uint32_t bits = stride * static_cast<uint32_t>(c.H());
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put(b, offset + bits, 4);
    Put(b, 0, 4); // reserved
    Put(b, offset, 4);
    Put(b, 40, 4);
    Put(b, static_cast<uint32_t>(c.W()), 4);
    Put(b, static_cast<uint32_t>(c.H()), 4);
    Put(b, 1, 2); // planes
    Put(b, static_cast<uint32_t>(bpp), 2);
    Put(b, 0, 4); // no compression
    Put(b, bits, 4);
    Put(b, 0, 4); // pixels per metre, x and y: not given
    Put(b, 0, 4);
    Put(b, static_cast<uint32_t>(palette.size()), 4);
    Put(b, 0, 4); // every colour matters
    for (const Rgb& p : palette) {
        b.push_back(p.b);
        b.push_back(p.g);
        b.push_back(p.r);
        b.push_back(0);
    }
    for (int y = c.H() - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < c.W(); ++x) {
            if (bpp == 8)
                row[static_cast<size_t>(x)] = c.At(x, y);
            else // 4: the left pixel in the high half of each byte
                row[static_cast<size_t>(x / 2)] |=
                    static_cast<uint8_t>(x % 2 ? c.At(x, y) : c.At(x, y) << 4);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// The picture strip of the port lists: two 18 x 15 cells, the adapter above the port.
// Index 15 is the background, which the list drawing recolours to the list's own.
std::vector<uint8_t> HierList() {
    Canvas c(18, 30, White);
    // Adapter: a small box seen from above and in front, two serial ports and a lamp.
    c.Polygon({{2, 6}, {5, 3}, {16, 3}, {13, 6}}, Silver, Black);   // top
    c.Polygon({{13, 6}, {16, 3}, {16, 9}, {13, 12}}, Grey, Black);  // side
    c.Polygon({{2, 6}, {13, 6}, {13, 12}, {2, 12}}, Silver, Black); // front
    c.Fill(4, 8, 2, 2, Black);
    c.Fill(7, 8, 2, 2, Black);
    c.Set(11, 8, Lime);
    // Port: a nine-pin connector face.
    c.Polygon({{1, 19}, {15, 19}, {13, 25}, {3, 25}}, Navy, Black);
    for (int x : {4, 6, 8, 10, 12})
        c.Set(x, 21, Yellow);
    for (int x : {5, 7, 9, 11})
        c.Set(x, 23, Yellow);
    return Bmp(c, 4, std::vector<Rgb>(kVga.begin(), kVga.end()));
}

// An adapter box on a silver ground, its network cable leaving to the top right; the
// class installer's picture adds a green "new" badge.
std::vector<uint8_t> Adapter(int w, int h, bool newBadge) {
    Canvas c(w, h, Silver);
    const int depthX = 14, depthY = 11;
    const int left = 5, right = w - 6 - depthX;
    const int top = h / 2 - 4, bottom = h - 10;
    const uint8_t light = Cube(4, 4, 4), mid = Cube(3, 3, 3), dark = Cube(2, 2, 2);

    // Cable, behind the box: from the side's jack up and out of the picture.
    const int jackX = right + depthX / 2, jackY = top + 6;
    for (int t = 0; t < 3; ++t) {
        c.Line(jackX + t, jackY, jackX + t, 8, Cube(0, 0, 3));
        c.Line(jackX + t, 8 + t, w - 1, 8 + t, Cube(0, 0, 3));
    }

    c.Polygon(
        {{left, top}, {left + depthX, top - depthY}, {right + depthX, top - depthY}, {right, top}},
        light, Black);
    c.Polygon({{right, top},
               {right + depthX, top - depthY},
               {right + depthX, bottom - depthY},
               {right, bottom}},
              dark, Black);
    c.Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, mid, Black);

    // The jack on the side, with the cable's plug.
    c.Fill(jackX - 2, jackY - 1, 7, 6, Black);
    c.Fill(jackX, jackY - 3, 3, 3, Cube(0, 0, 3));

    // Name strip and lamps along the top of the front.
    c.Fill(left + 4, top + 4, right - left - 20, 4, Navy);
    c.Disc(right - 10, top + 6, 1, Lime);
    c.Disc(right - 5, top + 6, 1, Cube(5, 3, 0));

    // A row of serial ports along the bottom of the front.
    const int ports = (right - left - 6) / 13;
    for (int i = 0; i < ports; ++i) {
        int x = left + 5 + i * 13, y = bottom - 12;
        c.Polygon({{x, y}, {x + 10, y}, {x + 8, y + 6}, {x + 2, y + 6}}, Black, Black);
        for (int p = 0; p < 3; ++p)
            c.Set(x + 3 + 2 * p, y + 2, Yellow);
        for (int p = 0; p < 2; ++p)
            c.Set(x + 4 + 2 * p, y + 4, Yellow);
    }

    if (newBadge) {
        c.Disc(11, 11, 9, Cube(0, 3, 0));
        c.Disc(11, 11, 7, Cube(0, 4, 0));
        c.Fill(10, 6, 3, 11, White);
        c.Fill(6, 10, 11, 3, White);
    }
    return Bmp(c, 8, Palette256());
}

struct Output {
    const char* path;
    std::vector<uint8_t> bytes;
};

std::vector<Output> All() {
    return {{"linvprop/res/hierlist.bmp", HierList()},
            {"linvprop/res/adapter105.bmp", Adapter(105, 75, false)},
            {"linvprop/res/adapter91.bmp", Adapter(91, 75, false)},
            {"linvinst/res/newadapter.bmp", Adapter(91, 75, true)}};
}

} // namespace

int main(int argc, char** argv) {
    bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: mkbitmaps [--check] ROOT\n");
        return 2;
    }
    std::filesystem::path root = argv[argc - 1];
    int status = 0;
    for (const Output& o : All()) {
        std::filesystem::path file = root / o.path;
        if (check) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> have{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
            if (have != o.bytes) {
                std::fprintf(stderr, "%s differs from its drawing: run mkbitmaps\n", file.c_str());
                status = 1;
            }
            continue;
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(o.bytes.data()),
                  static_cast<std::streamsize>(o.bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            status = 1;
        }
    }
    return status;
}
