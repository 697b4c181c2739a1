// The program's version, computed from its build date: year, and 100 * month + day.
#pragma once

#include <cstdint>
#include <string>

namespace vivix {

struct ProgramVersion {
    uint16_t major = 0;  // the year
    uint16_t minor = 0;  // 100 * month + day
    bool operator==(const ProgramVersion&) const = default;
};

// The version for a build date written as the compiler writes it: "Mmm dd yyyy" (English
// three-letter month, day padded with a space). The month is read from its first letter as the
// original did (D 12, N 11, O 10, S 9, A: "AUG" 8 else 4, M: "MAY" 5 else 3, F 2, J: "JAN" 1,
// "JUN" 6 else 7). {0, 0} for text too short to hold a date.
ProgramVersion programVersionFromBuildDate(const char* buildDate);

// The build date text ("Sep  5 2000") for an ISO date "2000-09-05"; "" when it is not one.
std::string buildDateFromIsoDate(const char* isoDate);

// This release's version, from the release date the build fixes (VIVIX_RELEASE_DATE).
ProgramVersion releaseProgramVersion();

// "v%04d.%04d": v2000.0905.
std::string formatProgramVersion(ProgramVersion v);

}  // namespace vivix
