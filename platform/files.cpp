/*
 * Finds, reads, copies, moves and deletes files, and replaces their content so that a reader sees
 * either the old or the new bytes. Writes and copies go to a hidden temporary in the target's
 * folder, which is flushed and then renamed over the target. The temporary's name carries the
 * writer's process id, and removeStaleTemporaries reads it back to delete what dead processes
 * left, so the code that makes the names and the code that parses them must change together.
 * Failures come back as false or an empty list, often with the cause in errno.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/ascii.h"

namespace vivix {

namespace {

bool lessWithoutCase(const std::string& a, const std::string& b) {
    const int c = compareAsciiNoCase(a, b);
    return c != 0 ? c < 0 : a < b;  // names differing only in case: a stable order all the same
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was accepted until
        // nothing is left.
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For a file directly under the root the part before the slash is empty, so "/" is returned in
    // its place.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a finished rename durable, since the new name lives in the folder and not in the file.
// Failure is ignored: by then the file is already in place.
void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

constexpr std::string_view kTempMark = ".tmp-";

// The writing process of a name that temporaryPathBeside made ("<...>.tmp-<pid>-<n>"), or of the
// names older versions left ("<...>.tmp<pid>.<n>" and ".save-<pid>-<n>.tmp"); 0 for any other
// name. A temporary of a temporary ends with the suffix of the inner writer's call.
long temporaryOwner(std::string_view name) {
    if (name.empty() || name[0] != '.') {
        return 0;
    }
    auto digitsAt = [&](size_t from, size_t to) {
        if (from >= to || to > name.size()) {
            return false;
        }
        for (size_t i = from; i < to; ++i) {
            if (name[i] < '0' || name[i] > '9') {
                return false;
            }
        }
        return true;
    };
    auto number = [&](size_t from, size_t to) {
        // More than nine digits count as no owner, which keeps std::stol from throwing on an
        // overlong number; the file is then left alone.
        return to - from > 9 ? 0L : std::stol(std::string(name.substr(from, to - from)));
    };
    // ".tmp-<pid>-<n>" and the older ".tmp<pid>.<n>": the last such suffix names the writer.
    const size_t last = name.rfind(".tmp");
    // With ".a.txt.tmp-12-0" last is 6, from is 11 and split is 13, so the digits between them
    // give process 12. Requiring last > 0 demands some name in front of the suffix.
    if (last != std::string_view::npos && last > 0) {
        const bool dashed = name.substr(last).starts_with(kTempMark);
        const size_t from = last + (dashed ? kTempMark.size() : 4);
        const size_t split = name.find(dashed ? '-' : '.', from);
        if (split != std::string_view::npos && digitsAt(from, split) &&
            digitsAt(split + 1, name.size())) {
            return number(from, split);
        }
    }
    // ".save-<pid>-<n>.tmp", the display writer's own older name.
    constexpr std::string_view kOldSave = ".save-";
    if (name.starts_with(kOldSave) && name.ends_with(".tmp")) {
        const size_t split = name.find('-', kOldSave.size());
        if (split != std::string_view::npos && digitsAt(kOldSave.size(), split) &&
            digitsAt(split + 1, name.size() - 4)) {
            return number(kOldSave.size(), split);
        }
    }
    return 0;
}

// Writes path through a temp file beside it: fill(fd) writes the content, then fsync, the mode
// (keepMode < 0: the umask's default), rename and a sync of the folder.
bool writeThroughTemp(const std::string& path, int keepMode, const std::function<bool(int)>& fill) {
    std::string folder = folderOf(path);
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name that is already taken, so two writers never share a temporary. Each
    // retry draws a fresh counter value; an error other than EEXIST would not go away with another
    // name and ends the attempt.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryPathBeside(path);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    // The content must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file. fchmod sets the exact mode, which the 0666 given to open cannot
    // do because the umask trims it.
    bool ok = fill(fd) && (keepMode < 0 || fchmod(fd, mode_t(keepMode)) == 0) && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even after a failure,
    // and a write error reported only at close still stops the rename.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) {
        syncFolder(folder);
        return true;
    }
    const int cause = errno;  // the caller reports why the write failed, not the clean-up's fate
    unlink(temp.c_str());
    errno = cause;
    return false;
}

// The platform refused to overwrite a read-only file.
bool targetWritable(const std::string& path) {
    // rename needs write permission on the folder alone and would replace a read-only file without
    // complaint, so the refusal has to be made here. A path that does not exist yet passes.
    return !fileExists(path) || (!isFolder(path) && !isReadOnly(path));
}

int existingMode(const std::string& path) {
    // The mask keeps the permission, set-id and sticky bits and drops the file type. The -1 for a
    // missing file tells writeThroughTemp to leave the umask's default.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

// Process 12 asking for "a/b.txt" first gets "a/.b.txt.tmp-12-0". The counter keeps threads of one
// process apart and the process id keeps processes apart. The leading dot is what temporaryOwner
// and the ".*" search rely on.
std::string temporaryPathBeside(const std::string& path) {
    static std::atomic<uint32_t> counter{0};
    const std::string base = path.substr(path.find_last_of('/') + 1);
    return joinPath(folderOf(path), "." + base + std::string(kTempMark) + std::to_string(getpid()) +
                                        "-" + std::to_string(counter.fetch_add(1)));
}

int removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    for (const std::string& name : findFiles(folder, ".*", FindKind::files)) {
        const long owner = temporaryOwner(name);
        // Names with this process's own id are skipped because another thread may still be writing
        // them. A missing /proc entry shows that the owner has ended; if its id has been reused
        // the file stays until a later call.
        if (owner > 0 && owner != long(getpid()) && !fileExists("/proc/" + std::to_string(owner)) &&
            unlink(joinPath(folder, name).c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

// Puts exactly one slash at the joint: "a/" and "/b" give "a/b". When either side is empty the
// other is returned unchanged, so a leading slash in b survives only if a is empty.
std::string joinPath(std::string_view a, std::string_view b) {
    if (a.empty()) {
        return std::string(b);
    }
    if (b.empty()) {
        return std::string(a);
    }
    std::string out(a);
    if (out.back() != '/') {
        out += '/';
    }
    size_t skip = 0;
    while (skip < b.size() && b[skip] == '/') {
        ++skip;
    }
    out.append(b.substr(skip));
    return out;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // Taken as "everything", so names without a dot match too, which the general matching below
    // would refuse.
    if (pattern == "*.*") {
        return true;
    }
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the latest star and lets it match nothing at first. Earlier stars need no
            // second try, because the latest one can absorb whatever they could have given up.
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the star swallows one more character and matching restarts behind it.
            // "*ab" against "aab" first pairs the 'a's, fails on 'b', then succeeds with the star
            // holding one 'a'.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::string> findFiles(const std::string& folder, std::string_view pattern,
                                   FindKind kind) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches.
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !wildcardMatch(pattern, name)) {
            continue;
        }
        if (kind != FindKind::any) {
            // isFolder follows links, so a link to a folder counts as a folder. FindKind::files
            // takes whatever is not one, including a link whose target is missing.
            bool folderEntry = isFolder(joinPath(folder, name));
            if (folderEntry != (kind == FindKind::folders)) {
                continue;
            }
        }
        names.push_back(std::move(name));
    }
    closedir(dir);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end(), lessWithoutCase);
    return names;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

Result checkReadable(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return systemFailure("\"" + path + "\" cannot be read", errno);
    }
    close(fd);
    return succeeded();
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isReadOnly(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool setReadOnly(const std::string& path, bool readOnly) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting clears all three write bits but clearing restores only the owner's: 0664 becomes
    // 0444 and then 0644. The owner's bit is the one isReadOnly tests.
    mode = readOnly ? mode_t(mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : mode_t(mode | S_IWUSR);
    return chmod(path.c_str(), mode) == 0;
}

bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (isFolder(from) || (failIfExists && fileExists(to)) || !targetWritable(to)) {
        return false;
    }
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat st {};
    // The source's mode is passed on, so the copy of a read-only file is read-only as well.
    bool ok = fstat(in, &st) == 0 && writeThroughTemp(to, int(st.st_mode & 07777), [in](int out) {
                  char buffer[65536];
                  for (;;) {
                      ssize_t n = read(in, buffer, sizeof buffer);
                      if (n == 0) {
                          return true;
                      }
                      if (n < 0) {
                          if (errno == EINTR) {
                              continue;
                          }
                          return false;
                      }
                      if (!writeAll(out, buffer, size_t(n))) {
                          return false;
                      }
                  }
              });
    close(in);
    return ok;
}

bool moveFile(const std::string& from, const std::string& to, bool replaceExisting) {
    if (!fileExists(from)) {
        return false;
    }
    if (fileExists(to) && (!replaceExisting || !targetWritable(to))) {
        return false;
    }
    if (rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // Across file systems a file is copied, then the original removed.
    if (errno != EXDEV || isFolder(from)) {
        return false;
    }
    // The original is removed only after the copy is complete. If that removal fails the result is
    // false and both files exist.
    return copyFile(from, to, false) && unlink(from.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, so the link is deleted and not its target. A link's own
    // permission bits say nothing, which is why the read-only test below leaves links out.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        // unlink would succeed on a read-only file, so the refusal is made here and errno is set
        // by hand, as no system call failed.
        errno = EACCES;
        return false;
    }
    return unlink(path.c_str()) == 0;
}

bool deleteFileClearingAttributes(const std::string& path) {
    if (deleteFile(path)) {
        return true;
    }
    return fileExists(path) && !isFolder(path) && setReadOnly(path, false) && deleteFile(path);
}

bool removeFolder(const std::string& path) {
    return rmdir(path.c_str()) == 0;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Each pass extends the prefix by one component: "a/b/c" makes "a", "a/b" and "a/b/c".
        // Searching from pos + 1 steps over a leading slash, and prefixes that end in a slash are
        // skipped.
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0777) != 0 &&
            errno != EEXIST) {
            return false;
        }
    }
    // EEXIST is also reported when a plain file holds the name, so the final check decides whether
    // the path really is a folder.
    return isFolder(path);
}

bool commitTemporaryFile(const std::string& temp, const std::string& path) {
    int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    // The temporary is used up whatever happens: it is renamed on success and unlinked on failure,
    // even when the refusal comes from a read-only target. Its mode is kept as the caller left it.
    bool ok = fd >= 0 && targetWritable(path) && fsync(fd) == 0;
    if (fd >= 0) {
        ok = close(fd) == 0 && ok;
    }
    if (ok && rename(temp.c_str(), path.c_str()) == 0) {
        syncFolder(folderOf(path));
        return true;
    }
    const int cause = errno;
    unlink(temp.c_str());
    errno = cause;
    return false;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    if (!targetWritable(path)) {
        return false;
    }
    return writeThroughTemp(path, existingMode(path),
                            [bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

template <class Buffer>
bool readWhole(const std::string& path, Buffer& out, size_t limit = SIZE_MAX,
               bool regularOnly = false) {
    out.clear();
    // Non-blocking, so that opening a pipe for a regular file's read does not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor, so they judge the very object that is read even if the
    // path changes meanwhile.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        close(fd);
        return false;
    }
    // The size is only a hint for the allocation, as it may be 0 for generated files or change
    // during the read; the loop goes by what read returns.
    out.reserve(std::min(size_t(std::max<off_t>(st.st_size, 0)), limit));
    char buffer[65536];
    while (out.size() < limit) {
        ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            close(fd);
            out.clear();
            return false;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    close(fd);
    return true;
}

}  // namespace

bool readFile(const std::string& path, std::string& out) {
    return readWhole(path, out);
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    return readWhole(path, out);
}

// Reaching maxBytes is not an error: a 250-byte file read with maxBytes 100 yields its first 100
// bytes and true. Folders, pipes and devices are refused with out left empty.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
    return readWhole(path, out, maxBytes, true);
}

}  // namespace vivix
