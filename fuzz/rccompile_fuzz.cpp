// Fuzz target: the resource compiler. The input is compiled as a resource script (bitmap
// names resolve in the fixtures' folder) and read as a .bmp file; a compiled script is
// encoded and decoded again. A malformed script is refused with CompileError; anything
// else (another exception, a crash) is a fault.
#include "blob.h"
#include "rccompile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    (void)linvrc::DibFromBmp(std::vector<uint8_t>(data, data + size), reason);
    try {
        linvrc::Output out = linvrc::Compile(text, "fuzz.rc", LINV_FUZZ_RC_DIR);
        auto blob = linvhost::res::EncodeBlob(out.set);
        if (blob && !linvhost::res::DecodeBlob(blob->data(), blob->size(), &reason))
            std::abort(); // the reader refuses what the compiler wrote
    } catch (const linvrc::CompileError&) {
    }
    return 0;
}
