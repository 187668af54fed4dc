// Fuzz target: the resource blob reader. Whatever the bytes, DecodeBlob returns a set or
// refuses with a reason; a decoded set encodes again.
#include "blob.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto set = linvhost::res::DecodeBlob(data, size, &error);
    if (!set) {
        if (error.empty())
            std::abort(); // refused without a reason
        return 0;
    }
    (void)linvhost::res::EncodeBlob(*set);
    return 0;
}
