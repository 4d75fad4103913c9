// Next and Previous: reading the neighbouring image file on disk into this document.
#include "document/KeldanDoc.h"

#include "files/Navigation.h"
#include "files/Path.h"
#include "platform/Exceptions.h"
#include "platform/Profile.h"
#include "platform/Strings.h"

#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

namespace {

// The status text while the walk passes a directory; the root shows as "/".
std::string DirectoryStatus(const std::string& dir) {
    return dir.empty() ? std::string("/") : ShortenPath(dir, 30);
}

// After a successful step: the Image Info summary, the dialog's mapping when the image keeps the user's
// settings, and the views told that another image is shown.
void RefreshAfterStep(CKeldanDoc& doc) {
    if (IMainFrame* frame = AfxGetMainFrame()) {
        if (IInfoWindow* info = AfxGetInfoWindow())
            info->UpdateInfo(doc.GetLabel());
        if (!frame->GetAutoBright())
            if (IBCDialog* dialog = AfxGetBCDialog())
                doc.ApplyTransfer(dialog->GetTransferTable().data(), dialog->GetNegative());
    }
    doc.UpdateAllViews(1);
}

} // namespace

std::string CKeldanDoc::OpenNeighbourFile(int nDirection) {
    try {
        const std::string strReady = AfxLoadString(AFX_IDS_IDLEMESSAGE);
        std::string path = GetPathName();
        if (path.empty())
            return {};        // nothing to step from
        if (path[0] != '/') { // the walk needs the whole path
            std::error_code ec;
            std::filesystem::path whole = std::filesystem::absolute(path, ec);
            if (ec)
                return {};
            path = whole.lexically_normal().string();
        }
        // The folder the user opened this document's first file from: the walk's top when Options say so.
        if (m_strOpenedFolder.empty())
            m_strOpenedFolder = PathDirectory(path);
        std::optional<std::string> file = FindStepFile(
            path, nDirection, [](const std::string& dir) { AfxSetStatusText(DirectoryStatus(dir)); },
            GetWalkTop(m_strOpenedFolder));
        if (!file) {
            AfxSetStatusText(strReady);
            return {};
        }
        AfxSetStatusText(strReady);

        if (OnOpenDocument(*file)) {
            RefreshAfterStep(*this);
            return *file;
        }
        DeleteContents();

        IUserInterface* ui = AfxServices().pUI;
        switch (ui ? ui->RunNextFileDialog() : IDCANCEL) {
        case IDC_SKIP_FILE:
            // The path only, without the recent-file entry: the failed file must not become "the last file".
            m_strPathName = *file;
            return OpenNeighbourFile(nDirection);
        case IDC_SKIP_DIRECTORY: {
            // The last file of this directory in the direction; the next search then leaves the directory.
            std::optional<std::string> last =
                FindLastFile(PathDirectory(*file), PathExtension(*file), nDirection);
            m_strPathName = last ? *last : *file;
            return OpenNeighbourFile(nDirection);
        }
        case IDC_RETURN_LAST: {
            if (IMainFrame* frame = AfxGetMainFrame())
                frame->StopScan();
            std::string strLast = AfxGetProfileString("Recent File List", "File1", "", 260);
            if (!strLast.empty() && OnOpenDocument(strLast)) {
                RefreshAfterStep(*this);
                return strLast;
            }
            return {};
        }
        default:
            // Cancelled: the step ends here, and the status line says so.
            DeleteContents();
            AfxSetStatusText(strReady);
            return {};
        }
    } catch (const CException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}
