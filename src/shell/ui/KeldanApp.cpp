#include "shell/ui/KeldanApp.h"

#include "display/FilePrompt.h"
#include "display/PaletteFiles.h"
#include "display/ui/Print.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/CommandRegistry.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/IdleProcessor.h"
#include "platform/ui/SingleInstance.h"
#include "resources/CommandIds.h"
#include "shell/CommandLine.h"
#include "shell/FrameProfile.h"
#include "shell/ui/ContactSheetWindow.h"
#include "shell/ui/KeldanDocClass.h"
#include "shell/ui/KeldanViewClass.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/ToolbarImages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWhatsThis>

CKeldanApp::CKeldanApp()
    : m_pRouter(std::make_unique<CCommandRouter>()),
      m_pIdle(std::make_unique<CIdleProcessor>([this](long lCount) { return OnIdle(lCount); })) {}

CKeldanApp::~CKeldanApp() {
    // The framework closes the documents (while the frame can still answer them), then the frame goes;
    // the palettes go last of all.
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments();
    m_pInstance.reset();
    m_pMainFrame.reset();
    m_pDocManager.reset();
    m_pViewClass.reset();
    m_pIdle.reset();
    if (m_bServicesInstalled)
        AfxServices() = m_savedServices;
}

bool CKeldanApp::InitInstance(const QStringList& args) {
    std::vector<std::string> argv;
    for (const QString& arg : args)
        argv.push_back(QFile::encodeName(arg).toStdString());
    const CCommandLineRequest request = ParseCommandLine(argv);
    // The shell's open request goes to the user's running instance when there is one, every file of
    // it. The paths go whole: the running instance may have another working directory.
    if (request.nKind == CCommandLineRequest::ShellOpen) {
        const auto absolute = [](const std::string& path) {
            return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
        };
        if (CSingleInstance::SendOpenRequest(absolute(request.paths.front()))) {
            for (size_t i = 1; i < request.paths.size(); ++i)
                CSingleInstance::SendOpenRequest(absolute(request.paths[i]));
            return false;
        }
    }

    // 1. Dialog colours.
    AfxSetDialogBkColor();
    QApplication::setWindowIcon(AppIcon());
    m_savedServices = AfxServices();
    m_bServicesInstalled = true;
    AfxServices().pUI = m_pUI;
    AfxServices().pApp = this;

    // 2. The recent-file list and the preview page count.
    m_recentFiles.ReadList();
    m_nPreviewPages = AfxGetProfileInt("Settings", "PreviewPages", 0);
    m_bProfileRead = true;

    // 3. The seven document templates, in registration order.
    m_pDocManager = std::make_unique<CDocManager>(MakeDocTemplates(), FindDocTemplate);
    connect(m_pDocManager.get(), &CDocManager::pathNameChanged, this,
            [this](const std::string& path) { m_recentFiles.Add(path); });

    // 4. The grey palettes of 256, 16 and 2 entries.
    m_store.emplace();

    // 5. The main frame.
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocManager, *m_pRouter, *m_pIdle);
    AfxServices().pFrame = m_pMainFrame.get();
    m_pViewClass = std::make_unique<CKeldanViewClass>(*m_pMainFrame);
    m_pRouter->SetActiveTargets([this] { return m_pDocManager->GetActiveTargets(); });
    m_pRouter->SetAppTarget(this);
    connect(m_pRouter.get(), &CCommandRouter::commandExecuted, m_pIdle.get(), &CIdleProcessor::MarkPending);
    if (!m_pMainFrame->Create())
        return false;
    m_pDocManager->AttachFrame(m_pMainFrame->GetMdiArea(), m_pViewClass.get());
    m_ui.SetMainWindow(m_pMainFrame.get());
    AfxSetHelpOwner(m_pMainFrame.get());

    // 6. The placement the frame had when it was last closed.
    const CPlacementProfile placement = ReadPlacementProfile();
    if (placement.bUseRect) {
        const CRect r = ClampToScreen(placement.rect);
        m_pMainFrame->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    // 7. Shown, and painted at once.
    if (placement.bMaximized)
        m_pMainFrame->showMaximized();
    else
        m_pMainFrame->show();
    m_pMainFrame->repaint();
    m_pMainFrame->ShowToolWindows();

    // 8. Files dropped on the frame open.
    m_pMainFrame->setAcceptDrops(true);

    // 9. Open requests from the shell.
    m_pInstance = std::make_unique<CSingleInstance>();
    connect(m_pInstance.get(), &CSingleInstance::openRequested, this, &CKeldanApp::OnShellOpen);
    if (m_bListenForShell)
        m_pInstance->Listen();

    // 10. The command line: each file in its own window, in the order given.
    if (request.nKind == CCommandLineRequest::Open || request.nKind == CCommandLineRequest::ShellOpen)
        for (const std::string& path : request.paths)
            if (m_pDocManager->OpenDocumentFile(path))
                m_pMainFrame->ApplyPlacementToActiveView(request.placement);

    m_pIdle->Install();
    m_pIdle->MarkPending();
    return true;
}

CRect CKeldanApp::ClampToScreen(const CRect& rect) const {
    // Onto the screen the rectangle is mostly on (else the primary one), leaving room for a title bar
    // and borders: a window not yet shown has no frame to measure.
    const QPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const QScreen* pScreen = QGuiApplication::screenAt(centre);
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return rect;
    const QRect avail = pScreen->availableGeometry();
    const int nTitle = m_pMainFrame->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int nBorder = m_pMainFrame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return ClampRectToScreen(rect, CRect{avail.left(), avail.top(), avail.right() + 1, avail.bottom() + 1},
                             CRect{nBorder, nTitle + nBorder, nBorder, nBorder});
}

