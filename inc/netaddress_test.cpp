// Typed numbers and addresses: the rules the address boxes and the tool share.
#include "netaddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// consumed is the offset of *end, which is 0 when the text does not start with a digit.
TEST(NetAddress, LeadingDecimalStopsAtTheFirstOtherCharacterAndNeverWraps) {
    // The 28-digit case reads as 70000 because leading zeros keep the value small, so the clamp
    // never triggers.
    const struct {
        const char* text;
        uint32_t value;
        size_t consumed;
    } cases[] = {
        {"", 0, 0},
        {"x12", 0, 0},
        {"300", 300, 3},
        {"80abc", 80, 2},
        {"4294967295", 0xFFFFFFFFu, 10},
        {"4294976896", 0xFFFFFFFFu, 10}, // 2^32 + 9600 does not become 9600
        {"99999999999999999999999", 0xFFFFFFFFu, 23},
        {"0000000000000000000000070000", 70000, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(LeadingDecimal(c.text, &end), c.value);
        EXPECT_EQ(size_t(end - c.text), c.consumed);
    }
}

TEST(NetAddress, OctetsAndTcpPortsHaveTheirRanges) {
    // 0 is an octet but not a port; 256 to 65535 are ports but not octets.
    const struct {
        uint32_t value;
        bool octet, port;
    } cases[] = {
        {0, true, false},
        {1, true, true},
        {255, true, true},
        {256, false, true},
        {65535, false, true},
        {65536, false, false},
        {0xFFFFFFFFu, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsValidOctet(c.value), c.octet);
        EXPECT_EQ(IsValidTcpPort(c.value), c.port);
    }
}

TEST(NetAddress, ParseIpAddressTakesFourOctetsAndNothingElse) {
    // A trailing dot, a trailing letter and a four-digit octet all fail, just as out-of-range
    // octets or too few octets do.
    const struct {
        const char* text;
        std::optional<uint32_t> ip;
    } cases[] = {
        {"10.0.0.9", 0x0A000009u},   {"255.255.255.255", 0xFFFFFFFFu}, {"0.0.0.0", 0u},
        {"256.0.0.1", std::nullopt}, {"10.0.0.300", std::nullopt},     {"10.0.0", std::nullopt},
        {"10.0.0.1.", std::nullopt}, {"10.0.0.1x", std::nullopt},      {"1000.0.0.1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals also compares the address, so a wrong value fails as well as a wrong
        // nullopt.
        EXPECT_EQ(ParseIpAddress(c.text), c.ip);
    }
}

} // namespace
