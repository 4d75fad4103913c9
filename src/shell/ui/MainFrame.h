// The multiple-document main window: menus, toolbar, status bar with the zoom pane, the two tool
// windows, the zoom-mode and auto-bright switches, the palette relays, and its settings in KELDAN.INI.
#pragma once

#include "display/Zoom.h"

#include "document/ToolWindows.h"
#include "platform/Services.h"
#include "platform/ui/CmdTarget.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>

class CBCDialog;
class CChildFrame;
class CCommandRegistry;
class CCommandRouter;
class CDocManager;
class CFrameNavigation;
class CFrameTools;
class CFrameMeasure;
class CIdleProcessor;
class CImageInfoDlg;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public IMainFrame, public IToolWindows, public CCmdTarget {
    Q_OBJECT
public:
    CMainFrame(CDocManager& docs, CCommandRouter& router, CIdleProcessor& idle);
    ~CMainFrame() override;

    // Creation: menus, toolbar, status bar and tool windows as the profile says, then the switches.
    // FALSE when a part could not be made.
    bool Create();
    // Shows the tool windows as the profile says, placed against the frame; called once the frame is
    // shown.
    void ShowToolWindows();

    // IMainFrame
    void SetStatusText(const std::string& text) override;
    bool GetAutoBright() const override { return m_bAutoBright != 0; }
    int GetZoomMode() const override { return m_bZoomMode; }
    void StopScan() override;
    bool HasActiveDocument() const override;
    IBCDialog* GetBCDialog() override;
    IInfoWindow* GetInfoWindow() override;
    void PostRealizeToActiveView() override;

    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;

    // Idle time: every command's update handler into its action, and the status panes.
    void OnIdleUpdate();

    // Messages from the views and the brightness/contrast dialog.
    void OnZoomText(const QString& text); // WMU_ZOOM, posted by a view
    void OnDrawn(QWidget* pChildFrame);   // WMU_DRAWN, posted by a view
    void OnApplyTransfer();               // WMU_APPLYTRANSFER, sent by the dialog
    bool OnQueryNewPalette();             // the application is about to become active
    void OnPaletteChanged();              // some window changed the system palette
    void OpenDroppedFiles(const QList<QString>& paths);

    // The frame's pieces, for the application and for tests.
    CCommandRegistry& GetRegistry() { return *m_pRegistry; }
    CFrameNavigation& GetNavigation() { return *m_pNavigation; }
    // The readout pane, the Label window and the stretch commands.
    CFrameTools* GetTools() const { return m_pTools; }
    CFrameMeasure* GetMeasure() const { return m_pMeasure; }
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    // --zoom and --at for the window just opened (the active one).
    void ApplyPlacementToActiveView(const CViewPlacement& placement);
    QToolBar* GetToolBar() const { return m_pToolBar; }
    CImageInfoDlg* GetInfoDialog() const { return m_pInfoWnd; }
    CBCDialog* GetBrightnessDialog() const { return m_pBCDlg; }
    QString GetMessageText() const;
    // The zoom pane as shown: blank while no document window is active.
    QString GetZoomPaneText() const;
    QList<QMenu*> GetMenus(unsigned nIDResource) const;
    unsigned GetShownMenu() const { return m_nShownMenu; }

signals:
    // The frame has closed: settings saved, documents closed.
    void closed();
    // A view has finished a drawing pass (WMU_DRAWN handled): its frame window.
    void viewDrawn(QWidget* pChildFrame);

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    bool CreateToolBar(bool bVisible);
    bool CreateStatusBar(bool bVisible);
    void CreateToolWindows(bool bShowInfo, bool bShowBright);
    void PlaceToolWindows();
    void KeepOnScreen();
    void ToggleToolWindow(QWidget* pWindow);
    void SaveSettings();
    void OnActiveFrameChanged(CChildFrame* pFrame);
    void ShowMenu(unsigned nIDResource);
    void UpdateTitle();
    void UpdateWindowList(QMenu* pMenu);
    void UpdateZoomPane(bool bEnabled);
    QWidget* ActiveViewWidget() const;

    CDocManager& m_docs;
    CCommandRouter& m_router;
    CIdleProcessor& m_idle;
    CCommandRegistry* m_pRegistry = nullptr;   // child object
    CFrameNavigation* m_pNavigation = nullptr; // child object
    CFrameTools* m_pTools = nullptr;           // child object
    CFrameMeasure* m_pMeasure = nullptr;       // child object
    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pMessageLine = nullptr;
    QLabel* m_pZoomPane = nullptr;
    std::map<unsigned, QList<QMenu*>> m_menus; // menu 2 and the document menu
    QList<QAction*> m_windowListActions;
    unsigned m_nShownMenu = 0;

    CImageInfoDlg* m_pInfoWnd = nullptr; // owned through the widget tree
    CBCDialog* m_pBCDlg = nullptr;       // owned through the widget tree
    int16_t m_bZoomMode = 0;
    int16_t m_bAutoBright = 0;
    QString m_strZoomText;
    QString m_strTitle; // the title the frame shows
    bool m_bClosed = false;
    bool m_bShowInfoAtStart = false;
    bool m_bShowBrightAtStart = false;
    bool m_bPlaceOnActivate = false; // the tool windows line up once more when the frame first activates
};
