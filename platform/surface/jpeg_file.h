// Writing true-colour pictures as JPEG files (benchmarks and tests make their picture inputs
// with it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vivix {

// Writes width x height pixels (blue, green, red bytes; row y starts at bgr + y * pitch, top row
// first) as a baseline JPEG of the given quality (1..100), atomically. False on any failure
// (nothing is left behind). Any thread.
bool writeJpegFile(const std::string& path, const uint8_t* bgr, int32_t width, int32_t height,
                   ptrdiff_t pitch, int quality);

}  // namespace vivix
