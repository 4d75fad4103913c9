// Save As: the display buffer, with the colour table of the current mapping, as a PNG, a Windows bitmap
// or a TIFF file, with the same writers as keldan-cli export.
#include "display/BitmapFile.h"
#include "display/FilePrompt.h"
#include "display/ImageFileTypes.h"
#include "display/PngWriter.h"
#include "document/KeldanDoc.h"
#include "document/RasterLabel.h"
#include "files/FileHelpers.h"
#include "files/Path.h"
#include "platform/AtomicFile.h"
#include "platform/Strings.h"

#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

// The name the save prompt proposes: the file name of the document's path with its extension
// replaced by the new save's type (PNG). A name without '.' is proposed as the whole path, as it stands.
std::string ProposedSaveName(const std::string& docPath) {
    const size_t slash = docPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = docPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return docPath;
    return docPath.substr(nameStart, dot - nameStart) + ImageFileExtension(SaveFileTypes(false).front());
}

// An encoder (PNG, TIFF) into the stream of an open atomic file; a failed encoding or write is told as
// a save failure is. TRUE when the file was committed.
bool WriteStreamFile(CAtomicFile& file, const std::string& pathName,
                     const std::function<std::string(std::FILE*)>& encode) {
    file.SetBufferSize(1 << 18);
    errno = 0;
    CFileException fe;
    const std::string error = encode(file.Stream());
    if (!error.empty() && !std::ferror(file.Stream())) {
        file.Abort();
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (std::ferror(file.Stream())) {
        const int nError = errno ? errno : EIO;
        fe = CFileException(CFileException::OsErrorToCause(nError), pathName, nError);
    } else if (file.Commit(&fe)) {
        return true;
    }
    file.Abort();
    AfxReportSaveLoadException(pathName, &fe, true, AFX_IDP_FAILED_TO_SAVE_DOC);
    return false;
}

} // namespace

std::vector<std::string> CKeldanDoc::GetFilesRead() const {
    std::vector<std::string> files;
    if (m_strPathName.empty())
        return files;
    files.push_back(m_strPathName);
    if (const CRasterLabel* label = GetRasterLabel()) {
        files.push_back(label->GetLayout().m_strLabelFile);
        files.push_back(label->GetLayout().m_strDataFile);
    }
    // NAME.LBL or NAME.lbl, as the SFDU and PDS3 readers look for them.
    const size_t nameStart = m_strPathName.size() - PathFileName(m_strPathName).size();
    const size_t dot = m_strPathName.rfind('.');
    const std::string stem = (dot != std::string::npos && dot >= nameStart) ? m_strPathName.substr(0, dot + 1)
                                                                            : m_strPathName + ".";
    for (const char* ext : {"LBL", "lbl"})
        files.push_back(stem + ext);
    return files;
}

std::string CKeldanDoc::FindFileRead(const std::string& path) const {
    for (const std::string& f : GetFilesRead())
        if (IsSameFile(path, f))
            return f;
    return {};
}

std::string CKeldanDoc::OutputIsInputMessage(const std::string& output, const std::string& input) {
    return "Cannot write " + output + ": it is " + input + ", which the image was read from";
}

bool CKeldanDoc::OnSaveDocument(const std::string& pathName) {
    return SaveImageFile(pathName, EImageFileType::Bmp);
}

bool CKeldanDoc::SaveImageFile(const std::string& pathName, EImageFileType type) {
    // No file the document was read from (the image, its label, its data file) is overwritten by a
    // picture, also where the chosen name is a link to one of them.
    if (const std::string input = FindFileRead(pathName); !input.empty()) {
        AfxMessageBox(OutputIsInputMessage(pathName, input), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The bitmap is written beside the destination and renamed over it once complete: a failed save
    // leaves an existing file as it was, and a device or FIFO chosen as the destination is refused
    // before anything is written.
    CAtomicFile file;
    CFileException fe;
    if (!file.Open(pathName, &fe)) {
        AfxReportSaveLoadException(pathName, &fe, true, AFX_IDP_INVALID_FILENAME);
        return false;
    }
    if (type == EImageFileType::Tiff && !m_tiffWriter) {
        file.Abort();
        AfxMessageBox("TIFF files cannot be written here", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (type == EImageFileType::Png || type == EImageFileType::Tiff) {
        CWaitCursor wait;
        const bool bWritten = WriteStreamFile(file, pathName, [&](std::FILE* out) {
            return type == EImageFileType::Png ? EncodePng(GetDIB(), out) : m_tiffWriter(*this, out);
        });
        if (bWritten)
            SetModifiedFlag(false);
        return bWritten;
    }
    bool ok = false;
    try {
        CWaitCursor wait;
        ok = WriteBitmapFile(GetHDIB(), file.File());
        if (ok && !file.Commit(&fe))
            throw fe;
    } catch (const CFileException& e) {
        file.Abort();
        AfxReportSaveLoadException(pathName, &e, true, AFX_IDP_FAILED_TO_SAVE_DOC);
        return false;
    }
    file.Abort(); // nothing to keep when there was nothing to write
    SetModifiedFlag(false);
    if (!ok)
        AfxMessageBox("Couldn't save DIB", MB_OK | MB_ICONINFORMATION);
    return ok;
}

bool CKeldanDoc::DoSave(const std::string& pathName, bool bReplace) {
    std::string newName = pathName;
    // A name given without the prompt is written as its extension says, a bitmap where it names none.
    const bool bTiff = static_cast<bool>(m_tiffWriter);
    EImageFileType type = ImageFileTypeForName(newName, bTiff).value_or(EImageFileType::Bmp);
    if (newName.empty()) {
        // Proposed in the image's own folder.
        newName = ProposedSaveName(m_strPathName);
        const size_t slash = m_strPathName.rfind('/');
        if (slash != std::string::npos && newName.find('/') == std::string::npos)
            newName = m_strPathName.substr(0, slash + 1) + newName;
        int nFilter = 1;
        if (!PromptFileName(newName, AFX_IDS_SAVEFILE, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, false,
                            SaveFileFilters(bTiff), &nFilter))
            return false;
        // The filter chooses the type; a typed extension of another offered type switches to it.
        type = SaveFileTypeFor(newName, nFilter, bTiff);
        newName = WithImageFileExtension(newName, type, bTiff);
    }
    if (!SaveImageFile(newName, type))
        return false;
    AfxSetStatusText("Saved " + PathFileName(newName) + " as " + ImageFileTypeName(type));
    if (bReplace)
        SetPathName(newName);
    return true;
}

void CKeldanDoc::OnSaveAsBitmap() {
    DoSave("", false);
}
