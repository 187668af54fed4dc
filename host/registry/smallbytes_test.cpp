#include "linvhost/smallbytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using linvhost::reg::SmallBytes;

std::vector<uint8_t> Counting(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

void ExpectHolds(const SmallBytes& b, const std::vector<uint8_t>& expected) {
    ASSERT_EQ(b.size(), expected.size());
    EXPECT_EQ(b.empty(), expected.empty());
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(b[i], expected[i]) << "byte " << i;
    EXPECT_EQ(b.OnHeap(), expected.size() > SmallBytes::kInline);
}

// Each row sets a buffer to `first`, then to `second`, and checks it and its copies and
// moves: across the inline limit in both directions, at the limit, and empty.
struct Case {
    const char* name;
    size_t first;
    size_t second;
};
const Case kCases[] = {
    {"empty", 0, 0},
    {"inline stays inline", 4, 30},
    {"exactly the inline room", SmallBytes::kInline, SmallBytes::kInline},
    {"one past the inline room", SmallBytes::kInline, SmallBytes::kInline + 1},
    {"inline grows to the heap", 3, 300},
    {"heap shrinks, keeping its block", 300, 2},
    {"heap grows", 50, 500},
    {"heap to empty", 100, 0},
};

TEST(SmallBytesTest, HoldsWhatWasSetThroughCopiesAndMoves) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto first = Counting(c.first);
        const auto second = Counting(c.second, 7);
        SmallBytes b(first);
        ExpectHolds(b, first);
        b.Assign(second);
        ASSERT_EQ(b.size(), second.size());
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), second);
        // A heap block is kept when the new bytes fit in it.
        EXPECT_EQ(b.OnHeap(), std::max(c.first, c.second) > SmallBytes::kInline);

        SmallBytes copy(b);
        ExpectHolds(copy, second);
        EXPECT_EQ(copy, b);
        if (!second.empty()) {
            EXPECT_NE(copy.data(), b.data()); // its own bytes
        }

        SmallBytes assigned{1, 2, 3};
        assigned = copy;
        ExpectHolds(assigned, second);

        SmallBytes moved(std::move(copy));
        ExpectHolds(moved, second);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
        EXPECT_FALSE(copy.OnHeap());

        SmallBytes target(Counting(200));
        target = std::move(moved);
        ExpectHolds(target, second);
        EXPECT_TRUE(moved.empty()); // NOLINT(bugprone-use-after-move)

        target = target; // self-assignment keeps the bytes
        ExpectHolds(target, second);
    }
}

// Assign with trailing NULs, as text gets its terminator, also from the buffer's own bytes.
TEST(SmallBytesTest, AssignAppendsNulsAlsoFromItsOwnBytes) {
    struct Row {
        size_t start, take, zeros;
    };
    const Row rows[] = {
        {0, 0, 1},
        {10, 10, 1},
        {SmallBytes::kInline, SmallBytes::kInline, 1},         // its own bytes grow onto the heap
        {SmallBytes::kInline - 1, SmallBytes::kInline - 1, 1}, // just fits inline
        {100, 100, 3},
        {100, 20, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.start << " bytes, " << r.take << " kept, " << r.zeros << " NULs");
        auto expected = Counting(r.take);
        expected.resize(r.take + r.zeros, 0);
        SmallBytes fresh;
        fresh.Assign(Counting(r.take), r.zeros);
        ExpectHolds(fresh, expected);
        SmallBytes self(Counting(r.start));
        self.Assign(self.span().first(r.take), r.zeros);
        ASSERT_EQ(self.size(), expected.size());
        EXPECT_EQ(std::vector<uint8_t>(self.begin(), self.end()), expected);
    }
}

TEST(SmallBytesTest, ComparesByContent) {
    struct Row {
        std::vector<uint8_t> a, b;
        bool equal;
    };
    const Row rows[] = {
        {{}, {}, true},
        {{1, 2}, {1, 2}, true},
        {{1, 2}, {1, 3}, false},
        {{1, 2}, {1, 2, 0}, false},
        {Counting(60), Counting(60), true},
        {Counting(60), Counting(61), false},
        {Counting(60), Counting(60, 2), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.a) + " vs " + testing::PrintToString(r.b));
        EXPECT_EQ(SmallBytes(r.a) == SmallBytes(r.b), r.equal);
        EXPECT_EQ(SmallBytes(r.a) == r.b, r.equal); // against a vector as callers compare
    }
}

TEST(SmallBytesTest, WritesThroughIndexAndRefusesOutOfRangeAt) {
    for (size_t n : {size_t{5}, size_t{64}}) {
        SmallBytes b(Counting(n));
        b[n - 1] = 0xEE;
        EXPECT_EQ(b.at(n - 1), 0xEE);
        EXPECT_EQ(b.at(0), 1);
        EXPECT_THROW(b.at(n), std::out_of_range);
    }
}

} // namespace
