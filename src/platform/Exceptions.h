// The framework's exceptions: readers raise them, the document's open reports them.
#pragma once

#include <exception>
#include <string>

class CException : public std::exception {
public:
    const char* what() const noexcept override { return "KELDAN exception"; }
};

class CMemoryException : public CException {
public:
    const char* what() const noexcept override { return "out of memory"; }
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException() = default;
    CFileException(int cause, std::string fileName = {}, int osError = 0)
        : m_cause(cause), m_strFileName(std::move(fileName)), m_lOsError(osError) {}

    const char* what() const noexcept override { return "file error"; }
    static int OsErrorToCause(int err);

    int m_cause = none;
    std::string m_strFileName;
    int m_lOsError = 0;
    // What the destination or source is when that, not an error number, is why it was refused
    // ("Not a regular file (a FIFO)"); empty otherwise.
    std::string m_strReason;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, const std::string& fileName = {}, int osError = 0);
