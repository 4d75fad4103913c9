#include "app/cli/CliOutput.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <thread>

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

unsigned MachineCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

bool ParseCount(const std::string& text, unsigned long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
        return false;
    value = std::stoul(text);
    return value > 0;
}
