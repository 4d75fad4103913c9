/*
 * Replaces a file by writing the new contents to a temporary beside it and renaming that over the
 * destination. Open takes one of two routes: below the root of a live CBeneath it walks down
 * folder descriptors that refuse links, otherwise it follows links and works with path names.
 * m_nDirFd records the choice (-1 on the path route), and Commit and RemoveTemporary branch on it.
 * A non-empty m_strTemp means a temporary still has to be removed, so Commit clears it after the
 * rename. Callers go through Open, the writes, then Commit; without Commit the destructor discards
 * the data.
 */
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// "a.png" gives ".", "/a.png" gives "/" and "/out/a.png" gives "/out". The root keeps its slash,
// so callers that append "/" replace it by an empty string first.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A given reason forces accessDenied whatever err is: ENODEV for a FIFO would map to generic by
// number alone. A null pError means the caller wants no details.
void Fill(CFileException* pError, int err, const std::string& path, const std::string& reason = {}) {
    if (!pError)
        return;
    pError->m_cause = reason.empty() ? CFileException::OsErrorToCause(err) : CFileException::accessDenied;
    pError->m_lOsError = err;
    pError->m_strFileName = path;
    pError->m_strReason = reason;
}

// The innermost live CBeneath of this thread, null when there is none. Being per thread, it leaves
// files opened by other threads alone.
thread_local const CAtomicFile::CBeneath* t_pBeneath = nullptr;

// The components of path below root ("a/b/c.png" of "/out/a/b/c.png"), or none when path does not lie
// below root.
bool ComponentsBelow(const std::string& root, const std::string& path, std::vector<std::string>& parts) {
    // Trailing slashes go so that "/out/" and "/out" compare alike; a root of "/" keeps its only
    // one.
    std::string r = root;
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    // The character after the prefix must be a slash, or "/outer/x" would count as below "/out".
    // The root itself is refused too, as it leaves no component.
    if (path.size() <= r.size() || path.compare(0, r.size(), r) != 0 || (r != "/" && path[r.size()] != '/'))
        return false;
    parts.clear();
    size_t at = r.size();
    while (at < path.size()) {
        // Runs of slashes yield no empty component: "/out//a/b.png" below "/out" gives "a" and
        // "b.png".
        while (at < path.size() && path[at] == '/')
            ++at;
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end;
    }
    // "." and ".." are refused because a name check cannot tell where they lead, and ".." could
    // climb above root.
    for (const std::string& p : parts)
        if (p == "." || p == "..")
            return false;
    return !parts.empty();
}

// The folder holding the last of parts, opened component by component from root without following a
// link (made when bMake and missing). The descriptor, or -1 with errno set.
int OpenFolderBeneath(const std::string& root, const std::vector<std::string>& parts, size_t count,
                      bool bMake) {
    // No O_NOFOLLOW here: root may itself be a link, and the ban on links starts with the first
    // component below it.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; fd >= 0 && i < count; ++i) {
        int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && bMake) {
            // EEXIST is no failure: someone else made the entry since the openat above. The second
            // openat then decides whether it is a real folder.
            if (mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
                const int err = errno;
                ::close(fd);
                errno = err;
                return -1;
            }
            next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Saved before close, which may change errno. The value matters only when next is -1.
        const int err = errno;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            errno = err; // ELOOP for a link (O_NOFOLLOW), ENOTDIR for a file on the way
            return -1;
        }
    }
    return fd;
}

// umask can only be read by setting it, so a passing value is set and the former mask put back.
mode_t CurrentUmask() {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

} // namespace

// Follows at most 40 links, then gives up with ELOOP, which also ends a loop of links. A path that
// does not exist counts as resolved, so a dangling link yields the missing file it names, to be
// created there.
bool CAtomicFile::ResolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        // Some file systems report a size of 0 for a link, hence the fallback to PATH_MAX.
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0)
            return true; // gone meanwhile: the path is written as it stands
        std::string next(buf.data(), static_cast<size_t>(n));
        // A relative link is read from the folder of the link, not from the working directory:
        // "/a/b" pointing to "c.png" becomes "/a/c.png".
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

