// The registry as the program knew it (current user, local machine, classes root), kept in one
// SQLite database per user. Keys and value names compare without case and keep the spelling
// they were first written with; values keep any type as given. Several processes (the saver,
// the configuration program, the sound peer) may read and write the same database at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

struct sqlite3;

namespace vivix {

enum class RegRoot : uint8_t { CurrentUser, LocalMachine, ClassesRoot };

// Value types, numbered as the original platform numbered them.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegString = 1;
constexpr uint32_t kRegExpandString = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiString = 7;

// Result codes, numbered as the original platform returned them.
using RegStatus = int32_t;
constexpr RegStatus kRegOk = 0;
constexpr RegStatus kRegFileNotFound = 2;
constexpr RegStatus kRegAccessDenied = 5;
constexpr RegStatus kRegInvalidHandle = 6;
constexpr RegStatus kRegFailed = 31;  // the database could not be read or written
constexpr RegStatus kRegMoreData = 234;
constexpr RegStatus kRegNoMoreItems = 259;
constexpr RegStatus kRegBadKey = 1010;

// The process-wide registry connection. All functions below may be called from any thread; they
// serialise on `lock`. Not copyable.
struct Registry {
    sqlite3* db = nullptr;
    std::string path;
    std::mutex lock;
    bool readOnly = false;  // opened for reading only: every write fails, with `failure` as reason
    std::string failure;    // why the open or the last failed call failed (SQLite's words)

    Registry() = default;
    ~Registry();  // closes the connection when still open
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
};

// A key: its root and its path below the root with single backslashes and no leading or
// trailing ones. ClassesRoot keys are held as LocalMachine "SOFTWARE\Classes\...". A RegKey is a
// name only: it stays valid when the key is deleted (operations then give kRegFileNotFound).
struct RegKey {
    RegRoot root = RegRoot::CurrentUser;
    std::string path;

    RegKey() = default;
    // The root key itself (implicit, so a root can be passed as a parent).
    RegKey(RegRoot r)
        : root(r == RegRoot::ClassesRoot ? RegRoot::LocalMachine : r),
          path(r == RegRoot::ClassesRoot ? "SOFTWARE\\Classes" : "") {}
};

// Opens (creating when missing) the database at `path` in WAL mode with a busy timeout. A damaged
// file is moved aside to "<path>.damaged-<time>" with one message on stderr and a fresh database
// is used. An existing database that cannot be written (read-only file or folder, full disk) is
// opened for reading, with `readOnly` set. A failure names the file and gives SQLite's reason.
Result openRegistry(Registry& reg, const std::string& path);
// $XDG_CONFIG_HOME/vivix/registry.sqlite, else ~/.config/vivix/registry.sqlite.
std::string defaultRegistryPath();
// openRegistry on defaultRegistryPath(), creating its folders.
Result openDefaultRegistry(Registry& reg);
// Why the open or the most recent failed call on this connection failed, in SQLite's and the
// system's words ("registry error" when nothing more is known). Calls from other threads may
// have replaced it; for reports, not decisions.
std::string registryFailure(Registry& reg);
// Closes the connection; `reg` may be opened again.
void closeRegistry(Registry& reg);

// The key `subPath` below `parent` (no database access; normalises the path).
RegKey regSubKey(const RegKey& parent, std::string_view subPath);

// Creates `subPath` below `parent` with every missing key on the way; `existed` tells whether it
// was there already. An empty subPath names `parent` itself (which must exist).
RegStatus regCreateKey(Registry& reg, const RegKey& parent, std::string_view subPath, RegKey* out,
                       bool* existed = nullptr);
// Opens an existing key; a missing key gives kRegFileNotFound and nothing is created.
RegStatus regOpenKey(Registry& reg, const RegKey& parent, std::string_view subPath, RegKey* out);
bool regKeyExists(Registry& reg, const RegKey& parent, std::string_view subPath = {});

// Sets value `name` ("" = the key's default value) of an existing key to `size` bytes of `type`.
RegStatus regSetValue(Registry& reg, const RegKey& key, std::string_view name, uint32_t type,
                      const void* data, uint32_t size);
// Reads value `name`: `*size` holds the buffer's size on entry and the bytes stored (or needed)
// on return. A null `buffer` asks for the size only; a buffer too small gives kRegMoreData with
// the needed size and copies nothing. A string type stored without its terminating zero reads
// back with one. `type` and `size` may be null (then nothing is copied unless `size` is given).
RegStatus regQueryValue(Registry& reg, const RegKey& key, std::string_view name, uint32_t* type,
                        void* buffer, uint32_t* size);
// A string value of `text` plus its terminating zero (type kRegString).
RegStatus regSetString(Registry& reg, const RegKey& key, std::string_view name,
                       std::string_view text);
// Any value's bytes up to the first zero, as text.
RegStatus regGetString(Registry& reg, const RegKey& key, std::string_view name, std::string& out);
// A 32-bit number (type kRegDword, little-endian).
RegStatus regSetDword(Registry& reg, const RegKey& key, std::string_view name, uint32_t value);
// A value of any type read with a 4-byte buffer as a little-endian number (shorter values are
// zero-filled; longer ones give kRegMoreData and leave `out` alone).
RegStatus regGetDword(Registry& reg, const RegKey& key, std::string_view name, uint32_t& out);
// Deletes value `name`; kRegFileNotFound when it is missing.
RegStatus regDeleteValue(Registry& reg, const RegKey& key, std::string_view name);

// The index-th subkey of `key` in a stable order (sorted without case); kRegNoMoreItems past the
// end.
RegStatus regEnumKey(Registry& reg, const RegKey& key, uint32_t index, std::string& name);
// The index-th value of `key`, sorted without case; `type` and `data` may be null.
RegStatus regEnumValue(Registry& reg, const RegKey& key, uint32_t index, std::string& name,
                       uint32_t* type = nullptr, std::vector<uint8_t>* data = nullptr);

// Deletes the key `subPath` below `parent` when it has no subkeys (kRegAccessDenied otherwise).
// An empty subPath gives kRegBadKey; a root key cannot be deleted.
RegStatus regDeleteKey(Registry& reg, const RegKey& parent, std::string_view subPath);
// Deletes the key `subPath` below `parent` with all its subkeys, depth first, in one step. An
// empty subPath gives kRegBadKey; the parent and its own values stay.
RegStatus regDeleteTree(Registry& reg, const RegKey& parent, std::string_view subPath);

}  // namespace vivix
