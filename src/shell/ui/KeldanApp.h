// The application object: start-up in its fixed order, the palettes it owns, the commands it answers
// (About, Open, New, Print Setup, help, Exit, the recent files) and the end of the run.
#pragma once

#include "display/PaletteStore.h"
#include "platform/Services.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/QtUserInterface.h"
#include "shell/RecentFileList.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class CCommandRouter;
class CDocManager;
class CIdleProcessor;
class CKeldanViewClass;
class CMainFrame;
class CSingleInstance;

class CKeldanApp : public QObject, public IApplication, public CCmdTarget {
    Q_OBJECT
public:
    CKeldanApp();
    ~CKeldanApp() override;

    // Start-up; args are the arguments after the program's name. FALSE ends the run at once (the main
    // frame could not be made, or a running instance took the shell's open request).
    bool InitInstance(const QStringList& args);
    // After the event loop: the recent-file list and the preview page count; answers the exit code.
    int ExitInstance(int nExitCode);

    // IApplication
    const CPalette* GetGreyPalette(int nColors) override;
    const CPalette* LoadPaletteFile(int nColors) override;

    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;
    // Idle work for count 0 (the command states); no more work after it.
    bool OnIdle(long lCount);
    // An open request from the shell: the frame comes forward and the file opens.
    void OnShellOpen(const QString& path);

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CDocManager* GetDocManager() const { return m_pDocManager.get(); }
    CCommandRouter& GetRouter() { return *m_pRouter; }
    CIdleProcessor& GetIdleProcessor() { return *m_pIdle; }
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    CSingleInstance* GetSingleInstance() const { return m_pInstance.get(); }
    CQtUserInterface& GetUserInterface() { return m_ui; }

    // The user-interface services start-up installs: the Qt ones unless others are given first.
    void SetUserInterface(IUserInterface* pUI) { m_pUI = pUI ? pUI : &m_ui; }
    // Set before start-up: the run takes no open requests from the shell (a --grab run; the user's own
    // instance keeps them).
    void SetListenForShell(bool bListen) { m_bListenForShell = bListen; }

private:
    void OnFileOpen();
    void UpdateRecentFileMenu(unsigned nID, CCmdUI& cmdUI);
    void OpenRecentFile(int nIndex);
    // The saved placement moved and shrunk onto the screen.
    CRect ClampToScreen(const CRect& rect) const;

    // Destroyed last: documents refer to these palettes until they are gone.
    std::optional<CPaletteStore> m_store;
    CRecentFileList m_recentFiles;
    CQtUserInterface m_ui;
    IUserInterface* m_pUI = &m_ui;
    CServices m_savedServices;
    std::unique_ptr<CCommandRouter> m_pRouter;
    std::unique_ptr<CIdleProcessor> m_pIdle;
    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CKeldanViewClass> m_pViewClass;
    std::unique_ptr<CSingleInstance> m_pInstance;
    int m_nPreviewPages = 0;
    bool m_bProfileRead = false;       // the recent files were read, so they are written back
    bool m_bServicesInstalled = false; // the services before start-up come back at the end
    bool m_bListenForShell = true;
};
