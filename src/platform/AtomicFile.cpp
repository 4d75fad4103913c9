#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void Fill(CFileException* pError, int err, const std::string& path, const std::string& reason = {}) {
    if (!pError)
        return;
    pError->m_cause = reason.empty() ? CFileException::OsErrorToCause(err) : CFileException::accessDenied;
    pError->m_lOsError = err;
    pError->m_strFileName = path;
    pError->m_strReason = reason;
}

mode_t CurrentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

} // namespace

bool CAtomicFile::ResolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0)
            return true; // gone meanwhile: the path is written as it stands
        std::string next(buf.data(), static_cast<size_t>(n));
        if (next.empty() || next[0] != '/') {
            const std::string dir = DirectoryOf(target);
            next = (dir == "/" ? "" : dir) + "/" + next;
        }
        target = next;
    }
    errno = ELOOP;
    return false;
}

CAtomicFile::~CAtomicFile() {
    Abort();
}

bool CAtomicFile::Open(const std::string& path, CFileException* pError) {
    Abort();
    m_strPath = path;
    if (path.empty()) {
        Fill(pError, ENOENT, path);
        return false;
    }
    if (!ResolveLinks(path, m_strTarget)) {
        Fill(pError, errno, path);
        return false;
    }
    struct stat st {};
    m_bExisted = stat(m_strTarget.c_str(), &st) == 0;
    if (m_bExisted) {
        if (!S_ISREG(st.st_mode)) {
            Fill(pError, S_ISDIR(st.st_mode) ? EISDIR : ENODEV, path, NonRegularReason(st.st_mode));
            return false;
        }
        // Renaming would replace a read-only file that opening it for writing could not: keep its meaning.
        if (!(st.st_mode & S_IWUSR) || access(m_strTarget.c_str(), W_OK) != 0) {
            Fill(pError, EACCES, path);
            return false;
        }
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    } else if (errno != ENOENT) {
        Fill(pError, errno, path);
        return false;
    } else {
        m_mode = 0666 & ~CurrentUmask();
    }

    // A hidden name beside the target: same directory, so the rename stays on one file system.
    const std::string dir = DirectoryOf(m_strTarget);
    const size_t slash = m_strTarget.rfind('/');
    const std::string name = slash == std::string::npos ? m_strTarget : m_strTarget.substr(slash + 1);
    // A name near the file system's limit of 255 bytes would leave no room for the suffix.
    const std::string stem = name.size() <= 200 ? name : "keldan";
    std::string tmpl = (dir == "/" ? "" : dir) + "/." + stem + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        Fill(pError, errno, path);
        return false;
    }
    m_strTemp.assign(buf.data());
    std::FILE* fp = fdopen(fd, "w+b");
    if (!fp) {
        const int err = errno;
        ::close(fd);
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
        Fill(pError, err, path);
        return false;
    }
    m_file.m_fp = fp;
    m_file.m_strPath = path;
    return true;
}

void CAtomicFile::SetBufferSize(size_t bytes) {
    if (!m_file.m_fp)
        return;
    m_buffer.resize(bytes);
    std::setvbuf(m_file.m_fp, m_buffer.data(), _IOFBF, m_buffer.size());
}

bool CAtomicFile::Commit(CFileException* pError) {
    std::FILE* fp = m_file.m_fp;
    if (!fp || m_strTemp.empty()) {
        Fill(pError, EBADF, m_strPath);
        return false;
    }
    int err = 0;
    if (std::fflush(fp) != 0 || std::ferror(fp))
        err = errno ? errno : EIO;
    const int fd = fileno(fp);
    if (!err && m_bExisted && (m_uid != geteuid() || m_gid != getegid()))
        (void)fchown(fd, m_uid, m_gid); // only where allowed; the mode is kept either way
    if (!err && fchmod(fd, m_mode) != 0)
        err = errno;
    if (!err && m_bSync && fsync(fd) != 0)
        err = errno;
    m_file.m_fp = nullptr;
    if (std::fclose(fp) != 0 && !err)
        err = errno ? errno : EIO;
    if (!err && std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        err = errno;
    if (err) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
        Fill(pError, err, m_strPath);
        return false;
    }
    m_strTemp.clear();
    if (m_bSync) {
        // The rename itself on the disk too.
        const int dfd = ::open(DirectoryOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

void CAtomicFile::Abort() {
    m_file.Abort();
    if (!m_strTemp.empty()) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}
