// The registry over SQLite: one table of keys (each row names its parent), one of values.
// Every change that takes more than one statement runs in one immediate transaction, so a second
// process never sees half of it and two writers never deadlock on a lock upgrade.
#include "platform/registry.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/ascii.h"

namespace vivix {
namespace {

constexpr int kBusyTimeoutMs = 15000;
constexpr int64_t kCurrentUserId = 1;
constexpr int64_t kLocalMachineId = 2;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES"
    " (1, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
    " (2, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');"
    // The classes root always exists, as the platform's did.
    "INSERT OR IGNORE INTO keys(parent, name, folded) VALUES (2, 'SOFTWARE', 'software');"
    "INSERT OR IGNORE INTO keys(parent, name, folded)"
    " SELECT id, 'Classes', 'classes' FROM keys WHERE parent = 2 AND folded = 'software';";

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

bool isStringType(uint32_t type) {
    return type == kRegString || type == kRegExpandString || type == kRegMultiString;
}

// A prepared statement that finalises itself.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    int rc = SQLITE_OK;

    Stmt(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return rc == SQLITE_OK; }
    void bind(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    void bind(int i, std::string_view v) {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const void* data, uint32_t size) {
        // A zero-length blob still needs a non-null pointer to be stored as a blob, not NULL.
        static const char kEmpty = 0;
        sqlite3_bind_blob(s, i, size ? data : &kEmpty, int(size), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(s); }
    int64_t colInt(int i) { return sqlite3_column_int64(s, i); }
    std::string colText(int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
    }
    std::vector<uint8_t> colBlob(int i) {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, i));
        int n = sqlite3_column_bytes(s, i);
        return p && n > 0 ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }
};

// An immediate transaction, rolled back unless committed.
struct Txn {
    sqlite3* db;
    bool open = false;

