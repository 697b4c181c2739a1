// The outcome of an operation that crosses a subsystem border: success, or a failure with a
// reason a user can read (what failed and why, in the words of the library or the system that
// refused) and, for callers that decide on it, the kind of the failure. Errors travel as these
// values, never as exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vivix {

enum class FailureKind : uint8_t {
    none,         // success
    notFound,     // the file, key or display asked for does not exist
    denied,       // no permission, a read-only file, folder or database
    noSpace,      // the disk or a quota is full
    badName,      // a name the file system cannot hold
    damaged,      // content that is not in the format it should be
    unavailable,  // a server or device that is not there (the sound server)
    other,
};

struct Result {
    FailureKind kind = FailureKind::none;
    std::string reason;  // empty on success

    bool ok() const { return kind == FailureKind::none; }
    explicit operator bool() const { return ok(); }
};

inline Result succeeded() {
    return {};
}
inline Result failed(FailureKind kind, std::string reason) {
    return {kind == FailureKind::none ? FailureKind::other : kind, std::move(reason)};
}
// The kind of a failure that the system reported as `errnum`.
FailureKind failureKindOfErrno(int errnum);
// "<what>: <the system's text for errnum>", of the matching kind. Any thread.
Result systemFailure(std::string_view what, int errnum);

}  // namespace vivix
