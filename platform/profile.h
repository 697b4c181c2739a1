// Initialisation files ("private profiles") with the original platform's rules: "[Section]" lines
// and "key=value" lines; section and key names compare without case; names and values are
// trimmed; LF, CRLF and CR files read alike; writes use CRLF and replace the file atomically.
// Each call opens and closes the file, so no handle is held between calls. `file` is a path used
// as given. A file that cannot be read counts as empty. Any thread; calls on the same file from
// several threads are not ordered against each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vivix {

// The value of `key` in section `app`, quotes around it stripped; `def` (trailing blanks
// removed) when missing. Copies at most size-1 characters plus a zero into `buffer` and returns
// the number copied (size 0 copies nothing and returns 0).
uint32_t getProfileString(std::string_view app, std::string_view key, std::string_view def,
                          char* buffer, uint32_t size, const std::string& file);
// The same without a size limit.
std::string getProfileString(std::string_view app, std::string_view key, std::string_view def,
                             const std::string& file);
// The value's leading decimal number with an optional sign ("+1" -> 1, "42A9" -> 42, "B42" -> 0);
// `def` when the key is missing or its value empty.
int32_t getProfileInt(std::string_view app, std::string_view key, int32_t def,
                      const std::string& file);
// Decodes `size` bytes written by writeProfileStruct; false (data untouched) when the key is
// missing or the text has the wrong length, a non-hex digit or a wrong checksum.
bool getProfileStruct(std::string_view app, std::string_view key, void* data, uint32_t size,
                      const std::string& file);

// One version of a file, read and parsed once, for a caller that reads many keys and wants them
// all from the same version of the file (a display load reads hundreds of keys while another
// process may replace the file). The lookups below follow exactly the rules of the file calls
// above; a file that cannot be read gives an empty snapshot.
struct ProfileSnapshot {
    struct Entry {
        std::string key;    // trimmed
        std::string value;  // trimmed, quotes not yet stripped
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;  // in file order
    };
    std::vector<Section> sections;  // in file order
};
ProfileSnapshot readProfileSnapshot(const std::string& file);
std::string getProfileString(const ProfileSnapshot& snapshot, std::string_view app,
                             std::string_view key, std::string_view def);
int32_t getProfileInt(const ProfileSnapshot& snapshot, std::string_view app, std::string_view key,
                      int32_t def);
bool getProfileStruct(const ProfileSnapshot& snapshot, std::string_view app, std::string_view key,
                      void* data, uint32_t size);

// Section names in file order.
std::vector<std::string> getProfileSectionNames(const std::string& file);
// The "key=value" lines of section `app` (trimmed, in file order); empty when missing.
std::vector<std::string> getProfileSection(std::string_view app, const std::string& file);

// Sets `key` in section `app` to `value` (an empty value writes "key="); a missing section is
// appended as "[App]\r\nkey=value\r\n". A null value deletes the key, a null key deletes the
// whole section. False when the file cannot be written (the old file then stays as it was).
bool writeProfileString(std::string_view app, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& file);
// Replaces the whole section `app` by `lines` ("key=value" each; a line without '=' is kept as
// written). The section is appended when missing.
bool writeProfileSection(std::string_view app, const std::vector<std::string>& lines,
                         const std::string& file);
// Writes `size` bytes as upper-case hex digit pairs followed by a checksum byte (the sum of the
// bytes modulo 256): "abacus" plus its zero encodes as "616261637573006F". Null data deletes the
// key.
bool writeProfileStruct(std::string_view app, std::string_view key, const void* data, uint32_t size,
                        const std::string& file);

}  // namespace vivix
