// `vivix --registry`: list, get, set and delete over the registry functions.
#include "platform/registry_tool.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/ascii.h"

namespace vivix {
namespace {

// The root key and the rest of the argument, uncleaned: "HKLM\Software" gives the path "\Software"
// with its leading backslash, and "HKCU" alone gives an empty one. Normalising is left to the
// registry functions such as regSubKey.
struct ToolPath {
    RegKey root;
    std::string path;
};

// Splits "HKCU\Control Panel\..." into its root and the path below it; HKCU when no root is
// named.
ToolPath parsePath(std::string_view text) {
    struct Prefix {
        const char* name;
        RegRoot root;
    };
    static const Prefix kPrefixes[] = {
        {"HKEY_CURRENT_USER", RegRoot::CurrentUser},
        {"HKEY_LOCAL_MACHINE", RegRoot::LocalMachine},
        {"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot},
        {"HKCU", RegRoot::CurrentUser},
        {"HKLM", RegRoot::LocalMachine},
        {"HKCR", RegRoot::ClassesRoot},
    };
    for (const Prefix& p : kPrefixes) {
        size_t n = strlen(p.name);
        // The name must end the text or be followed by a backslash. "HKCUX\Foo" therefore matches
        // no root and is taken whole as a path below HKCU.
        if (startsWithAsciiNoCase(text, p.name) && (text.size() == n || text[n] == '\\')) {
            return {RegKey(p.root), std::string(text.substr(n))};
        }
    }
    return {RegKey(RegRoot::CurrentUser), std::string(text)};
}

// Two lowercase digits a byte with commas between, the form parseHex reads back: bytes 10 and 255
// give "0a,ff", no bytes give an empty string.
std::string hexBytes(const std::vector<uint8_t>& data) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) {
            out += ',';
        }
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
    return out;
}

// Stops at the first zero or at the end of the data, so a value stored without a terminator is not
// read past its end, and bytes behind an inner zero are left out.
std::string textOf(const std::vector<uint8_t>& data) {
    size_t n = 0;
    while (n < data.size() && data[n] != 0) {
        ++n;
    }
    return std::string(reinterpret_cast<const char*>(data.data()), n);
}

// Text for the terminal: control characters (C0, DEL and the C1 range as UTF-8 writes it) become
// "\xNN", so a stored escape sequence is shown, never acted on.
std::string escaped(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    auto escapeByte = [&](uint8_t b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = uint8_t(text[i]);
        // UTF-8 writes U+0080 to U+009F as C2 followed by 80 to 9F, so the pair is tested
        // together: C2 9B becomes "\xc2\x9b". Other bytes from 0x80 up pass unchanged, which keeps
        // ordinary non-ASCII letters readable.
        if (b == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) >= 0x80 &&
            uint8_t(text[i + 1]) <= 0x9F) {
            escapeByte(b);
            escapeByte(uint8_t(text[++i]));
        } else if (b < 0x20 || b == 0x7F) {
            escapeByte(b);
        } else {
            out += char(b);
        }
    }
    return out;
}

