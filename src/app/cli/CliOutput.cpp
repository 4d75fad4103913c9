#include "app/cli/CliOutput.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <thread>

namespace {
thread_local CCliTellSink* t_pSink = nullptr;

void TellWriteFailure(const std::string& text, int err) {
    if (t_pSink)
        t_pSink->m_nWriteError = err;
    CliTell(text);
}

std::string Reason(const CFileException& e) {
    return !e.m_strReason.empty() ? e.m_strReason : std::strerror(e.m_lOsError ? e.m_lOsError : EIO);
}
} // namespace

bool WriteOutputFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    CAtomicFile out;
    CFileException fe;
    if (!out.Open(path, &fe)) {
        TellWriteFailure("cannot create " + path + ": " + Reason(fe), fe.m_lOsError);
        return false;
    }
    // Whole rows go out in large writes.
    out.SetBufferSize(1 << 18);
    errno = 0;
    if (!write(out.Stream())) {
        const int err = errno ? errno : EIO;
        out.Abort();
        if (err == ECANCELED)
            return false;
        TellWriteFailure("cannot write " + path + ": " + std::strerror(err), err);
        return false;
    }
    if (!out.Commit(&fe)) {
        TellWriteFailure("cannot write " + path + ": " + Reason(fe), fe.m_lOsError);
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

void CliTell(const std::string& text) {
    if (t_pSink)
        t_pSink->m_messages.push_back(text);
    else
        std::fprintf(stderr, "keldan-cli: %s\n", text.c_str());
}

CCliTellSink::CCliTellSink() : m_pOuter(t_pSink) {
    t_pSink = this;
}
CCliTellSink::~CCliTellSink() {
    t_pSink = m_pOuter;
}
