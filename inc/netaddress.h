// The rules for an adapter's network address and for numbers typed into boxes: one home
// for the address boxes of both libraries and for `linvane install --ip/--tcp-port`.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr uint32_t kMaxOctet = 255;
inline constexpr uint32_t kMinTcpPort = 1;
inline constexpr uint32_t kMaxTcpPort = 65535;

// The value of the run of decimal digits at the start of `text` (0 when there is none),
// reading stops at the first other character. A run whose value does not fit 32 bits
// reads as 0xFFFFFFFF: too high for every box, never wrapped to a small number. *end,
// when given, is set to the first character after the run.
uint32_t LeadingDecimal(const char* text, const char** end = nullptr);

inline bool IsValidOctet(uint32_t value) {
    return value <= kMaxOctet;
}

inline bool IsValidTcpPort(uint32_t value) {
    return value >= kMinTcpPort && value <= kMaxTcpPort;
}

// Four decimal octets 0-255 of one to three digits, separated by dots and nothing else,
// as the address in host order; nullopt otherwise.
std::optional<uint32_t> ParseIpAddress(std::string_view text);
