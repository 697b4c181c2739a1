// Case-blind comparison of ASCII text, as the platform compared file names, registry keys and
// profile names: only 'A'..'Z' and 'a'..'z' fold, whatever the locale; every other byte compares
// as it is. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace vivix {

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string asciiLowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = asciiLower(c);
    }
    return out;
}

// Negative, 0 or positive, as the folded texts compare byte by byte (unsigned).
constexpr int compareAsciiNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool sameAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareAsciiNoCase(a, b) == 0;
}

constexpr bool startsWithAsciiNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sameAsciiNoCase(s.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithAsciiNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && sameAsciiNoCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace vivix
