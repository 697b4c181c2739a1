// Initialisation files: parsed into sections of lines, changed in memory, written back whole.
// Lines the program does not touch (comments, blank lines, unknown keys) are kept as written.
#include "platform/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/files.h"

namespace vivix {
namespace {

// Formatting uses only `raw`; key and value are parsed copies for lookups. Changing a line
// therefore means building a new one with parseLine, since an edit to `value` alone would never
// reach the file.
struct IniLine {
    std::string raw;       // the line as it stands in the file, without its line end
    bool isEntry = false;  // a key line (not blank, not a comment)
    std::string key;       // trimmed
    std::string value;     // trimmed
};

// As with IniLine, `raw` is what gets written and `name` is what gets compared, so a header keeps
// its spacing and any text after the bracket through a rewrite.
struct IniSection {
    bool hasHeader = false;  // false only for the lines before the first section
    std::string raw;         // the header line
    std::string name;        // trimmed, without brackets
    std::vector<IniLine> lines;
};

// parseIni creates sections[0] before it reads anything, so `sections.back()` is valid from the
// first line on, even for an empty file.
struct IniFile {
    std::vector<IniSection> sections;  // sections[0] holds the lines before the first header
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns a view into the caller's characters, so the result must be copied before that string is
// moved or destroyed.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". A line without '=' is still
// an entry, with the whole line as key and an empty value. Only a leading ';' makes a comment: in
// "a=b ;c" the value is "b ;c".
IniLine parseLine(std::string raw) {
    IniLine line;
    std::string_view t = trim(raw);
    if (!t.empty() && t.front() != ';') {
        line.isEntry = true;
        size_t eq = t.find('=');
        line.key = std::string(trim(t.substr(0, eq)));
        line.value =
            eq == std::string_view::npos ? std::string() : std::string(trim(t.substr(eq + 1)));
    }
    // Moved last, because `t` looks into `raw` until here; key and value are already copies.
    line.raw = std::move(raw);
    return line;
}

// Sections are kept in file order and repeated names are not merged, so formatIni can give every
// line back in its place.
IniFile parseIni(const std::string& text) {
    IniFile ini;
    ini.sections.emplace_back();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            // A last line without a line end is still taken; `pos` then lands past the end and
            // stops the loop.
            end = text.size();
        }
        std::string raw = text.substr(pos, end - pos);
        // CRLF, LF and CR each end one line.
        pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            IniSection sec;
            sec.hasHeader = true;
            size_t close = t.find(']');
            // For "[App]" the bracket is at 4, so 3 characters from index 1 give "App". Without a
            // closing bracket the rest of the line is the name.
            sec.name = std::string(
                trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)));
            sec.raw = std::move(raw);
            ini.sections.push_back(std::move(sec));
        } else {
            ini.sections.back().lines.push_back(parseLine(std::move(raw)));
        }
    }
    return ini;
}

// Every line gets CRLF, whatever ended it before, so the first write to an LF file converts all of
// it, and a last line that had no line end gains one.
std::string formatIni(const IniFile& ini) {
    std::string out;
    for (const IniSection& sec : ini.sections) {
        if (sec.hasHeader) {
            out += sec.raw;
            out += "\r\n";
        }
        for (const IniLine& line : sec.lines) {
            out += line.raw;
            out += "\r\n";
        }
    }
    return out;
}

// The whole file: empty when it does not exist, nothing when it exists but cannot be read.
std::optional<std::string> readWhole(const std::string& file) {
    std::string text;
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return text;
        }
        return std::nullopt;
    }
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
    }
    // fread returns 0 both at the end of the file and on an error, so the stream has to be asked
    // before it is closed. Otherwise a partly read file would pass for the whole one and a write
    // would cut off the rest.
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        return std::nullopt;
    }
    return text;
}

// For reads: a file that cannot be read counts as empty.
IniFile readIni(const std::string& file) {
    return parseIni(readWhole(file).value_or(std::string()));
}

// For writes: a file that exists but cannot be read is never overwritten, so that its content
// is not lost.
std::optional<IniFile> readIniForWrite(const std::string& file) {
    std::optional<std::string> text = readWhole(file);
    if (!text) {
        return std::nullopt;
    }
    return parseIni(*text);
}

// Replaces `file` by `data` so that a crash or a failed write leaves either the old file or the
// new one, never a half-written file: temporary file in the same folder, fsync, rename (see
// docs/DEVIATIONS.md, "Initialisation-file writes"). A read-only file is refused, as the
// platform refused it.
bool replaceFile(const std::string& file, const std::string& data) {
    return writeFileAtomic(file, data);
}

// The first section of that name wins. The header test keeps an empty `app` from matching the
// lines before the first header. The pointer goes into the vector, so it is valid only until
// sections are added or removed.
IniSection* findSection(IniFile& ini, std::string_view app) {
    for (IniSection& sec : ini.sections) {
        if (sec.hasHeader && sameAsciiNoCase(sec.name, app)) {
            return &sec;
        }
    }
    return nullptr;
}

