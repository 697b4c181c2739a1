/*
 * Turns system error numbers into Result values: systemFailure joins the caller's words to the
 * system's text and takes the kind from failureKindOfErrno.
 */
#include "platform/result.h"

#include <cerrno>
#include <cstring>

namespace vivix {

FailureKind failureKindOfErrno(int errnum) {
    switch (errnum) {
        // Zero carries no reason, yet the caller is reporting a failure, so it must not map to
        // `none`.
        case 0:
            return FailureKind::other;
        case ENOENT:
        case ENOTDIR:
            return FailureKind::notFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return FailureKind::denied;
        case ENOSPC:
        case EDQUOT:
            return FailureKind::noSpace;
        case ENAMETOOLONG:
        case EINVAL:
            return FailureKind::badName;
        default:
            return FailureKind::other;
    }
}

Result systemFailure(std::string_view what, int errnum) {
    char buffer[256];
    // The GNU strerror_r: thread-safe, returns the text (in buffer or a static string).
    const char* text = errnum != 0 ? strerror_r(errnum, buffer, sizeof buffer) : "unknown error";
    // Joining copies the text, which may lie in the local buffer.
    return failed(failureKindOfErrno(errnum), std::string(what) + ": " + text);
}

}  // namespace vivix
