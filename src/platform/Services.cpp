#include "platform/Services.h"

#include "platform/Exceptions.h"
#include "platform/Strings.h"

#include <cerrno>
#include <cstring>
#include <utility>

CServices& AfxServices() {
    // Per thread: a worker that opens documents installs its own silent services and never sees (or
    // races on) the user interface of the thread that started it.
    thread_local CServices services;
    return services;
}

IMainFrame* AfxGetMainFrame() {
    return AfxServices().pFrame;
}
IApplication* AfxGetApp() {
    return AfxServices().pApp;
}

int AfxMessageBox(const std::string& text, unsigned type, const std::string& caption) {
    if (IUserInterface* ui = AfxServices().pUI)
        return ui->MessageBox(text, type, caption);
    // With no interface installed a yes/no question is answered IDNO; other types, MB_OKCANCEL
    // included, get IDOK.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

int AfxMessageBox(unsigned nIDPrompt, unsigned type) {
    return AfxMessageBox(AfxLoadString(nIDPrompt), type);
}

void AfxSetStatusText(const std::string& text) {
    if (IMainFrame* frame = AfxServices().pFrame)
        frame->SetStatusText(text);
}

namespace {
thread_local int t_lastReportedOsError = 0;
}

int AfxTakeReportedOsError() {
    return std::exchange(t_lastReportedOsError, 0);
}

void AfxReportSaveLoadException(const std::string& pathName, const std::exception* e, bool bSaving,
                                unsigned nIDPDefault) {
    unsigned id = nIDPDefault;
    std::string reason;
    t_lastReportedOsError = 0;
    if (dynamic_cast<const CMemoryException*>(e)) {
        // The framework reports memory exhaustion with its default text as well.
    } else if (auto fe = dynamic_cast<const CFileException*>(e)) {
        reason = fe->m_strReason;
        t_lastReportedOsError = fe->m_lOsError;
        switch (fe->m_cause) {
        case CFileException::fileNotFound:
        case CFileException::badPath:
            id = bSaving ? AFX_IDP_INVALID_FILENAME : AFX_IDP_FAILED_INVALID_PATH;
            break;
        case CFileException::generic:
            if (!bSaving)
                id = AFX_IDP_FAILED_IO_ERROR_READ;
            break;
        default:
            break;
        }
    }
    std::string text = AfxFormatString1(id, pathName);
    // A file of the wrong kind (a FIFO, a device) is named as such after the message; a file that
    // could not be made or written says why, in the words a user knows.
    if (auto fe = dynamic_cast<const CFileException*>(e);
        reason.empty() && fe && bSaving && fe->m_lOsError != 0)
        reason = FileErrorReason(fe->m_lOsError);
    // The cause names its file where the message itself does not ("Failed to open document.").
    if (!reason.empty())
        text += "\n" +
                (text.find(pathName) == std::string::npos && !pathName.empty() ? pathName + ": " : "") +
                reason;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

std::string FileErrorReason(int nOsError) {
    switch (nOsError) {
    case EACCES:
    case EPERM:
        return "Permission denied";
    case ENOENT:
    case ENOTDIR:
        return "No such folder";
    case EROFS:
        return "Read-only file system";
    case ENOSPC:
        return "No space left on the device";
    case EFBIG:
        return "File too large";
    default:
        return std::strerror(nOsError);
    }
}

CWaitCursor::CWaitCursor() {
    if (IUserInterface* ui = AfxServices().pUI)
        ui->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
    if (IUserInterface* ui = AfxServices().pUI)
        ui->EndWaitCursor();
}