// The value of app/key with surrounding quotes stripped, or nothing.
std::optional<std::string> lookup(const ProfileSnapshot& snapshot, std::string_view app,
                                  std::string_view key) {
    const ProfileSnapshot::Entry* found = nullptr;
    for (const ProfileSnapshot::Section& sec : snapshot.sections) {
        if (sameAsciiNoCase(sec.name, app)) {
            for (const ProfileSnapshot::Entry& entry : sec.entries) {
                if (sameAsciiNoCase(entry.key, key)) {
                    found = &entry;
                    break;
                }
            }
            // Stops at the first section of that name even when the key is not in it; a later
            // section with the same name is not searched. This matches findSection, so reads and
            // writes address the same section.
            break;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    const std::string& v = found->value;
    // Strips one pair, and only when both ends are the same quote character. The size test keeps a
    // lone quote from counting as both ends. Blanks inside the quotes survive, since trimming was
    // done before.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// The returned reference is into the vector and is invalid once another section is added.
IniSection& appendSection(IniFile& ini, std::string_view app) {
    IniSection sec;
    sec.hasHeader = true;
    sec.name = std::string(app);
    sec.raw = "[" + sec.name + "]";
    ini.sections.push_back(std::move(sec));
    return ini.sections.back();
}

const char kHex[] = "0123456789ABCDEF";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

uint32_t getProfileString(std::string_view app, std::string_view key, std::string_view def,
                          char* buffer, uint32_t size, const std::string& file) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::string text = getProfileString(app, key, def, file);
    // One place is kept for the zero: with size 4, "abcdef" copies 3 characters and "abc" also
    // fits whole.
    uint32_t n = text.size() < size ? uint32_t(text.size()) : size - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

// Reads and parses the whole file for a single key; a caller with many keys should take one
// snapshot instead.
std::string getProfileString(std::string_view app, std::string_view key, std::string_view def,
                             const std::string& file) {
    return getProfileString(readProfileSnapshot(file), app, key, def);
}

int32_t getProfileInt(std::string_view app, std::string_view key, int32_t def,
                      const std::string& file) {
    return getProfileInt(readProfileSnapshot(file), app, key, def);
}

bool getProfileStruct(std::string_view app, std::string_view key, void* data, uint32_t size,
                      const std::string& file) {
    return getProfileStruct(readProfileSnapshot(file), app, key, data, size);
}

ProfileSnapshot readProfileSnapshot(const std::string& file) {
    ProfileSnapshot snapshot;
    // The parsed file is a temporary that the loop keeps alive to its end, so its strings can be
    // moved out instead of copied.
    for (IniSection& sec : readIni(file).sections) {
        if (!sec.hasHeader) {
            continue;
        }
        ProfileSnapshot::Section& out = snapshot.sections.emplace_back();
        out.name = std::move(sec.name);
        for (IniLine& line : sec.lines) {
            if (line.isEntry) {
                out.entries.push_back({std::move(line.key), std::move(line.value)});
            }
        }
    }
    return snapshot;
}

std::string getProfileString(const ProfileSnapshot& snapshot, std::string_view app,
                             std::string_view key, std::string_view def) {
    std::optional<std::string> v = lookup(snapshot, app, key);
    if (v) {
        return *v;
    }
    // Only trailing blanks go; leading blanks and quotes in the default are returned as given,
    // unlike those of a stored value.
    while (!def.empty() && isBlank(def.back())) {
        def.remove_suffix(1);
    }
    return std::string(def);
}

// Quotes are already gone here, so a value of "" in quotes counts as empty and gives `def`, while
// text without leading digits gives 0.
int32_t getProfileInt(const ProfileSnapshot& snapshot, std::string_view app, std::string_view key,
                      int32_t def) {
    std::optional<std::string> v = lookup(snapshot, app, key);
    if (!v || v->empty()) {
        return def;
    }
    size_t i = 0;
    bool negative = false;
    if ((*v)[0] == '+' || (*v)[0] == '-') {
        negative = (*v)[0] == '-';
        i = 1;
    }
    // Unsigned arithmetic: an overlong number wraps as the platform's conversion did, without
    // undefined behaviour.
    uint32_t n = 0;
    for (; i < v->size() && (*v)[i] >= '0' && (*v)[i] <= '9'; ++i) {
        n = n * 10u + uint32_t((*v)[i] - '0');
    }
    // Negation is done unsigned as well: for "-5", 0 - 5 wraps to 4294967291, which converts to
    // -5. "4294967295" gives -1.
    return int32_t(negative ? 0u - n : n);
}

bool getProfileStruct(const ProfileSnapshot& snapshot, std::string_view app, std::string_view key,
                      void* data, uint32_t size) {
    std::optional<std::string> v = lookup(snapshot, app, key);
    // Two digits for each byte and two for the checksum: size 4 needs exactly 10 characters.
    // Widening to size_t first keeps the largest `size` from wrapping to 0.
    if (!v || v->size() != (size_t(size) + 1) * 2) {
        return false;
    }
    // Decoded into a separate buffer so that `data` is written only after every digit and the
    // checksum have passed.
    std::vector<uint8_t> bytes(size_t(size) + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = hexDigit((*v)[2 * i]), lo = hexDigit((*v)[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes[i] = uint8_t(hi << 4 | lo);
    }
    uint8_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) {
        sum = uint8_t(sum + bytes[i]);
    }
    if (sum != bytes[size]) {
        return false;
    }
    // With size 0 the text is just "00" and `data` may be null, which memcpy must not be given.
    if (size) {
        memcpy(data, bytes.data(), size);
    }
    return true;
}

// A name that occurs twice in the file is listed twice, although lookups reach only the first of
// them.
std::vector<std::string> getProfileSectionNames(const std::string& file) {
    std::vector<std::string> names;
    for (const IniSection& sec : readIni(file).sections) {
        if (sec.hasHeader) {
            names.push_back(sec.name);
        }
    }
    return names;
}

std::vector<std::string> getProfileSection(std::string_view app, const std::string& file) {
    std::vector<std::string> lines;
    IniFile ini = readIni(file);
    if (IniSection* sec = findSection(ini, app)) {
        for (const IniLine& line : sec->lines) {
            if (line.isEntry) {
                // Rebuilt from the trimmed parts, not from `raw`: "a = b" comes back as "a=b", and
                // a line without '=' gains one. Quotes stay.
                lines.push_back(line.key + "=" + line.value);
            }
        }
    }
    return lines;
}

// Reads the file, changes the first matching section or key, and writes everything back. Deleting
// something that is not there succeeds without touching the file.
bool writeProfileString(std::string_view app, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& file) {
    std::optional<IniFile> loaded = readIniForWrite(file);
    if (!loaded) {
        return false;
    }
    IniFile& ini = *loaded;
    IniSection* sec = findSection(ini, app);
    if (!key) {
        if (!sec) {
            return true;
        }
        // Turns the pointer into an index for erase. Comments and blank lines in the section go
        // with it.
        ini.sections.erase(ini.sections.begin() + (sec - ini.sections.data()));
        return replaceFile(file, formatIni(ini));
    }
    if (!sec) {
        // Checked before appending, so that deleting a key from a missing section does not leave
        // an empty section behind.
        if (!value) {
            return true;
        }
        sec = &appendSection(ini, app);
    }
    size_t lastEntry = 0;  // insertion point for a new key: after the section's last key
    for (size_t i = 0; i < sec->lines.size(); ++i) {
        IniLine& line = sec->lines[i];
        if (!line.isEntry) {
            continue;
        }
        // Blank lines and comments after the last key stay below a new one: for "a=1", "b=2" and a
        // blank line the new key goes in at index 2, before the blank. A section without keys gets
        // it right under its header.
        lastEntry = i + 1;
        if (sameAsciiNoCase(line.key, *key)) {
            if (value) {
                // The key keeps the spelling it has in the file.
                line = parseLine(line.key + "=" + std::string(*value));
            } else {
                // This invalidates `line` and shifts the indexes, which is harmless only because
                // the function returns straight after.
                sec->lines.erase(sec->lines.begin() + long(i));
            }
            return replaceFile(file, formatIni(ini));
        }
    }
    if (!value) {
        return true;
    }
    sec->lines.insert(sec->lines.begin() + long(lastEntry),
                      parseLine(std::string(*key) + "=" + std::string(*value)));
    return replaceFile(file, formatIni(ini));
}

bool writeProfileSection(std::string_view app, const std::vector<std::string>& lines,
                         const std::string& file) {
    std::optional<IniFile> loaded = readIniForWrite(file);
    if (!loaded) {
        return false;
    }
    IniFile& ini = *loaded;
    IniSection* sec = findSection(ini, app);
    if (!sec) {
        sec = &appendSection(ini, app);
    }
    // Comments and blank lines of the old section are dropped too; only its header line is kept as
    // it stood.
    sec->lines.clear();
    for (const std::string& line : lines) {
        sec->lines.push_back(parseLine(line));
    }
    return replaceFile(file, formatIni(ini));
}

bool writeProfileStruct(std::string_view app, std::string_view key, const void* data, uint32_t size,
                        const std::string& file) {
    if (!data) {
        return writeProfileString(app, key, std::nullopt, file);
    }
    std::string text;
    text.reserve((size_t(size) + 1) * 2);
    uint8_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Runs one step past the data: at i == size the byte written is the checksum itself. Bytes 80
    // and 90 (hex) add up to 110, kept as 10, giving "809010". getProfileStruct repeats this sum.
    for (uint32_t i = 0; i <= size; ++i) {
        uint8_t b = i < size ? bytes[i] : sum;
        sum = uint8_t(sum + b);
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return writeProfileString(app, key, text, file);
}

}  // namespace vivix
