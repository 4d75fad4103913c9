/*
 * Runs the caller's writer on a temporary file and commits it only once the writer has succeeded;
 * each failure is told on standard error with its reason and returns false.
 */
#include "app/cli/CliOutput.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>

namespace {
std::string Reason(const CFileException& e) {
    return !e.m_strReason.empty() ? e.m_strReason : std::strerror(e.m_lOsError ? e.m_lOsError : EIO);
}
} // namespace

bool WriteOutputFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    CAtomicFile out;
    CFileException fe;
    if (!out.Open(path, &fe)) {
        std::fprintf(stderr, "keldan-cli: cannot create %s: %s\n", path.c_str(), Reason(fe).c_str());
        return false;
    }
    // Whole rows go out in large writes.
    out.SetBufferSize(1 << 18);
    // Cleared first so that a stale error is not reported; a writer that fails without setting
    // errno is told as EIO.
    errno = 0;
    if (!write(out.Stream())) {
        const int err = errno ? errno : EIO;
        out.Abort();
        std::fprintf(stderr, "keldan-cli: cannot write %s: %s\n", path.c_str(), std::strerror(err));
        return false;
    }
    if (!out.Commit(&fe)) {
        std::fprintf(stderr, "keldan-cli: cannot write %s: %s\n", path.c_str(), Reason(fe).c_str());
        return false;
    }
    return true;
}
