// Display files: the text format read and written through the private-profile layer, the safe
// file-name rule, and the section query the display sequencing uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "store/store.h"

namespace vivix {

// "Header"/"Magic" of a text display file: 0x42004201.
inline constexpr uint32_t kDisplayFileMagic = 1107313153u;
inline constexpr const char* kDisplayFileExtension = ".VVX";

// The longest safe display name a file can be written for: its file name and the temporary
// names beside it stay within the file systems' 255 bytes.
inline constexpr size_t kDisplayNameMaxBytes = 200;

// Replaces every character that is not an ASCII letter, a digit or one of
// "$%'-_@ ~`!(){.}^#&+,;=[]" by '_' (each byte of a multi-byte character counts as one). A name
// that would name a hidden file ("", ".", "..", any run of dots) becomes as many '_' (at least
// one).
std::string makeSafeDisplayName(std::string_view name);

// Scans up to `count` decimal integers separated by white space (each with an optional sign) from
// the start of text, as the platform's formatted scan did; stops at the first field that does not
// scan and returns how many did. Overlong numbers wrap modulo 2^32, as the platform's did.
int scanIntegers(std::string_view text, int32_t* out, int count);

// Writes the running display into "<folder>/<name>.VVX". `name` is made safe in place (the display
// carries the safe name from then on). The file is first written beside the old one and then
// renamed over it, so an interrupted write leaves the old or the new display whole. When the
// folder is the saved-displays folder, "Active" becomes the name. A failure says what failed and
// why (a name too long for a file name, a read-only file, the system's error); the old file then
// stays.
Result writeDisplayFile(Store& store, std::string& name, std::string folder);

// The file part of loadDisplay: reads displayFilePath(name) into the running display; converts a
// binary file through the legacy tree and rewrites it in the text format. A failure says why (no
// file, an unreadable one, a plug-in that cannot be bound, no instance in it, neither format).
Result readDisplayFile(Store& store, std::string_view name);

// The "Used" number of the section named by the kind's name in the display's file, 0 when missing.
int32_t displayUsesKind(Store& store, std::string_view name, int32_t kind);

}  // namespace vivix
