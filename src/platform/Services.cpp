#include "platform/Services.h"

#include "platform/Exceptions.h"
#include "platform/Strings.h"

CServices& AfxServices() {
    static CServices services;
    return services;
}

IMainFrame* AfxGetMainFrame() { return AfxServices().pFrame; }
IApplication* AfxGetApp() { return AfxServices().pApp; }

int AfxMessageBox(const std::string& text, unsigned type, const std::string& caption) {
    if (IUserInterface* ui = AfxServices().pUI)
        return ui->MessageBox(text, type, caption);
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

int AfxMessageBox(unsigned nIDPrompt, unsigned type) { return AfxMessageBox(AfxLoadString(nIDPrompt), type); }

void AfxSetStatusText(const std::string& text) {
    if (IMainFrame* frame = AfxServices().pFrame)
        frame->SetStatusText(text);
}

void AfxReportSaveLoadException(const std::string& pathName, const std::exception* e, bool bSaving,
                                unsigned nIDPDefault) {
    unsigned id = nIDPDefault;
    std::string reason;
    if (dynamic_cast<const CMemoryException*>(e)) {
        // The framework reports memory exhaustion with its default text as well.
    } else if (auto fe = dynamic_cast<const CFileException*>(e)) {
        reason = fe->m_strReason;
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
    // A file of the wrong kind (a FIFO, a device) is named as such after the message.
    if (!reason.empty())
        text += "\n" + reason;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CWaitCursor::CWaitCursor() {
    if (IUserInterface* ui = AfxServices().pUI)
        ui->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
    if (IUserInterface* ui = AfxServices().pUI)
        ui->EndWaitCursor();
}

