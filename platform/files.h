// Files with the platform's rules: '/' joins, case-blind wildcard search, the read-only
// attribute as the owner write bit, deletes that refuse read-only files, atomic whole-file writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace vivix {

// a + "/" + b, without doubling a '/' already there; either part may be empty.
std::string joinPath(std::string_view a, std::string_view b);
// True when name matches pattern ('*' any run, '?' one character) without case; "*.*" matches
// every name, as the platform's search did.
bool wildcardMatch(std::string_view pattern, std::string_view name);

enum class FindKind { any, files, folders };
// Names (not paths) of the entries of folder matching pattern, sorted without case ("." and
// ".." never). Empty when the folder is missing.
std::vector<std::string> findFiles(const std::string& folder, std::string_view pattern,
                                   FindKind kind = FindKind::any);

bool fileExists(const std::string& path);  // a file or a folder
// Whether the file opens for reading: a failure "\"<path>\" cannot be read: <the system's
// reason>".
Result checkReadable(const std::string& path);
bool isFolder(const std::string& path);
// The read-only attribute: the owner write bit is clear.
bool isReadOnly(const std::string& path);
bool setReadOnly(const std::string& path, bool readOnly);

// Copies a file with its attributes. With failIfExists an existing target fails; a read-only
// target always fails. The target lands atomically.
bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
// Moves (renames) a file or folder; an existing target fails unless replaceExisting.
bool moveFile(const std::string& from, const std::string& to, bool replaceExisting = false);
// Deletes a file; refuses a read-only file as the platform did.
bool deleteFile(const std::string& path);
// Deletes a file; when that fails, clears its read-only attribute and tries once more.
bool deleteFileClearingAttributes(const std::string& path);
// Removes an empty folder.
bool removeFolder(const std::string& path);
// Makes path and every missing parent. True when it exists as a folder afterwards.
bool makeFolders(const std::string& path);

// A name for a new file beside `path`, unique to this process and call, that no search for
// `path`'s extension matches: "<folder>/.<name>.tmp-<pid>-<n>". Every temporary file of the
// program is named so, and removeStaleTemporaries matches exactly these names.
std::string temporaryPathBeside(const std::string& path);
// Removes the temporary files in `folder` (temporaryPathBeside's names, also those of older
// versions) whose writing process no longer runs; returns how many.
int removeStaleTemporaries(const std::string& folder);

// Puts a temporary file that a library wrote (named by temporaryPathBeside(path)) into place as
// writeFileAtomic does: fsync, rename over path, a sync of the folder. A read-only target is
// refused; the temporary is removed on failure.
bool commitTemporaryFile(const std::string& temp, const std::string& path);

// Writes bytes as the whole file: temp file in the same folder, fsync, rename.
bool writeFileAtomic(const std::string& path, std::string_view bytes);
bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads the whole file into out. False (out empty) when it cannot be read.
bool readFile(const std::string& path, std::string& out);
bool readFile(const std::string& path, std::vector<uint8_t>& out);
// Reads at most maxBytes of a regular file (never a pipe, device or folder) into out. False (out
// empty) when it is not one or cannot be read.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out);

}  // namespace vivix