// Needs at least four bytes; both callers check for exactly four first. The lowest byte comes
// first: 02 01 00 00 gives 258.
uint32_t dwordOf(const std::vector<uint8_t>& d) {
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

// "string:text", "dword:N", "hex:0a,ff" or "hex(T):..." for other types.
std::string typedText(uint32_t type, const std::vector<uint8_t>& data) {
    if (type == kRegString) {
        return "string:" + textOf(data);
    }
    // A dword of another length is not decoded; it falls through to the last line and shows as
    // "hex(4):..." with its real bytes.
    if (type == kRegDword && data.size() == 4) {
        return "dword:" + std::to_string(dwordOf(data));
    }
    if (type == kRegBinary) {
        return "hex:" + hexBytes(data);
    }
    return "hex(" + std::to_string(type) + "):" + hexBytes(data);
}

// The value alone, as `get` prints it.
std::string plainText(uint32_t type, const std::vector<uint8_t>& data) {
    // Expandable strings print as text here, while typedText shows them as "hex(2):...", because a
    // listing has to keep the type visible.
    if (type == kRegString || type == kRegExpandString) {
        return textOf(data);
    }
    if (type == kRegDword && data.size() == 4) {
        return std::to_string(dwordOf(data));
    }
    return hexBytes(data);
}

// Reads pairs of digits separated by commas; nullopt means malformed text. Empty text is valid and
// gives no bytes, so "hex:" stores an empty binary value.
std::optional<std::vector<uint8_t>> parseHex(std::string_view text) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < text.size()) {
        if (i + 2 > text.size()) {
            return std::nullopt;
        }
        char digits[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        unsigned long b = strtoul(digits, &end, 16);
        // strtoul must consume both characters, which rejects "0x" and "5g". It would also skip a
        // leading space or accept a sign, as in "+5", so the first character is checked
        // separately.
        if (end != digits + 2 || !isxdigit(uint8_t(digits[0]))) {
            return std::nullopt;
        }
        out.push_back(uint8_t(b));
        i += 2;
        if (i < text.size()) {
            if (text[i] != ',') {
                return std::nullopt;
            }
            ++i;
        }
    }
    return out;
}

int usage(FILE* err) {
    fputs(
        "usage: vivix --registry list PATH | get PATH NAME | set PATH NAME VALUE | "
        "delete PATH [NAME]\n"
        "  PATH starts with HKCU\\, HKLM\\ or HKCR\\ (HKCU when none is given); VALUE is text, "
        "dword:N, hex:0a,ff or string:TEXT\n",
        err);
    return 2;
}

// Call it right after the failing operation: for statuses other than the two named here the reason
// comes from registryFailure, which a later failed call may replace. Returns the exit code, so
// callers can return its result directly.
int fail(Registry& reg, FILE* err, const char* what, const std::string& path, RegStatus st) {
    const std::string why = st == kRegFileNotFound   ? std::string("not found")
                            : st == kRegAccessDenied ? std::string("access denied")
                                                     : registryFailure(reg);
    fprintf(err, "vivix --registry: %s %s: %s\n", what, path.c_str(), why.c_str());
    return 1;
}

int list(Registry& reg, const std::string& arg, FILE* out, FILE* err) {
    ToolPath tp = parsePath(arg);
    RegKey key;
    // Opening creates nothing, so a mistyped path is reported as not found instead of printing an
    // empty listing.
    RegStatus st = regOpenKey(reg, tp.root, tp.path, &key);
    if (st != kRegOk) {
        return fail(reg, err, "cannot open", arg, st);
    }
    std::string name;
    for (uint32_t i = 0; (st = regEnumKey(reg, key, i, name)) == kRegOk; ++i) {
        fprintf(out, "%s\\\n", escaped(name).c_str());
    }
    uint32_t type = 0;
    std::vector<uint8_t> data;
    for (uint32_t i = 0; (st = regEnumValue(reg, key, i, name, &type, &data)) == kRegOk; ++i) {
        // The temporary strings behind both c_str() calls live until the whole fprintf statement
        // ends.
        fprintf(out, "%s=%s\n", name.empty() ? "@" : escaped(name).c_str(),
                escaped(typedText(type, data)).c_str());
    }
    // Here `st` is what ended the value loop; kRegNoMoreItems is its normal end and counts as
    // success.
    return st == kRegNoMoreItems ? 0 : fail(reg, err, "cannot list", arg, st);
}

int get(Registry& reg, const std::string& arg, const std::string& name, FILE* out, FILE* err) {
    ToolPath tp = parsePath(arg);
    RegKey key = regSubKey(tp.root, tp.path);
    uint32_t type = 0, size = 0;
    // The first query has no buffer and only learns the size; the second fetches the bytes. The
    // key is not opened beforehand, so a missing one shows up as this query's status.
    RegStatus st = regQueryValue(reg, key, name, &type, nullptr, &size);
    std::vector<uint8_t> data(size);
    if (st == kRegOk) {
        st = regQueryValue(reg, key, name, &type, data.data(), &size);
        // Another process may shorten the value between the two queries, so the data is cut to the
        // size the second one returned.
        data.resize(size);
    }
    if (st != kRegOk) {
        return fail(reg, err, "cannot read", arg + "\\" + name, st);
    }
    fprintf(out, "%s\n", plainText(type, data).c_str());
    return 0;
}

