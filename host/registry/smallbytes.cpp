// A value's data, inline while short: see linvhost/smallbytes.h.
#include "linvhost/smallbytes.h"

#include <cstring>
#include <stdexcept>

namespace linvhost::reg {

void SmallBytes::Assign(std::span<const uint8_t> bytes, size_t zeros) {
    size_t n = bytes.size() + zeros;
    uint8_t* to = data();
    if (n > capacity_) // exactly the size asked for: data is set whole, not appended to
        to = new uint8_t[n];
    if (!bytes.empty()) // may be this buffer's own bytes
        std::memmove(to, bytes.data(), bytes.size());
    if (zeros == 1) // a text's terminator: no call for one byte
        to[bytes.size()] = 0;
    else if (zeros != 0)
        std::memset(to + bytes.size(), 0, zeros);
    if (to != data()) {
        Release();
        heap_ = to;
        capacity_ = static_cast<uint32_t>(n);
    }
    size_ = static_cast<uint32_t>(n);
}

uint8_t SmallBytes::at(size_t i) const {
    if (i >= size_)
        throw std::out_of_range("SmallBytes::at");
    return data()[i];
}

bool operator==(const SmallBytes& a, const SmallBytes& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
}

} // namespace linvhost::reg
