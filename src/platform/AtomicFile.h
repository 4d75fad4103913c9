// Replacing a file only once its new contents are complete. The bytes go to a temporary file made
// beside the destination; Commit renames it over the destination, so a reader or a crash sees either
// the old file or the whole new one, and a failed write leaves the old file as it was.
//
// The destination is the file a symbolic link leads to (the link itself stays); an existing file keeps
// its mode and, where the process may set it, its owner. Anything at the destination that is not a
// regular file (a device, a FIFO, a directory) is refused before a byte is written, as is a file whose
// owner may not write it (also when running as root: a read-only file stays read-only).
#pragma once

#include "platform/File.h"

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

class CAtomicFile {
public:
    CAtomicFile() = default;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~CAtomicFile();

    // Checks the destination and creates the temporary file. FALSE with the cause (and for a
    // destination of the wrong kind, the reason) filled in when the destination cannot be replaced.
    bool Open(const std::string& path, CFileException* pError = nullptr);
    // The temporary file as a CFile (writes raise CFileException) or as a stream; both the same file.
    CFile& File() { return m_file; }
    std::FILE* Stream() { return m_file.m_fp; }
    // A stream buffer of this size for writes in large pieces; call before the first write.
    void SetBufferSize(size_t bytes);
    // With fsync before the rename: the new contents are on the disk before they replace the old.
    void SetSync(bool bSync) { m_bSync = bSync; }
    // Flushes, checks for any write error, gives the file its mode and renames it into place. FALSE with
    // the cause filled in when any of it failed; the temporary file is gone then and the destination
    // unchanged.
    bool Commit(CFileException* pError = nullptr);
    // Drops the temporary file; the destination stays as it was.
    void Abort();

    // The file that is replaced: the destination with its symbolic links followed.
    const std::string& GetTargetPath() const { return m_strTarget; }

    // The file a path names once every symbolic link on its last component is followed (the path itself
    // when it is none). FALSE with errno set for a loop of links.
    static bool ResolveLinks(const std::string& path, std::string& target);

    // For its life, every Open on the calling thread of a path below root creates the file without
    // following a symbolic link in any component below root: each folder is opened with O_NOFOLLOW from
    // the one above (made when missing), the file and its temporary are made and renamed relative to
    // the last. A link on the way, or at the file's own name, is refused (ELOOP with a reason), so a
    // link planted in an output tree cannot send a write elsewhere. root itself is taken as named.
    class CBeneath {
    public:
        explicit CBeneath(std::string root);
        ~CBeneath();
        CBeneath(const CBeneath&) = delete;
        CBeneath& operator=(const CBeneath&) = delete;
        const std::string& GetRoot() const { return m_strRoot; }

    private:
        std::string m_strRoot;
        const CBeneath* m_pOuter;
    };
    // Makes the folders of path below root (as CBeneath opens them, never through a link). 0, or the
    // system error (ELOOP where a component is a symbolic link).
    static int MakeFoldersBeneath(const std::string& root, const std::string& path);

private:
    std::vector<char> m_buffer; // outlives the stream that uses it
    CFile m_file;
    std::string m_strPath, m_strTarget, m_strTemp;
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_bExisted = false;
    bool m_bSync = false;
    // Opened below a CBeneath root: the folder of the file, and the names in it.
    int m_nDirFd = -1;
    std::string m_strLeaf, m_strTempLeaf;
    bool OpenBeneath(const std::string& root, CFileException* pError);
    void RemoveTemporary();
};