int CKeldanApp::ExitInstance(int nExitCode) {
    // A run that handed its file to another instance leaves that instance's list alone.
    if (!m_bProfileRead)
        return nExitCode;
    m_recentFiles.WriteList();
    if (m_nPreviewPages != 0)
        AfxWriteProfileString("Settings", "PreviewPages", std::to_string(m_nPreviewPages));
    return nExitCode;
}

const CPalette* CKeldanApp::GetGreyPalette(int nColors) {
    return m_store ? m_store->GetGreyPalette(nColors) : nullptr;
}

const CPalette* CKeldanApp::LoadPaletteFile(int nColors) {
    return m_store ? ::LoadPaletteFile(*m_store, nColors) : nullptr;
}

bool CKeldanApp::OnIdle(long lCount) {
    if (lCount == 0 && m_pMainFrame)
        m_pMainFrame->OnIdleUpdate();
    return lCount < 1;
}

void CKeldanApp::OnShellOpen(const QString& path) {
    if (m_pMainFrame) {
        if (m_pMainFrame->isMinimized())
            m_pMainFrame->showNormal();
        m_pMainFrame->raise();
        m_pMainFrame->activateWindow();
    }
    if (m_pDocManager)
        m_pDocManager->OpenDocumentFile(QFile::encodeName(path).toStdString());
}

bool CKeldanApp::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE4) {
        if (pCmdUI)
            UpdateRecentFileMenu(nID, *pCmdUI);
        else
            OpenRecentFile(static_cast<int>(nID - ID_FILE_MRU_FILE1));
        return true;
    }
    switch (nID) {
    case ID_APP_ABOUT:
        if (!pCmdUI) {
            CAboutDlg about(m_pMainFrame.get());
            about.exec();
        }
        return true;
    case ID_FILE_OPEN:
        if (!pCmdUI)
            OnFileOpen();
        return true;
    case ID_FILE_CONTACTSHEET:
        if (!pCmdUI)
            OnContactSheet();
        return true;
    case ID_FILE_PRINT_SETUP:
        if (!pCmdUI) {
            QPageSetupDialog setup(&AfxGetPrinter(), m_pMainFrame.get());
            setup.exec();
        }
        return true;
    case ID_HELP_INDEX:
    case ID_DEFAULT_HELP:
    case ID_HELP:
        if (!pCmdUI)
            AfxWinHelp("index");
        return true;
    case ID_HELP_USING:
        if (!pCmdUI)
            AfxWinHelp("using");
        return true;
    case ID_CONTEXT_HELP:
        // The next click on a button, menu item or window shows its help.
        if (!pCmdUI)
            QWhatsThis::enterWhatsThisMode();
        return true;
    case ID_APP_EXIT:
        if (!pCmdUI && m_pMainFrame)
            m_pMainFrame->close();
        return true;
    default:
        return false;
    }
}

void CKeldanApp::OnFileOpen() {
    // The prompt starts in the active image's folder.
    const IDocument* pActive = m_pDocManager->GetActiveDocument();
    std::string path = pActive ? pActive->GetPathName() : std::string();
    std::vector<std::string> chosen;
    if (!PromptFileName(path, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                        true, TemplateFilters(), nullptr, &chosen))
        return;
    // Each chosen file in its own window, in the order chosen.
    for (const std::string& file : chosen)
        m_pDocManager->OpenDocumentFile(file);
}

void CKeldanApp::OnContactSheet() {
    const QString start = QString::fromStdString(AfxGetProfileString("FileOpen", "Dir", "", 260));
    const QString folder =
        QFileDialog::getExistingDirectory(m_pMainFrame.get(), tr("Contact Sheet of Folder"), start);
    if (folder.isEmpty())
        return;
    OpenContactSheet(QFile::encodeName(folder).toStdString());
}

CContactSheetWindow* CKeldanApp::OpenContactSheet(const std::string& folder) {
    auto* pWindow = new CContactSheetWindow(
        folder,
        [this](const std::string& path) {
            if (!m_pDocManager || !m_pDocManager->OpenDocumentFile(path))
                return;
            // The opened image comes to the front, above the sheet, once the double click is over.
            QTimer::singleShot(0, m_pMainFrame.get(), [this] {
                m_pMainFrame->raise();
                m_pMainFrame->activateWindow();
            });
        },
        160, m_pMainFrame.get());
    pWindow->show();
    return pWindow;
}

void CKeldanApp::UpdateRecentFileMenu(unsigned nID, CCmdUI& cmdUI) {
    const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    const int nSize = m_recentFiles.GetSize();
    // An empty list shows the greyed "Recent File"; otherwise one item per entry.
    if (m_pMainFrame)
        if (QAction* pAction = m_pMainFrame->GetRegistry().Find(nID))
            pAction->setVisible(nIndex < nSize || nIndex == 0);
    if (nSize == 0) {
        cmdUI.Enable(false);
        cmdUI.SetText("Recent File");
        return;
    }
    cmdUI.Enable(nIndex < nSize);
    if (nIndex < nSize)
        cmdUI.SetText(m_recentFiles.GetMenuText(nIndex));
}

void CKeldanApp::OpenRecentFile(int nIndex) {
    if (nIndex < 0 || nIndex >= m_recentFiles.GetSize())
        return;
    const std::string path = m_recentFiles[nIndex];
    // A file that no longer opens leaves the list.
    if (!m_pDocManager->OpenDocumentFile(path)) {
        for (int i = 0; i < m_recentFiles.GetSize(); ++i)
            if (m_recentFiles[i] == path) {
                m_recentFiles.Remove(i);
                break;
            }
    }
}
