// The narrow interfaces through which core reaches the user and the windows around it. The viewer
// installs Qt implementations; keldan-cli a console one; tests recording fakes.
#pragma once

#include "platform/Types.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

// Message box styles and answers.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNO = 0x04,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_TYPEMASK = 0x0F,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Choices of the "Couldn't open next file" dialog.
enum : int { IDC_SKIP_FILE = 11, IDC_RETURN_LAST = 12, IDC_SKIP_DIRECTORY = 13 };

// Common file dialog flags.
enum : unsigned {
    OFN_READONLY = 0x0001,
    OFN_OVERWRITEPROMPT = 0x0002,
    OFN_HIDEREADONLY = 0x0004,
    OFN_ALLOWMULTISELECT = 0x0200,
    OFN_PATHMUSTEXIST = 0x0800,
    OFN_FILEMUSTEXIST = 0x1000,
};

// What a common open or save dialog is asked to show, and what the user chose.
struct CFileDialogSpec {
    bool bOpen = true;
    std::string strTitle;
    unsigned nFlags = 0;
    std::vector<std::pair<std::string, std::string>> filters; // display name, pattern
    int nFilterIndex = 0;                                     // 1-based; 0 selects the first pair
    std::string strInitialDir;
    std::string strFileName; // in: initial name; out: the chosen full path (the first, of several)
    std::vector<std::string> chosenFiles; // out: every chosen path (several with OFN_ALLOWMULTISELECT)
    std::string strDefExt;                // without the dot; empty for none
};

class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // Answer IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(const std::string& text, unsigned type, const std::string& caption) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // TRUE when confirmed; strFileName and nFilterIndex then hold the choice.
    virtual bool RunFileDialog(CFileDialogSpec& spec) = 0;
    // Dialog 134: IDC_SKIP_FILE, IDC_SKIP_DIRECTORY, IDC_RETURN_LAST or IDCANCEL.
    virtual int RunNextFileDialog() = 0;
    // The band to show, 1 to nBands, starting at nCurrent; 0 when cancelled.
    virtual int RunBandDialog(int nBands, int nCurrent) {
        (void)nBands;
        (void)nCurrent;
        return 0;
    }
    // The image of a product to show, 1 to the number of texts (one per image), starting at nCurrent;
    // 0 when cancelled.
    virtual int RunArrayDialog(const std::vector<std::string>& images, int nCurrent) {
        (void)images;
        (void)nCurrent;
        return 0;
    }
};

// The main frame's services that documents and views use.
class IMainFrame {
public:
    virtual ~IMainFrame() = default;
    // Shown at once, even while a long operation keeps the event loop from running.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual bool GetAutoBright() const = 0;
    virtual int GetZoomMode() const = 0;
    virtual void StopScan() = 0;
    // Some document window is active.
    virtual bool HasActiveDocument() const = 0;
    // Queue a palette realisation for the active view of the active document window.
    virtual void PostRealizeToActiveView() = 0;
};

// The application's palettes.
class IApplication {
public:
    virtual ~IApplication() = default;
    virtual const CPalette* GetGreyPalette(int nColors) = 0;
    // The prompt, the cache and the reader; none when cancelled or refused (already reported).
    virtual const CPalette* LoadPaletteFile(int nColors) = 0;
};

struct CServices {
    IUserInterface* pUI = nullptr;
    IMainFrame* pFrame = nullptr;
    IApplication* pApp = nullptr;
};

// The services installed on the calling thread (each thread starts with none); any of them may be
// absent (then the calls below do nothing).
CServices& AfxServices();
IMainFrame* AfxGetMainFrame();
IApplication* AfxGetApp();

int AfxMessageBox(const std::string& text, unsigned type = MB_OK | MB_ICONEXCLAMATION,
                  const std::string& caption = {});
int AfxMessageBox(unsigned nIDPrompt, unsigned type = MB_OK | MB_ICONEXCLAMATION);
void AfxSetStatusText(const std::string& text);

// Why a file operation failed, from the system's error number: "Permission denied", "No such folder",
// "Read-only file system", ... (no full stop).
std::string FileErrorReason(int nOsError);

// The framework's save/load failure report: the text is picked by the exception's cause.
void AfxReportSaveLoadException(const std::string& pathName, const std::exception* e, bool bSaving,
                                unsigned nIDPDefault);
// The system error number of the file exception this thread last reported, cleared by the call (0: none
// since the last call, or none known), so a caller that goes on with other files can tell a full disk
// from one bad file.
int AfxTakeReportedOsError();

// The wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
