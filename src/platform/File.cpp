/*
 * Wraps stdio streams in a file class that raises CFileException, and opens files for reading only
 * after checking that they are regular. Reading opens go through OpenRegularFile, which
 * ReadFileHead shares, while writing opens use fopen. Open reports failure by its result and the
 * optional exception object; the operations after it throw, also when no file is open. Close
 * reports errors, whereas Abort swallows them and so serves the destructor and reopening.
 */
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

void AfxThrowMemoryException() {
    throw CMemoryException();
}

void AfxThrowFileException(int cause, const std::string& fileName, int osError) {
    throw CFileException(cause, fileName, osError);
}

// Several errors share a cause, so callers that need the difference must look at m_lOsError.
// Numbers not listed, such as ENODEV, become generic.
int CFileException::OsErrorToCause(int err) {
    switch (err) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return diskFull;
    case EIO:
        return hardIO;
    case EINVAL:
        return badSeek;
    default:
        return generic;
    }
}

// Abort rather than Close, because Close can throw and a destructor must not.
CFile::~CFile() {
    Abort();
}

std::string NonRegularReason(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "Is a directory";
    if (S_ISFIFO(mode))
        return "Not a regular file (a FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Not a regular file (a device)";
    if (S_ISSOCK(mode))
        return "Not a regular file (a socket)";
    return "Not a regular file";
}

// The type is checked on the open descriptor, not on the path beforehand, so the file examined is
// the very one that is read. O_NOCTTY keeps a terminal opened by mistake from becoming the
// controlling one.
CStdioFile OpenRegularFile(const std::string& path, std::string* pReason) {
    // O_NONBLOCK: opening a FIFO that has no writer would otherwise wait for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (pReason)
            *pReason = NonRegularReason(st.st_mode);
        // Set after close, which could otherwise overwrite it.
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return nullptr;
    }
    // A regular file reads the same either way; blocking reads keep stdio's usual behaviour.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        const int err = errno;
        ::close(fd);
        // fp is null here, so the result returned below is empty and the caller finds the cause in
        // errno.
        errno = err;
    }
    return CStdioFile(fp);
}

std::string ReadFileHead(const std::string& path, size_t nMax, std::string* pReason) {
    CStdioFile fp = OpenRegularFile(path, pReason);
    std::string head;
    if (!fp)
        return head;
    // Read in pieces: nMax may be far larger than a short file.
    char buffer[65536];
    while (head.size() < nMax) {
        // With nMax 100000 the requests are for 65536 and then 34464 bytes. A read error ends the
        // loop like the end of the file, and what was read so far is returned.
        const size_t n = std::fread(buffer, 1, std::min(sizeof buffer, nMax - head.size()), fp.get());
        if (n == 0)
            break;
        head.append(buffer, n);
    }
    return head;
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* pError) {
    // The former file is dropped first, so after a failed open the object is closed.
    Abort();
    errno = 0;
    std::FILE* fp = nullptr;
    std::string reason;
    // modeRead is 0 and cannot be tested as a bit; reading only means that none of the others is
    // set.
    if (!(flags & (modeCreate | modeWrite | modeReadWrite))) {
        fp = OpenRegularFile(path, &reason).release();
    } else {
        // Only modeCreate empties or makes the file. Without it "r+b" needs an existing file and
        // keeps its contents.
        const char* mode = (flags & modeCreate) ? ((flags & modeReadWrite) ? "w+b" : "wb") : "r+b";
        fp = std::fopen(path.c_str(), mode);
        if (fp) {
            // A directory opens on POSIX but cannot be written: refuse it like the original file system did.
            struct stat st {};
            if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
                std::fclose(fp);
                fp = nullptr;
                errno = EISDIR;
            }
        }
    }
    if (!fp) {
        if (pError) {
            // errno was cleared at the start, so 0 means that no call gave a cause, and EACCES
            // stands in.
            const int err = errno ? errno : EACCES;
            pError->m_cause =
                reason.empty() ? CFileException::OsErrorToCause(err) : CFileException::accessDenied;
            pError->m_lOsError = err;
            pError->m_strFileName = path;
            pError->m_strReason = reason;
        }
        return false;
    }
    m_fp = fp;
    m_strPath = path;
    return true;
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (!m_fp)
        AfxThrowFileException(CFileException::generic, m_strPath);
    if (count == 0)
        return 0;
    size_t n = std::fread(buffer, 1, count, m_fp);
    // A short count alone is just the end of the file; ferror tells a real failure apart.
    if (n < count && std::ferror(m_fp))
        AfxThrowFileException(CFileException::hardIO, m_strPath, errno);
    return static_cast<uint32_t>(n);
}