    explicit Txn(sqlite3* d) : db(d) {
        open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Txn() {
        if (open) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    bool commit() {
        if (!open) {
            return false;
        }
        open = false;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
};

int64_t rootId(RegRoot root) {
    return root == RegRoot::CurrentUser ? kCurrentUserId : kLocalMachineId;
}

// Finds the child `name` of key `parent`: kRegOk with its id, kRegFileNotFound or kRegFailed.
RegStatus findChild(sqlite3* db, int64_t parent, std::string_view name, int64_t& id) {
    Stmt q(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    if (!q.ok()) {
        return kRegFailed;
    }
    q.bind(1, parent);
    q.bind(2, asciiLowered(name));
    int rc = q.step();
    if (rc == SQLITE_ROW) {
        id = q.colInt(0);
        return kRegOk;
    }
    return rc == SQLITE_DONE ? kRegFileNotFound : kRegFailed;
}

// Walks `path` from the root; kRegOk with the key's id, kRegFileNotFound or kRegFailed.
RegStatus findKey(sqlite3* db, RegRoot root, std::string_view path, int64_t& id) {
    id = rootId(root);
    for (std::string_view part : splitPath(path)) {
        RegStatus st = findChild(db, id, part, id);
        if (st != kRegOk) {
            return st;
        }
    }
    return kRegOk;
}

RegStatus findKey(sqlite3* db, const RegKey& key, int64_t& id) {
    return findKey(db, key.root, key.path, id);
}

// Loads the type and bytes of value `name` of key `id` as stored.
RegStatus loadValue(sqlite3* db, int64_t id, std::string_view name, uint32_t& type,
                    std::vector<uint8_t>& data) {
    Stmt q(db, "SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2");
    if (!q.ok()) {
        return kRegFailed;
    }
    q.bind(1, id);
    q.bind(2, asciiLowered(name));
    int rc = q.step();
    if (rc != SQLITE_ROW) {
        return rc == SQLITE_DONE ? kRegFileNotFound : kRegFailed;
    }
    type = uint32_t(q.colInt(0));
    data = q.colBlob(1);
    return kRegOk;
}

enum class Access : bool { Read, Write };

bool isFailure(int rc) {
    return rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE;
}

// SQLite's message, and the system's where a system call failed under it.
std::string describeFailure(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    if (const int cause = sqlite3_system_errno(db); cause != 0) {
        char buffer[256];
        text += std::string(" (") + strerror_r(cause, buffer, sizeof buffer) + ")";
    }
    return text;
}

// The start every key operation shares, held for the whole operation: the registry locked, then
// in this order kRegInvalidHandle when the database is closed, `refusal` when the caller found
// its own arguments bad, kRegFailed when a write transaction cannot begin, and findKey's code
// when `key` is missing. `status` is kRegOk when all of that passed and `id` names the key.
struct KeyAccess {
    std::lock_guard<std::mutex> hold;
    sqlite3* db;
    std::optional<Txn> txn;  // begun for Access::Write only
    int64_t id = 0;
    RegStatus status = kRegOk;

    KeyAccess(Registry& reg, const RegKey& key, Access access, RegStatus refusal = kRegOk)
        : hold(reg.lock), db(reg.db), failure(reg.failure) {
        if (!db) {
            status = kRegInvalidHandle;
            return;
        }
        if (refusal != kRegOk) {
            status = refusal;
            return;
        }
        if (access == Access::Write && !txn.emplace(db).open) {
            status = kRegFailed;
            return;
        }
        status = findKey(db, key, id);
    }
    // Runs before the transaction rolls back, so SQLite still holds the reason of a failed step.
    ~KeyAccess() {
        if (db != nullptr && isFailure(sqlite3_errcode(db))) {
            failure = describeFailure(db);
        }
    }
    KeyAccess(const KeyAccess&) = delete;
    KeyAccess& operator=(const KeyAccess&) = delete;

    std::string& failure;
};

// Deletes key `id` and everything below it, with their values.
bool deleteSubtree(sqlite3* db, int64_t id) {
    const char* const kSql =
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL"
        " SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id)"
        " SELECT id FROM sub";
    std::vector<int64_t> ids;
    {
        Stmt q(db, kSql);
        if (!q.ok()) {
            return false;
        }
        q.bind(1, id);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            ids.push_back(q.colInt(0));
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    // Deepest keys come last in the walk; delete them first, as a depth-first delete would.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        Stmt dv(db, "DELETE FROM vals WHERE key = ?1");
        Stmt dk(db, "DELETE FROM keys WHERE id = ?1");
        if (!dv.ok() || !dk.ok()) {
            return false;
        }
        dv.bind(1, *it);
        dk.bind(1, *it);
        if (dv.step() != SQLITE_DONE || dk.step() != SQLITE_DONE) {
            return false;
        }
    }
    return true;
}

// Makes every missing folder of `path`.
bool makeFolderPath(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isDamage(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Opens and prepares the database; returns the SQLite result of the first failing step, with
// its reason in `why`. `readOnly` opens an existing database for reading only.
int openOnce(Registry& reg, const std::string& path, bool readOnly, std::string& why) {
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &reg.db, flags, nullptr);
    auto failedWith = [&](int code) {
        why = reg.db != nullptr ? describeFailure(reg.db) : sqlite3_errstr(code);
        return code;
    };
    if (rc != SQLITE_OK) {
        return failedWith(rc);
    }
    sqlite3_busy_timeout(reg.db, kBusyTimeoutMs);
    if (!readOnly) {
        rc = sqlite3_exec(reg.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                          nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return failedWith(rc);
        }
        rc = sqlite3_exec(reg.db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return failedWith(rc);
        }
    }
    Stmt check(reg.db, "PRAGMA quick_check(1)");
    if (!check.ok()) {
        return failedWith(check.rc);
    }
    rc = check.step();
    if (rc != SQLITE_ROW) {
        return failedWith(rc);
    }
    if (check.colText(0) != "ok") {
        why = "the database is damaged";
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

// openOnce, retried while another process holds a lock that the busy handler does not wait for
// (switching a new file to WAL mode, recovering the journal).
int openWaiting(Registry& reg, const std::string& path, bool readOnly, std::string& why) {
    int rc = openOnce(reg, path, readOnly, why);
    for (int waited = 0; (rc & 0xFF) == SQLITE_BUSY && waited < kBusyTimeoutMs; waited += 10) {
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
        usleep(10 * 1000);
        rc = openOnce(reg, path, readOnly, why);
    }
    return rc;
}

// A file URI for `path` with the characters a URI gives meaning to escaped.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", unsigned(uint8_t(c)));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + query;
}

// An existing database that cannot be written (a read-only file or folder, a full disk) is
// opened for reading. Where the folder does not let SQLite make the WAL's index either, the file
// is read as it is, without the changes still in its WAL.
int openForReading(Registry& reg, const std::string& path, std::string& why) {
    std::string ignored;
    int rc = openWaiting(reg, fileUri(path, "?mode=ro"), true, ignored);
    if (rc != SQLITE_OK && !isDamage(rc)) {
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
        rc = openWaiting(reg, fileUri(path, "?immutable=1"), true, ignored);
    }
    if (rc != SQLITE_OK) {
        why = ignored;
    }
    return rc;
}

// Moves a damaged database (and its journal) aside under a name that does not exist yet.
std::string moveAside(const std::string& path) {
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tmv {};
    gmtime_r(&now, &tmv);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    std::string aside = path + ".damaged-" + stamp;
    struct stat st {};
    for (int n = 1; stat(aside.c_str(), &st) == 0; ++n) {
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    if (rename(path.c_str(), aside.c_str()) != 0) {
        return {};
    }
    rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    unlink((path + "-shm").c_str());
    return aside;
}

}  // namespace

Result openRegistry(Registry& reg, const std::string& path) {
    std::lock_guard<std::mutex> hold(reg.lock);
    if (reg.db) {
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
    }
    reg.path = path;
    reg.readOnly = false;
    reg.failure.clear();
    struct stat before {};
    bool hadFile = stat(path.c_str(), &before) == 0;
    std::string why;
    int rc = openWaiting(reg, path, false, why);
    if (rc != SQLITE_OK && isDamage(rc)) {
        // A damaged file is set aside and replaced (see docs/DEVIATIONS.md, "Damaged registry").
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
        // Another process may have replaced the damaged file already; move only the file that
        // was found damaged, never its fresh successor.
        struct stat now {};
        bool same = hadFile && stat(path.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
                    now.st_dev == before.st_dev;
        if (same) {
            std::string aside = moveAside(path);
            if (aside.empty()) {
                const int cause = errno;
                fprintf(stderr, "vivix: the registry database %s is damaged and cannot be moved\n",
                        path.c_str());
                return systemFailure(
                    "the registry " + path + " is damaged (" + why + ") and cannot be moved aside",
                    cause);
            }
            fprintf(stderr,
                    "vivix: the registry database %s was damaged; it was moved to %s and a "
                    "fresh one is used\n",
                    path.c_str(), aside.c_str());
        }
        rc = openWaiting(reg, path, false, why);
    }
    if (rc != SQLITE_OK && hadFile && !isDamage(rc)) {
        // Reading works where writing does not (see docs/DEVIATIONS.md, "Read-only registry").
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
        if (openForReading(reg, path, why) == SQLITE_OK) {
            reg.readOnly = true;
            reg.failure = why;
            return succeeded();
        }
    }
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
        reg.failure = why;
        const FailureKind kind = (rc & 0xFF) == SQLITE_READONLY || (rc & 0xFF) == SQLITE_PERM
                                     ? FailureKind::denied
                                 : (rc & 0xFF) == SQLITE_FULL ? FailureKind::noSpace
                                 : isDamage(rc)               ? FailureKind::damaged
                                                              : FailureKind::other;
        return failed(kind, "the registry " + path + " cannot be opened: " + why);
    }
    return succeeded();
}

std::string defaultRegistryPath() {
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.config";
    }
    return base + "/vivix/registry.sqlite";
}

Result openDefaultRegistry(Registry& reg) {
    std::string path = defaultRegistryPath();
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!makeFolderPath(folder)) {
        return systemFailure("the registry's folder " + folder + " cannot be made", errno);
    }
    return openRegistry(reg, path);
}

std::string registryFailure(Registry& reg) {
    std::lock_guard<std::mutex> hold(reg.lock);
    return reg.failure.empty() ? std::string("registry error") : reg.failure;
}

Registry::~Registry() {
    closeRegistry(*this);
}

void closeRegistry(Registry& reg) {
    std::lock_guard<std::mutex> hold(reg.lock);
    if (reg.db) {
        sqlite3_close_v2(reg.db);
        reg.db = nullptr;
    }
}

RegKey regSubKey(const RegKey& parent, std::string_view subPath) {
    RegKey key = parent;
    for (std::string_view part : splitPath(subPath)) {
        if (!key.path.empty()) {
            key.path += '\\';
        }
        key.path += part;
    }
    return key;
}

RegStatus regCreateKey(Registry& reg, const RegKey& parent, std::string_view subPath, RegKey* out,
                       bool* existed) {
    // The parent must exist; only the part of the path below it is created.
    KeyAccess a(reg, parent, Access::Write);
    if (a.status != kRegOk) {
        return a.status;
    }
    int64_t id = a.id;
    bool found = true;
    for (std::string_view part : splitPath(subPath)) {
        int64_t child = 0;
        RegStatus st = findChild(a.db, id, part, child);
        if (st == kRegFileNotFound) {
            found = false;
            Stmt ins(a.db, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)");
            if (!ins.ok()) {
                return kRegFailed;
            }
            ins.bind(1, id);
            ins.bind(2, part);
            ins.bind(3, asciiLowered(part));
            if (ins.step() != SQLITE_DONE) {
                return kRegFailed;
            }
            child = sqlite3_last_insert_rowid(a.db);
        } else if (st != kRegOk) {
            return st;
        }
        id = child;
    }
    if (!a.txn->commit()) {
        return kRegFailed;
    }
    if (existed) {
        *existed = found;
    }
    if (out) {
        *out = regSubKey(parent, subPath);
    }
    return kRegOk;
}

RegStatus regOpenKey(Registry& reg, const RegKey& parent, std::string_view subPath, RegKey* out) {
    RegKey key = regSubKey(parent, subPath);
    KeyAccess a(reg, key, Access::Read);
    if (a.status == kRegOk && out) {
        *out = key;
    }
    return a.status;
}

bool regKeyExists(Registry& reg, const RegKey& parent, std::string_view subPath) {
    return regOpenKey(reg, parent, subPath, nullptr) == kRegOk;
}

RegStatus regSetValue(Registry& reg, const RegKey& key, std::string_view name, uint32_t type,
                      const void* data, uint32_t size) {
    KeyAccess a(reg, key, Access::Write, !data && size ? kRegFailed : kRegOk);
    if (a.status != kRegOk) {
        return a.status;
    }
    // A rewrite keeps the spelling the name was first written with.
    Stmt up(a.db,
            "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (!up.ok()) {
        return kRegFailed;
    }
    up.bind(1, a.id);
    up.bind(2, name);
    up.bind(3, asciiLowered(name));
    up.bind(4, int64_t(type));
    up.bindBlob(5, data, size);
    if (up.step() != SQLITE_DONE) {
        return kRegFailed;
    }
    return a.txn->commit() ? kRegOk : kRegFailed;
}

RegStatus regQueryValue(Registry& reg, const RegKey& key, std::string_view name, uint32_t* type,
                        void* buffer, uint32_t* size) {
    KeyAccess a(reg, key, Access::Read, buffer && !size ? kRegFailed : kRegOk);
    if (a.status != kRegOk) {
        return a.status;
    }
    uint32_t storedType = kRegNone;
    std::vector<uint8_t> data;
    RegStatus st = loadValue(a.db, a.id, name, storedType, data);
    if (st != kRegOk) {
        return st;
    }
    if (isStringType(storedType) && (data.empty() || data.back() != 0)) {
        data.push_back(0);
    }
    if (type) {
        *type = storedType;
    }
    if (!size) {
        return kRegOk;
    }
    uint32_t needed = uint32_t(data.size());
    if (buffer && *size < needed) {
        *size = needed;
        return kRegMoreData;
    }
    if (buffer && needed) {
        memcpy(buffer, data.data(), needed);
    }
    *size = needed;
    return kRegOk;
}

RegStatus regSetString(Registry& reg, const RegKey& key, std::string_view name,
                       std::string_view text) {
    std::string bytes(text);
    return regSetValue(reg, key, name, kRegString, bytes.c_str(), uint32_t(bytes.size() + 1));
}

RegStatus regGetString(Registry& reg, const RegKey& key, std::string_view name, std::string& out) {
    KeyAccess a(reg, key, Access::Read);
    if (a.status != kRegOk) {
        return a.status;
    }
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
    RegStatus st = loadValue(a.db, a.id, name, type, data);
    if (st != kRegOk) {
        return st;
    }
    size_t n = 0;
    while (n < data.size() && data[n] != 0) {
        ++n;
    }
    out.assign(reinterpret_cast<const char*>(data.data()), n);
    return kRegOk;
}

RegStatus regSetDword(Registry& reg, const RegKey& key, std::string_view name, uint32_t value) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                    uint8_t(value >> 24)};
    return regSetValue(reg, key, name, kRegDword, b, 4);
}

RegStatus regGetDword(Registry& reg, const RegKey& key, std::string_view name, uint32_t& out) {
    uint8_t b[4] = {0, 0, 0, 0};
    uint32_t size = 4;
    RegStatus st = regQueryValue(reg, key, name, nullptr, b, &size);
    if (st == kRegOk) {
        out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return st;
}

RegStatus regDeleteValue(Registry& reg, const RegKey& key, std::string_view name) {
    KeyAccess a(reg, key, Access::Write);
    if (a.status != kRegOk) {
        return a.status;
    }
    Stmt del(a.db, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
    if (!del.ok()) {
        return kRegFailed;
    }
    del.bind(1, a.id);
    del.bind(2, asciiLowered(name));
    if (del.step() != SQLITE_DONE) {
        return kRegFailed;
    }
    bool deleted = sqlite3_changes(a.db) > 0;
    if (!a.txn->commit()) {
        return kRegFailed;
    }
    return deleted ? kRegOk : kRegFileNotFound;
}

RegStatus regEnumKey(Registry& reg, const RegKey& key, uint32_t index, std::string& name) {
    KeyAccess a(reg, key, Access::Read);
    if (a.status != kRegOk) {
        return a.status;
    }
    Stmt q(a.db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    if (!q.ok()) {
        return kRegFailed;
    }
    q.bind(1, a.id);
    q.bind(2, int64_t(index));
    int rc = q.step();
    if (rc == SQLITE_ROW) {
        name = q.colText(0);
        return kRegOk;
    }
    return rc == SQLITE_DONE ? kRegNoMoreItems : kRegFailed;
}

RegStatus regEnumValue(Registry& reg, const RegKey& key, uint32_t index, std::string& name,
                       uint32_t* type, std::vector<uint8_t>* data) {
    KeyAccess a(reg, key, Access::Read);
    if (a.status != kRegOk) {
        return a.status;
    }
    Stmt q(a.db,
           "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    if (!q.ok()) {
        return kRegFailed;
    }
    q.bind(1, a.id);
    q.bind(2, int64_t(index));
    int rc = q.step();
    if (rc != SQLITE_ROW) {
        return rc == SQLITE_DONE ? kRegNoMoreItems : kRegFailed;
    }
    name = q.colText(0);
    if (type) {
        *type = uint32_t(q.colInt(1));
    }
    if (data) {
        *data = q.colBlob(2);
    }
    return kRegOk;
}

RegStatus regDeleteKey(Registry& reg, const RegKey& parent, std::string_view subPath) {
    KeyAccess a(reg, regSubKey(parent, subPath), Access::Write,
                splitPath(subPath).empty() ? kRegBadKey : kRegOk);
    if (a.status != kRegOk) {
        return a.status;
    }
    Stmt kids(a.db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    if (!kids.ok()) {
        return kRegFailed;
    }
    kids.bind(1, a.id);
    int rc = kids.step();
    if (rc == SQLITE_ROW) {
        return kRegAccessDenied;
    }
    if (rc != SQLITE_DONE || !deleteSubtree(a.db, a.id)) {
        return kRegFailed;
    }
    return a.txn->commit() ? kRegOk : kRegFailed;
}

RegStatus regDeleteTree(Registry& reg, const RegKey& parent, std::string_view subPath) {
    KeyAccess a(reg, regSubKey(parent, subPath), Access::Write,
                splitPath(subPath).empty() ? kRegBadKey : kRegOk);
    if (a.status != kRegOk) {
        return a.status;
    }
    if (!deleteSubtree(a.db, a.id)) {
        return kRegFailed;
    }
    return a.txn->commit() ? kRegOk : kRegFailed;
}

}  // namespace vivix
