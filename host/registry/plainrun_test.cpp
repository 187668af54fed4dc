#include "plainrun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

namespace {

namespace regfile = linvhost::regfile;

// Every byte value at every place of runs of every length up to 40: the sixteen- and
// eight-byte steps, the last eight bytes read again, and the short runs read byte by byte. The run
// ends exactly at the first byte that is not plain, and the copy, given room for just the text,
// holds exactly the run.
TEST(PlainRunTest, EndsAtTheFirstByteThatIsNotPlain) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool plain = b >= 0x20 && b <= 0x7E && c != '\\' && c != '"';
        EXPECT_EQ(regfile::IsPlain(c), plain) << b;
        for (size_t size = 1; size <= 40; ++size) {
            for (size_t at = 0; at < size; ++at) {
                SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(at) + " of " +
                             std::to_string(size));
                std::string text(size, 'a');
                text[at] = c;
                const char* end = text.data() + text.size();
                size_t expected = plain ? text.size() : at;
                EXPECT_EQ(regfile::PlainRunEnd(text.data(), end) - text.data(),
                          static_cast<std::ptrdiff_t>(expected));
                std::string copy(text.size(), '\0');
                char* p = copy.data();
                const char* s = text.data();
                regfile::CopyPlainRun(p, s, end);
                EXPECT_EQ(s - text.data(), static_cast<std::ptrdiff_t>(expected));
                EXPECT_EQ(std::string(copy.data(), p), text.substr(0, expected));
            }
        }
    }
}

// Runs shorter than eight bytes, and the empty run.
TEST(PlainRunTest, ShortRuns) {
    const struct {
        std::string text;
        size_t run;
    } rows[] = {{"", 0}, {"\"", 0}, {"ab\\", 2}, {"abcdefg", 7}, {"COM5\"", 4}, {"\x7f", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const char* end = row.text.data() + row.text.size();
        EXPECT_EQ(regfile::PlainRunEnd(row.text.data(), end) - row.text.data(),
                  static_cast<std::ptrdiff_t>(row.run));
    }
}

} // namespace

namespace {

// The reader's stop bytes, in the word and (with SSE2) the sixteen-byte forms: every byte
// value at every place among plain bytes, for the two pairs the reader uses. The lowest
// marked byte is exactly the first stop byte; 0x7F and 8-bit bytes are not stops.
TEST(PlainRunTest, ControlOrMarksTheFirstStopByte) {
    const std::pair<char, char> pairs[] = {{'\\', '"'}, {'\\', ']'}};
    for (auto [a, b] : pairs) {
        for (int v = 0; v < 256; ++v) {
            const char c = static_cast<char>(v);
            const bool stop = v < 0x20 || c == a || c == b;
            for (size_t at = 0; at < 16; ++at) {
                SCOPED_TRACE(std::string("pair ") + a + b + ", byte " + std::to_string(v) + " at " +
                             std::to_string(at));
                std::string text(16, 'x');
                text[at] = c;
                const size_t expected = stop ? at : 16;
                if (at < 8) {
                    uint64_t m = regfile::ControlOrMask(regfile::Load8(text.data()), a, b);
                    EXPECT_EQ(m ? static_cast<size_t>(std::countr_zero(m)) / 8 : 16, expected);
                }
#if defined(__SSE2__)
                unsigned bits = regfile::ControlOrBits(regfile::Load16(text.data()), a, b);
                EXPECT_EQ(bits ? static_cast<size_t>(std::countr_zero(bits)) : 16, expected);
                EXPECT_EQ(std::popcount(bits), stop ? 1 : 0); // exact for every byte
#endif
            }
        }
    }
}

} // namespace