size_t CFile::ReadScatter(const iovec* pieces, int count) {
    if (!m_fp)
        AfxThrowFileException(CFileException::generic, m_strPath);
    // Past the stream's own buffer: read at its logical position, then move it on.
    std::fflush(m_fp);
    const off_t start = ftello(m_fp);
    if (start < 0) {
        // A stream without positions (a pipe): the pieces one after another from the stream.
        size_t done = 0;
        for (int i = 0; i < count; ++i) {
            const size_t n = std::fread(pieces[i].iov_base, 1, pieces[i].iov_len, m_fp);
            done += n;
            if (n < pieces[i].iov_len) {
                if (std::ferror(m_fp))
                    AfxThrowFileException(CFileException::hardIO, m_strPath, errno);
                break;
            }
        }
        return done;
    }
    // A copy, because the entries are moved forward after a partial read and the caller's are
    // const.
    std::vector<iovec> rest(pieces, pieces + count);
    iovec* next = rest.data();
    int left = count;
    size_t done = 0;
    while (left > 0) {
        // preadv takes an explicit offset and leaves the descriptor's own position alone. One call
        // accepts at most IOV_MAX pieces, so longer lists need several rounds.
        const ssize_t n =
            preadv(fileno(m_fp), next, std::min(left, IOV_MAX), start + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            AfxThrowFileException(CFileException::hardIO, m_strPath, errno);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        // A read cut short (by a signal, say) goes on where it stopped.
        auto k = static_cast<size_t>(n);
        // Skips the pieces that are full. With three pieces of 100 bytes and n = 150, the first is
        // passed and k becomes 50; the second then goes on at its byte 50 with 50 left, and the
        // next read starts at start + 150.
        while (left > 0 && k >= next->iov_len) {
            k -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0 && k > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + k;
            next->iov_len -= k;
        }
    }
    // Brings the stream to the end of what was read, so that a following Read continues there.
    if (fseeko(m_fp, start + static_cast<off_t>(done), SEEK_SET) != 0)
        AfxThrowFileException(CFileException::badSeek, m_strPath, errno);
    return done;
}

// Data may only reach the stream's buffer here, so a full disk can also show up later, in Close.
void CFile::Write(const void* buffer, uint32_t count) {
    if (!m_fp)
        AfxThrowFileException(CFileException::generic, m_strPath);
    if (count == 0)
        return;
    if (std::fwrite(buffer, 1, count, m_fp) != count)
        AfxThrowFileException(errno == ENOSPC ? CFileException::diskFull : CFileException::generic, m_strPath,
                              errno);
}

// Seek(-10, end) on a file of 100 bytes returns 90.
int64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (!m_fp)
        AfxThrowFileException(CFileException::generic, m_strPath);
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (fseeko(m_fp, static_cast<off_t>(offset), whence) != 0)
        AfxThrowFileException(CFileException::badSeek, m_strPath, errno);
    return GetPosition();
}

int64_t CFile::GetPosition() const {
    if (!m_fp)
        AfxThrowFileException(CFileException::generic, m_strPath);
    // A stream without positions gives -1, which is returned rather than raised.
    return static_cast<int64_t>(ftello(m_fp));
}

int64_t CFile::GetLength() const {
    if (!m_fp)
        AfxThrowFileException(CFileException::generic, m_strPath);
    struct stat st {};
    // fstat sees only what has left the stream's buffer, so bytes just written would be missing
    // from the length without the flush.
    std::fflush(m_fp);
    if (fstat(fileno(m_fp), &st) != 0)
        AfxThrowFileException(CFileException::generic, m_strPath, errno);
    return static_cast<int64_t>(st.st_size);
}

void CFile::Close() {
    if (!m_fp)
        return;
    std::FILE* fp = m_fp;
    // Cleared before fclose, which ends the stream even on failure; after the throw the destructor
    // must not close it a second time.
    m_fp = nullptr;
    if (std::fclose(fp) != 0)
        AfxThrowFileException(CFileException::generic, m_strPath, errno);
}

void CFile::Abort() {
    if (m_fp) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
}
