// Save As: the display buffer, with the colour table of the current mapping, as a Windows bitmap.
#include "display/BitmapFile.h"
#include "display/FilePrompt.h"
#include "document/KeldanDoc.h"
#include "files/FileHelpers.h"
#include "platform/Strings.h"

#include <filesystem>

namespace {

// The name the save prompt proposes: the file name of the document's path with its extension
// replaced by ".BMP". A name without '.' is proposed as the whole path, as it stands.
std::string ProposedSaveName(const std::string& docPath) {
    const size_t slash = docPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = docPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return docPath;
    return docPath.substr(nameStart, dot - nameStart) + ".BMP";
}

// Only a regular file is removed: a device or pipe chosen as the destination stays.
void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        std::filesystem::remove(path, ec);
}

} // namespace

bool CKeldanDoc::OnSaveDocument(const std::string& pathName) {
    // The image file the document was read from is never overwritten by a bitmap.
    if (IsSameFile(pathName, m_strPathName)) {
        AfxMessageBox(AfxLoadString(AFX_IDP_INVALID_FILENAME), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CFile file;
    CFileException fe;
    if (!file.Open(pathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe)) {
        AfxReportSaveLoadException(pathName, &fe, true, AFX_IDP_INVALID_FILENAME);
        return false;
    }
    // From here on the file is ours: whatever goes wrong, no partial bitmap is left behind.
    bool ok = false;
    try {
        CWaitCursor wait;
        ok = WriteBitmapFile(GetHDIB(), file);
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        RemoveQuietly(pathName);
        AfxReportSaveLoadException(pathName, &e, true, AFX_IDP_FAILED_TO_SAVE_DOC);
        return false;
    }
    SetModifiedFlag(false);
    if (!ok) {
        RemoveQuietly(pathName);
        AfxMessageBox("Couldn't save DIB", MB_OK | MB_ICONINFORMATION);
    }
    return ok;
}

bool CKeldanDoc::DoSave(const std::string& pathName, bool bReplace) {
    std::string newName = pathName;
    if (newName.empty()) {
        // Proposed in the image's own folder.
        newName = ProposedSaveName(m_strPathName);
        const size_t slash = m_strPathName.rfind('/');
        if (slash != std::string::npos && newName.find('/') == std::string::npos)
            newName = m_strPathName.substr(0, slash + 1) + newName;
        if (!PromptFileName(newName, AFX_IDS_SAVEFILE, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, false,
                            BitmapFileFilters()))
            return false;
    }
    if (!OnSaveDocument(newName))
        return false;
    if (bReplace)
        SetPathName(newName);
    return true;
}

void CKeldanDoc::OnSaveAsBitmap() {
    DoSave("", false);
}
