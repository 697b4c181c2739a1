/*
 * Works out one scale factor by trying sources in a fixed order and taking the first that gives a
 * positive number. The parsing helpers return 0 for anything unusable, and that 0 is what moves
 * desktopScaleFrom on to the next source. desktopScale feeds it the real environment and connects
 * to the X server only when the environment variables cannot decide.
 */
#include "platform/window/desktop_scale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vivix {

namespace {

constexpr float kBaseDpi = 96.0f;
constexpr float kLargestScale = 4.0f;

// A positive finite number filling all of `text` (blanks around it allowed), or 0.
float positiveNumber(const char* text) {
    if (text == nullptr)
        return 0.0f;
    // strtof sets errno only on failure, so a value left over from an earlier call would make a
    // good number look out of range.
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    if (errno != 0 || end == text || end == nullptr || *end != 0 || !std::isfinite(v) || v <= 0)
        return 0.0f;
    return v;
}

// The value of the "Xft.dpi" resource in the text of the resource manager property: lines of
// "name:<blanks>value".
float xftDpi(const char* resources) {
    if (resources == nullptr)
        return 0.0f;
    const char* line = resources;
    while (*line != 0) {
        const char* end = std::strchr(line, '\n');
        const std::string text(line, end != nullptr ? size_t(end - line) : std::strlen(line));
        if (text.rfind("Xft.dpi:", 0) == 0) {
            // 8 is the length of "Xft.dpi:", so the search starts just behind the colon.
            const size_t at = text.find_first_not_of(" \t", 8);
            return at == std::string::npos ? 0.0f : positiveNumber(text.c_str() + at);
        }
        if (end == nullptr)
            break;
        line = end + 1;
    }
    return 0.0f;
}

}  // namespace

float desktopScaleFrom(const char* gdkScale, const char* qtScaleFactor, const char* xResources) {
    // Rounding down turns 0.5 into 0, which counts as unset, and 2.7 into 2.
    float scale = std::floor(positiveNumber(gdkScale));
    if (scale <= 0)
        scale = positiveNumber(qtScaleFactor);
    if (scale <= 0)
        scale = xftDpi(xResources) / kBaseDpi;
    if (scale <= 0)
        return 1.0f;
    // 144 dpi gives 1.5; 72 dpi gives 0.75 and is raised to 1.
    return std::clamp(scale, 1.0f, kLargestScale);
}

float desktopScale() {
    const char* gdk = std::getenv("GDK_SCALE");
    const char* qt = std::getenv("QT_SCALE_FACTOR");
    // Matches the choice in desktopScaleFrom: a GDK value below 1 would be floored to 0 there, so
    // it does not count as an answer here either.
    if (positiveNumber(gdk) >= 1 || positiveNumber(qt) > 0)
        return desktopScaleFrom(gdk, qt, nullptr);
    Display* display = std::getenv("DISPLAY") != nullptr ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return 1.0f;
    // The resource string belongs to the connection, so it is parsed before the display is closed.
    const float scale = desktopScaleFrom(nullptr, nullptr, XResourceManagerString(display));
    XCloseDisplay(display);
    return scale;
}

}  // namespace vivix
