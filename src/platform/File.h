// Binary files for reading and writing, raising CFileException on failure.
#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>

class CAtomicFile;

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // FALSE with the cause filled in when the file cannot be opened. For reading only a regular file is
    // opened, and the open never waits (a FIFO without a writer, a device): anything else is refused.
    bool Open(const std::string& path, unsigned flags, CFileException* pError = nullptr);
    bool IsOpen() const { return m_fp != nullptr; }

    // Bytes read; fewer than asked at the end of the file.
    uint32_t Read(void* buffer, uint32_t count);
    // Consecutive bytes from the current position into the pieces in turn, in as few system calls
    // as the host allows (a large image's lines land straight in their rows); bytes read, fewer only
    // at the end of the file.
    size_t ReadScatter(const iovec* pieces, int count);
    void Write(const void* buffer, uint32_t count);
    // New position; a negative result position raises badSeek.
    int64_t Seek(int64_t offset, SeekPosition from);
    int64_t GetPosition() const;
    int64_t GetLength() const;
    void Close();
    // Close without raising, after a failure.
    void Abort();
    const std::string& GetFilePath() const { return m_strPath; }

private:
    friend class CAtomicFile;
    std::FILE* m_fp = nullptr;
    std::string m_strPath;
};

// Why a file of this type is not read or replaced as a file: "Is a directory", "Not a regular file
// (a FIFO)" and so on; empty for a regular file.
std::string NonRegularReason(mode_t mode);

// A stdio stream that closes itself.
struct CStdioCloser {
    void operator()(std::FILE* fp) const noexcept { std::fclose(fp); }
};
using CStdioFile = std::unique_ptr<std::FILE, CStdioCloser>;

// Opens path for reading without waiting on it, and only when it is a regular file. The stream, or
// none with errno set (EISDIR for a directory, ENODEV for other kinds) and *pReason filled in when it is
// not a regular file.
CStdioFile OpenRegularFile(const std::string& path, std::string* pReason = nullptr);

// The first bytes of a file, up to nMax (fewer for a shorter file), read only from a regular file and
// never waited on (a FIFO or a device named like a label reads as empty). Empty when it cannot be read;
// *pReason then says why when it is not a regular file.
std::string ReadFileHead(const std::string& path, size_t nMax, std::string* pReason = nullptr);
