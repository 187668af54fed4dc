// Reading typed numbers and addresses.
#include "netaddress.h"

#include <algorithm>

uint32_t LeadingDecimal(const char* text, const char** end) {
    uint64_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<uint64_t>(value * 10u + uint64_t(*p - '0'), 0xFFFFFFFFu);
    if (end)
        *end = p;
    return uint32_t(value);
}

std::optional<uint32_t> ParseIpAddress(std::string_view text) {
    uint32_t ip = 0;
    size_t pos = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        const size_t start = pos;
        uint32_t value = 0;
        // At most three digits per octet: in 1000.0.0.1 the fourth digit is left where a dot is
        // needed, so parsing fails.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            value = value * 10 + uint32_t(text[pos++] - '0');
        if (pos == start || !IsValidOctet(value))
            return std::nullopt;
        ip = ip << 8 | value;
    }
    if (pos != text.size())
        return std::nullopt;
    return ip;
}
