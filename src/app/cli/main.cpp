// keldan-cli: headless access to the document open sequence, for scripts.
#include "app/cli/Commands.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
void Usage(std::FILE* out) {
    std::fputs(
        "usage: keldan-cli info FILE [--json] [--checksums] [--pixels OUT.pgm] [--samples OUT.pgm]\n"
        "       keldan-cli export FILE OUT.bmp|OUT.png|OUT.npy [--auto|--no-auto] [--palette PALFILE]\n"
        "                         [--ends LOW HIGH] [--ends-value LO HI] [--brightness B] [--contrast C]\n"
        "                         [--negative] [--stretch minmax|percent[:A,B]|equalize|log|sqrt|zscale]\n"
        "       keldan-cli export --to DIR [--format png|bmp|npy] [-j N] [--shard K/N] [--overwrite]\n"
        "                         [--jsonl] [--quiet] [--top DIR] [display options] PATH...\n"
        "       keldan-cli sheet OUT.png [--columns N] [--size PX] PATH...\n"
        "       keldan-cli probe FILE LINE SAMPLE [--band N] [--json]\n"
        "       keldan-cli spectrum FILE LINE SAMPLE [--box H W] [--json|--csv]\n"
        "       keldan-cli profile FILE L1 S1 L2 S2 [--band N] [--json|--csv]\n"
        "       keldan-cli stats FILE [--region LINE SAMPLE HEIGHT WIDTH] [--band N] [--json|--csv]\n"
        "       keldan-cli walk FILE [--back] [--limit N] [--top DIR] [-0|--json]\n",
        out);
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    const char* cmd = argv[1];
    if (!std::strcmp(cmd, "--help") || !std::strcmp(cmd, "-h")) {
        Usage(stdout);
        return 0;
    }
    if (!std::strcmp(cmd, "info"))
        return CmdInfo(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "export"))
        return CmdExport(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "probe"))
        return CmdProbe(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "spectrum"))
        return CmdSpectrum(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "profile"))
        return CmdProfile(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "stats"))
        return CmdStats(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "walk"))
        return CmdWalk(argc - 2, argv + 2);
    if (!std::strcmp(cmd, "sheet"))
        return CmdSheet(argc - 2, argv + 2);
    std::fprintf(stderr, "keldan-cli: unknown command '%s'\n", cmd);
    Usage(stderr);
    return 2;
}

// The system error of the first write to standard output that failed: by the time the stream is
// flushed at the end, the errno of a failed printf (ENOSPC on a full disk) is long gone.
int g_nStdoutError = 0;

ssize_t WriteStdout(void*, const char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!g_nStdoutError)
                g_nStdoutError = n < 0 ? errno : EIO;
            return done > 0 ? ssize_t(done) : -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

// Standard output through a stream that keeps the cause of its first failed write.
void KeepStdoutErrors() {
    cookie_io_functions_t io{};
    io.write = WriteStdout;
    std::FILE* fp = fopencookie(nullptr, "w", io);
    if (!fp)
        return;
    if (isatty(STDOUT_FILENO))
        std::setvbuf(fp, nullptr, _IOLBF, 0);
    else
        std::setvbuf(fp, nullptr, _IOFBF, 1 << 16);
    std::fflush(stdout);
    stdout = fp;
}

// Whatever went to standard output must have arrived (a full disk, a closed pipe): a lost write is a
// failed run.
bool StandardOutputWritten() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int err = g_nStdoutError ? g_nStdoutError : errno;
    const bool closed = std::fclose(stdout) == 0;
    if (!closed && !err)
        err = errno;
    if (flushed && closed)
        return true;
    std::fprintf(stderr, "keldan-cli: cannot write the output: %s\n", std::strerror(err ? err : EIO));
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG like a full disk, and the temporary files are
    // removed, instead of the process being killed half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    KeepStdoutErrors();
    const int rc = Run(argc, argv);
    if (!StandardOutputWritten())
        return rc ? rc : 1;
    return rc;
}