int set(Registry& reg, const std::string& arg, const std::string& name, std::string_view value,
        FILE* err) {
    uint32_t type = kRegString;
    std::vector<uint8_t> data;
    if (value.starts_with("dword:")) {
        std::string digits(value.substr(6));
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good number.
        errno = 0;
        // Base 0 takes the base from the prefix: "16" and "0x10" both store 16, while "010" is
        // octal and stores 8.
        unsigned long long n = strtoull(digits.c_str(), &end, 0);
        // The minus test is needed because strtoull negates modulo 2^64: "-18446744073709551615"
        // would come back as 1 and pass the range check.
        if (digits.empty() || *end || errno || n > 0xFFFFFFFFull || digits[0] == '-') {
            fprintf(err, "vivix --registry: not a 32-bit number: %s\n", digits.c_str());
            return 2;
        }
        type = kRegDword;
        data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    } else if (value.starts_with("hex:")) {
        std::optional<std::vector<uint8_t>> bytes = parseHex(value.substr(4));
        if (!bytes) {
            fprintf(err, "vivix --registry: not hex bytes: %s\n", std::string(value).c_str());
            return 2;
        }
        type = kRegBinary;
        data = *bytes;
    } else {
        // The prefix lets text start with one of the other prefixes: "string:dword:5" stores the
        // text "dword:5".
        if (value.starts_with("string:")) {
            value.remove_prefix(7);
        }
        data.assign(value.begin(), value.end());
        // The terminating zero is part of the stored value, so "ab" takes three bytes.
        data.push_back(0);
    }
    // The value has been parsed by now, so a malformed one returns 2 before any key is created.
    // The key must exist before regSetValue is called.
    ToolPath tp = parsePath(arg);
    RegKey key;
    RegStatus st = regCreateKey(reg, tp.root, tp.path, &key);
    if (st == kRegOk) {
        st = regSetValue(reg, key, name, type, data.data(), uint32_t(data.size()));
    }
    return st == kRegOk ? 0 : fail(reg, err, "cannot write", arg + "\\" + name, st);
}

int remove(Registry& reg, const std::vector<std::string>& args, FILE* err) {
    ToolPath tp = parsePath(args[1]);
    // The argument count decides, not the name's content: an empty third argument deletes the
    // default value and leaves the key.
    if (args.size() == 3) {
        RegStatus st = regDeleteValue(reg, regSubKey(tp.root, tp.path), args[2]);
        return st == kRegOk ? 0 : fail(reg, err, "cannot delete", args[1] + "\\" + args[2], st);
    }
    // Compares normalised paths, so "HKCU" and "HKCU\" are both caught. Testing for an empty path
    // would miss HKCR, whose root is already "SOFTWARE\Classes".
    if (regSubKey(tp.root, tp.path).path == tp.root.path) {
        fprintf(err, "vivix --registry: refusing to delete a root key\n");
        return 1;
    }
    RegStatus st = regDeleteTree(reg, tp.root, tp.path);
    return st == kRegOk ? 0 : fail(reg, err, "cannot delete", args[1], st);
}

}  // namespace

// `args` starts with the command word. Each command needs its exact argument count; a wrong count
// or unknown word ends in the usage text and 2.
int runRegistryTool(Registry& reg, const std::vector<std::string>& args, FILE* out, FILE* err) {
    if (args.empty()) {
        return usage(err);
    }
    const std::string& cmd = args[0];
    if (cmd == "list" && args.size() == 2) {
        return list(reg, args[1], out, err);
    }
    if (cmd == "get" && args.size() == 3) {
        return get(reg, args[1], args[2], out, err);
    }
    if (cmd == "set" && args.size() == 4) {
        return set(reg, args[1], args[2], args[3], err);
    }
    if (cmd == "delete" && (args.size() == 2 || args.size() == 3)) {
        return remove(reg, args, err);
    }
    return usage(err);
}

}  // namespace vivix
