// Bitmap-file reader: any bytes decode to a well-formed picture of the size the header gives, or
// to nothing; never a crash, a read outside the input or a write outside the picture.
#include <cstddef>
#include <cstdint>

#include "image_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vivix::fuzz::checkDecoding(data, size, false);
    return 0;
}
