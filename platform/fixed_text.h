// Text in fixed-size character fields (record members, shared-block lines): read up to the
// terminating zero or the field's end when the writer left none, written cut to size - 1
// characters with the rest zero-filled. Any thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vivix {

inline std::string fixedText(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0') {
        ++n;
    }
    return std::string(field, n);
}

inline void setFixedText(char* field, std::size_t size, std::string_view text) {
    if (size == 0) {
        return;
    }
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

}  // namespace vivix
