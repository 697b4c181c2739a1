/*
 * Derives a year and month-day version number from a date. A release date in ISO form is first
 * rewritten as build date text, which is then parsed by fixed character positions, so both date
 * functions must agree on that layout. Unusable input ends as the zero version.
 */
#include "framework/program_version.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vivix {

namespace {

// The month of an English month name, read the way the original read its build date.
int monthFromName(const char* m) {
    const char first = char(std::toupper(static_cast<unsigned char>(m[0])));
    const auto is = [m](const char* name) { return std::strncmp(m, name, 3) == 0; };
    switch (first) {
        case 'D':
            return 12;
        case 'N':
            return 11;
        case 'O':
            return 10;
        case 'S':
            return 9;
        case 'A':
            return is("Aug") || is("AUG") ? 8 : 4;
        case 'M':
            return is("May") || is("MAY") ? 5 : 3;
        case 'F':
            return 2;
        case 'J':
            if (is("Jan") || is("JAN")) {
                return 1;
            }
            return is("Jun") || is("JUN") ? 6 : 7;
        default:
            return 0;
    }
}

}  // namespace

ProgramVersion programVersionFromBuildDate(const char* buildDate) {
    // Eleven characters reach the end of a four-digit year at offset 7.
    if (buildDate == nullptr || std::strlen(buildDate) < 11) {
        return {};
    }
    const int month = monthFromName(buildDate);
    // atoi skips the padding space: "Sep  5 2000" gives day 5 and year 2000, so minor becomes 100
    // * 9 + 5 = 905.
    const int day = std::atoi(buildDate + 4);
    const int year = std::atoi(buildDate + 7);
    ProgramVersion v;
    v.major = static_cast<uint16_t>(year);
    v.minor = static_cast<uint16_t>(100 * month + day);
    return v;
}

std::string buildDateFromIsoDate(const char* isoDate) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0;
    int month = 0;
    int day = 0;
    char tail = 0;
    // The extra %c catches trailing text: it would raise the count to 4 and reject the date.
    if (isoDate == nullptr ||
        std::sscanf(isoDate, "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 || month < 1 ||
        month > 12 || day < 1 || day > 31 || year < 0) {
        return {};
    }
    char text[16];
    // The two-wide day keeps the year at offset 7.
    std::snprintf(text, sizeof text, "%s %2d %04d", kMonths[month - 1], day, year);
    return text;
}

ProgramVersion releaseProgramVersion() {
#ifdef VIVIX_RELEASE_DATE
    // The temporary string lives until the full expression ends, so the pointer stays valid during
    // parsing.
    return programVersionFromBuildDate(buildDateFromIsoDate(VIVIX_RELEASE_DATE).c_str());
#else
    return {};
#endif
}

std::string formatProgramVersion(ProgramVersion v) {
    char text[16];
    std::snprintf(text, sizeof text, "v%04d.%04d", int(v.major), int(v.minor));
    return text;
}

}  // namespace vivix