// Scopes nest as a stack through m_pOuter, so they must end on the thread that began them and in
// reverse order. Otherwise t_pBeneath would be left pointing at a dead object.
CAtomicFile::CBeneath::CBeneath(std::string root) : m_strRoot(std::move(root)), m_pOuter(t_pBeneath) {
    t_pBeneath = this;
}
CAtomicFile::CBeneath::~CBeneath() {
    t_pBeneath = m_pOuter;
}

int CAtomicFile::MakeFoldersBeneath(const std::string& root, const std::string& path) {
    std::vector<std::string> parts;
    // The added "/x" stands for a file name, so that the last real component counts as a folder.
    // For "/out/a/b" below "/out" the parts are a, b and x, and the first two are opened or made.
    // When path is root itself, only root is opened.
    if (!ComponentsBelow(root, path + "/x", parts))
        return EINVAL;
    const int fd = OpenFolderBeneath(root, parts, parts.size() - 1, true);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Open calls this only after ComponentsBelow accepted the same path, so parts holds at least the
// file name and parts.size() - 1 cannot wrap. On failure m_nDirFd may stay open; the next Abort
// closes it.
bool CAtomicFile::OpenBeneath(const std::string& root, CFileException* pError) {
    std::vector<std::string> parts;
    ComponentsBelow(root, m_strPath, parts);
    m_nDirFd = OpenFolderBeneath(root, parts, parts.size() - 1, true);
    if (m_nDirFd < 0) {
        const int err = errno;
        Fill(pError, err, m_strPath,
             err == ELOOP || err == ENOTDIR
                 ? "a folder on the way below " + root + " is a symbolic link or no folder"
                 : std::string());
        return false;
    }
    m_strLeaf = parts.back();
    m_strTarget = m_strPath;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes this describe a link itself, so that it can be refused below
    // instead of its target being examined.
    m_bExisted = fstatat(m_nDirFd, m_strLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (m_bExisted) {
        if (S_ISLNK(st.st_mode)) {
            Fill(pError, ELOOP, m_strPath, "it is a symbolic link, which is not followed below " + root);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            Fill(pError, S_ISDIR(st.st_mode) ? EISDIR : ENODEV, m_strPath, NonRegularReason(st.st_mode));
            return false;
        }
        // The owner's write bit is tested by itself because the access check passes for root even
        // on a read-only file.
        if (!(st.st_mode & S_IWUSR) ||
            faccessat(m_nDirFd, m_strLeaf.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
            Fill(pError, EACCES, m_strPath);
            return false;
        }
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    } else if (errno != ENOENT) {
        Fill(pError, errno, m_strPath);
        return false;
    } else {
        // The mode a newly created file would usually get: with a umask of 022 it is 0644. Commit
        // applies it, as the temporary starts out as 0600.
        m_mode = 0666 & ~CurrentUmask();
    }
    // The temporary's name adds a dot and a suffix of 7 characters, so it has at most 208 bytes.
    const std::string stem = m_strLeaf.size() <= 200 ? m_strLeaf : "keldan";
    int fd = -1;
    // O_EXCL turns a name already taken into EEXIST, and only that error is worth another try with
    // a new suffix. The counter keeps names apart within the process, the process id between
    // processes.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char suffix[16];
        static std::atomic<unsigned> counter{0};
        const unsigned n = unsigned(getpid()) * 2654435761u + counter++ * 40503u + unsigned(attempt);
        std::snprintf(suffix, sizeof suffix, ".%06x", n & 0xFFFFFF);
        m_strTempLeaf = "." + stem + suffix;
        fd =
            openat(m_nDirFd, m_strTempLeaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        Fill(pError, errno, m_strPath);
        m_strTempLeaf.clear();
        return false;
    }
    std::FILE* fp = fdopen(fd, "w+b");
    if (!fp) {
        const int err = errno;
        ::close(fd);
        // m_strTemp is not set yet, so RemoveTemporary would skip this file and it has to be
        // removed here.
        unlinkat(m_nDirFd, m_strTempLeaf.c_str(), 0);
        m_strTempLeaf.clear();
        Fill(pError, err, m_strPath);
        return false;
    }
    m_strTemp = m_strPath + "/" + m_strTempLeaf; // marks a temporary to remove; removed relative to m_nDirFd
    m_file.m_fp = fp;
    // Exceptions raised by writes then name the destination the caller asked for, not the
    // temporary.
    m_file.m_strPath = m_strPath;
    return true;
}

bool CAtomicFile::Open(const std::string& path, CFileException* pError) {
    // Drops an uncommitted earlier file and resets m_nDirFd to -1, which the path route relies on
    // when Commit chooses its rename.
    Abort();
    m_strPath = path;
    if (path.empty()) {
        Fill(pError, ENOENT, path);
        return false;
    }
    std::vector<std::string> parts;
    if (t_pBeneath && ComponentsBelow(t_pBeneath->GetRoot(), path, parts))
        return OpenBeneath(t_pBeneath->GetRoot(), pError);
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
    // "/out/a.png" gives "/out/.a.png.XXXXXX", and a bare "a.png" gives "./.a.png.XXXXXX".
    std::string tmpl = (dir == "/" ? "" : dir) + "/." + stem + ".XXXXXX";
    // mkostemp writes the chosen name over the X characters, so it needs a writable, terminated
    // buffer.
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

// The stream works directly in m_buffer, which must therefore stay in place until the stream is
// closed. Without an open stream nothing happens.
void CAtomicFile::SetBufferSize(size_t bytes) {
    if (!m_file.m_fp)
        return;
    m_buffer.resize(bytes);
    std::setvbuf(m_file.m_fp, m_buffer.data(), _IOFBF, m_buffer.size());
}

bool CAtomicFile::Commit(CFileException* pError) {
    std::FILE* fp = m_file.m_fp;
    // Reached when Open did not succeed or the file was already committed or aborted.
    if (!fp || m_strTemp.empty()) {
        Fill(pError, EBADF, m_strPath);
        return false;
    }
    // The first error is kept and makes the later steps fall through, but the stream is closed in
    // every case.
    int err = 0;
    // ferror catches a failed earlier write that the caller did not notice and that this flush
    // need not report again.
    if (std::fflush(fp) != 0 || std::ferror(fp))
        err = errno ? errno : EIO;
    const int fd = fileno(fp);
    // The owner is set before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits, which fchmod then restores.
    if (!err && m_bExisted && (m_uid != geteuid() || m_gid != getegid()))
        (void)fchown(fd, m_uid, m_gid); // only where allowed; the mode is kept either way
    if (!err && fchmod(fd, m_mode) != 0)
        err = errno;
    if (!err && m_bSync && fsync(fd) != 0)
        err = errno;
    // Cleared first, since fclose ends the stream even when it fails and Abort must not close it
    // again.
    m_file.m_fp = nullptr;
    if (std::fclose(fp) != 0 && !err)
        err = errno ? errno : EIO;
    // Both names are relative to the open folder, so the rename stays in it even if a folder on
    // the path has been replaced since Open.
    if (!err && m_nDirFd >= 0 && renameat(m_nDirFd, m_strTempLeaf.c_str(), m_nDirFd, m_strLeaf.c_str()) != 0)
        err = errno;
    if (!err && m_nDirFd < 0 && std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        err = errno;
    if (err) {
        RemoveTemporary();
        Fill(pError, err, m_strPath);
        return false;
    }
    m_strTemp.clear();
    m_strTempLeaf.clear();
    if (m_bSync && m_nDirFd >= 0) {
        // Puts the rename itself on the disk. The result is not checked, as the new file is
        // already in place.
        fsync(m_nDirFd);
    } else if (m_bSync) {
        // The rename itself on the disk too.
        const int dfd = ::open(DirectoryOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

void CAtomicFile::RemoveTemporary() {
    if (!m_strTemp.empty()) {
        if (m_nDirFd >= 0)
            unlinkat(m_nDirFd, m_strTempLeaf.c_str(), 0);
        else
            unlink(m_strTemp.c_str());
    }
    m_strTemp.clear();
    m_strTempLeaf.clear();
}

void CAtomicFile::Abort() {
    m_file.Abort();
    // Must come before m_nDirFd is closed: below a root, the temporary can be removed only
    // relative to that folder. Calling Abort again does nothing.
    RemoveTemporary();
    if (m_nDirFd >= 0) {
        ::close(m_nDirFd);
        m_nDirFd = -1;
    }
}
