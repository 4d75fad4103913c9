/*
 * Gives the command line tool its messages, its all-or-nothing output files and a few text and
 * machine helpers. CliTell prints a message or, while a sink exists on the calling thread, stores
 * it there; WriteOutputFile reports its failures the same way and also leaves the error number in
 * the sink. Utf8SequenceAt is the one place that decides what valid UTF-8 is, and the two
 * functions after it walk a text with it.
 */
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
    // Cleared so that a failure which sets no errno is told as EIO and not with a stale error from
    // earlier.
    errno = 0;
    if (!write(out.Stream())) {
        // Saved before Abort, whose own system calls may change errno.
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

// at must lie inside the text. For E2 82 AC the first byte gives n = 3 and both others are in
// range, so the result is 3. ED A0 80 gives 0, because A0 is above the 9F allowed after ED.
size_t Utf8SequenceAt(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    if (c < 0x80)
        return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        // A continuation byte, C0 or C1 (always overlong), or F5 and above cannot start a
        // sequence.
        return 0;
    }
    if (at + n > text.size() || byte(at + 1) < lo || byte(at + 1) > hi)
        return 0;
    for (size_t i = 2; i < n; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return n;
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string PercentEscapeInvalidUtf8(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        // "%" is escaped too, or a literal "%41" could not be told from an escaped byte. An
        // invalid byte moves on by one only, so a valid sequence right after it is kept: "a%"
        // followed by FF becomes "a%25%FF".
        if (n == 0 || text[i] == '%') {
            const auto c = static_cast<unsigned char>(text[i]);
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

unsigned MachineCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

bool ParseCount(const std::string& text, unsigned long& value) {
    // The limit of six digits keeps stoul far from overflow. value is left alone on this path, but
    // "0" is stored before it is refused.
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

// Sinks on one thread nest: the newest gets the messages, and its end puts the outer one back.
// They must therefore end in reverse order, on the thread that made them.
CCliTellSink::CCliTellSink() : m_pOuter(t_pSink) {
    t_pSink = this;
}
CCliTellSink::~CCliTellSink() {
    t_pSink = m_pOuter;
}
