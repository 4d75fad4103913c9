#include "shell/ui/MainFrame.h"

#include "brightness/ui/BCDialog.h"
#include "display/FilePrompt.h"
#include "display/ViewOptions.h"
#include "display/ui/KeldanView.h"
#include "document/KeldanDoc.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/Strings.h"
#include "platform/ui/CommandRegistry.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/IdleProcessor.h"
#include "platform/ui/Messages.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "shell/FrameProfile.h"
#include "shell/ui/FrameMeasure.h"
#include "shell/ui/FrameNavigation.h"
#include "shell/ui/FrameTools.h"
#include "shell/ui/KeldanDocClass.h"
#include "shell/ui/ToolbarImages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>

namespace {

constexpr unsigned kDocumentMenu = 3; // menus 3 to 9 are alike
const QString kAppTitle = QStringLiteral("KELDAN");

// Whether some widget is inside its paint event. The flag is the one Qt itself sets around each
// paint event (and checks against recursive repaints); the window's backing store is never asked,
// since before its first paint on a scaled screen it has no paint device to answer with.
bool AnyWidgetPainting() {
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* w) {
        return w->testAttribute(Qt::WA_WState_InPaintEvent) || w->paintingActive();
    });
}

QString ReadyText() {
    return QString::fromStdString(AfxLoadString(AFX_IDS_IDLEMESSAGE));
}

CKeldanView* AsView(QWidget* pWidget) {
    return qobject_cast<CKeldanView*>(pWidget);
}

} // namespace

CMainFrame::CMainFrame(CDocManager& docs, CCommandRouter& router, CIdleProcessor& idle)
    : m_docs(docs), m_router(router), m_idle(idle) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(kAppTitle);
    setWindowIcon(AppIcon());
}

CMainFrame::~CMainFrame() {
    // The frame owns its tool windows; they go first, before the bars and the client.
    delete m_pInfoWnd;
    delete m_pBCDlg;
}

bool CMainFrame::Create() {
    // 1. The frame itself: the MDI client and the framework's pieces, at the platform's default size.
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setBackground(palette().dark());
    // Windows that reach past the workspace can be scrolled to.
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    if (QScreen* pScreen = screen()) {
        const QRect avail = pScreen->availableGeometry();
        resize(avail.width() * 3 / 4, avail.height() * 3 / 4);
        move(avail.x() + avail.width() / 16, avail.y() + avail.height() / 16);
    }
    m_pRegistry = new CCommandRegistry(this);
    connect(m_pRegistry, &CCommandRegistry::commandTriggered, this, [this](unsigned nID) {
        m_router.Execute(nID);
        m_idle.MarkPending();
    });
    connect(m_pRegistry, &CCommandRegistry::menuAboutToShow, this, [this](QMenu* pMenu) {
        m_router.UpdateActions(pMenu->actions());
        UpdateWindowList(pMenu);
    });
    m_menus[IDR_MAINFRAME] = m_pRegistry->BuildMenus(IDR_MAINFRAME, this);
    m_menus[kDocumentMenu] = m_pRegistry->BuildMenus(kDocumentMenu, this);
    m_pNavigation = new CFrameNavigation(m_docs, m_idle, this);
    m_router.SetFrameTarget(this);
    connect(&m_docs, &CDocManager::activeFrameChanged, this, &CMainFrame::OnActiveFrameChanged);
    connect(&m_docs, &CDocManager::titleChanged, this, &CMainFrame::UpdateTitle);
    // A failed open may have handed its document to the dialog: the dialog goes back to the active one.
    connect(&m_docs, &CDocManager::openFailed, this, [this] {
        if (IBCDialog* pDialog = GetBCDialog())
            pDialog->SetDocument(AsKeldanDoc(m_docs.GetActiveDocument()), false);
    });
    ShowMenu(IDR_MAINFRAME);

    // 2, 3. The bars.
    const CFrameProfile profile = ReadFrameProfile();
    if (!CreateToolBar(profile.bToolBar) || !CreateStatusBar(profile.bStatusBar))
        return false;
    m_pNavigation->SetToolBar(m_pToolBar);

    // 4, 5. The tool windows, against the frame's present position.
    CreateToolWindows(profile.bLabelDialog, profile.bBrightDialog);
    m_pTools = new CFrameTools(this, statusBar(), m_pBCDlg, [this]() -> CKeldanDoc* {
        CKeldanView* pView = AsView(ActiveViewWidget());
        return pView ? pView->GetDocument() : nullptr;
    });
    m_pMeasure = new CFrameMeasure(this, [this]() -> CKeldanDoc* {
        CKeldanView* pView = AsView(ActiveViewWidget());
        return pView ? pView->GetDocument() : nullptr;
    });

    // 6 to 8. The switches.
    m_bZoomMode = profile.bZoomMode ? 1 : 0;
    m_bAutoBright = profile.bAutoBright ? 1 : 0;
    m_pNavigation->Scan().SetScanPause(profile.nScanPause);
    return true;
}

bool CMainFrame::CreateToolBar(bool bVisible) {
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setProperty("controlId", int(ID_VIEW_TOOLBAR));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    m_pToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Separators come in pairs: each pair is a plain gap between groups of buttons.
    m_pToolBar->setStyleSheet(QStringLiteral("QToolBar::separator { width: 4px; background: transparent; }"));
    m_pRegistry->BuildToolBar(m_pToolBar, GetToolbarButtons(), ToolbarImage);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    m_pToolBar->setVisible(bVisible);
    return true;
}

bool CMainFrame::CreateStatusBar(bool bVisible) {
    QStatusBar* pBar = statusBar();
    pBar->setProperty("controlId", int(ID_VIEW_STATUS_BAR));
    m_pMessageLine = new QLabel(ReadyText(), pBar);
    m_pMessageLine->setObjectName(QStringLiteral("MessageLine"));
    m_pMessageLine->setMinimumWidth(1);
    pBar->addWidget(m_pMessageLine, 1);
    // The zoom pane takes its width and first text from its string.
    m_strZoomText = QString::fromStdString(AfxLoadString(ID_INDICATOR_ZOOM));
    m_pZoomPane = new QLabel(pBar);
    m_pZoomPane->setObjectName(QStringLiteral("ZoomPane"));
    m_pZoomPane->setProperty("controlId", int(ID_INDICATOR_ZOOM));
    m_pZoomPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pZoomPane->setMinimumWidth(m_pZoomPane->fontMetrics().horizontalAdvance(m_strZoomText) + 8);
    pBar->addPermanentWidget(m_pZoomPane);
    UpdateZoomPane(false);
    pBar->setVisible(bVisible);
    return true;
}

void CMainFrame::CreateToolWindows(bool bShowInfo, bool bShowBright) {
    // Created hidden; ShowToolWindows shows them once the frame itself is on the screen.
    m_bShowInfoAtStart = bShowInfo;
    m_bShowBrightAtStart = bShowBright;
    m_pInfoWnd = new CImageInfoDlg(this);
    m_pInfoWnd->setAttribute(Qt::WA_ShowWithoutActivating);
    m_pBCDlg = new CBCDialog(this);
    m_pBCDlg->setAttribute(Qt::WA_ShowWithoutActivating);
    // Sent, not posted: the active image follows the dialog while the user drags.
    connect(m_pBCDlg, &CBCDialog::applyTransfer, this, &CMainFrame::OnApplyTransfer, Qt::DirectConnection);
}

void CMainFrame::ShowToolWindows() {
    // After the frame: a window manager takes a window as another's tool window (kept above it, hidden
    // with it) only when that other window is already managed as it maps.
    PlaceToolWindows();
    m_bPlaceOnActivate = true;
    if (m_pInfoWnd)
        m_pInfoWnd->setVisible(m_bShowInfoAtStart);
    if (m_pBCDlg)
        m_pBCDlg->setVisible(m_bShowBrightAtStart);
    if (m_pTools)
        m_pTools->RestoreLabelWindow();
}

void CMainFrame::KeepOnScreen() {
    // With its real frame measured: the whole window, title bar included, on the available screen.
    if (isMaximized() || isMinimized() || isFullScreen() || !screen())
        return;
    const QRect avail = screen()->availableGeometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (avail.contains(outer))
        return;
    const CRect r = ClampRectToScreen(CRect{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1},
                                      CRect{avail.left(), avail.top(), avail.right() + 1, avail.bottom() + 1},
                                      CRect{inner.left() - outer.left(), inner.top() - outer.top(),
                                            outer.right() - inner.right(), outer.bottom() - inner.bottom()});
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CMainFrame::PlaceToolWindows() {
    if (!m_pInfoWnd || !m_pBCDlg || !m_pMdiArea)
        return;
    // Side by side at the top right of the workspace, below the toolbar: inside the frame, where they
    // cover neither each other nor the frame's title-bar buttons. A window not yet on the screen has no
    // frame of its own yet; the frame's own stands in for it.
    const QRect area(m_pMdiArea->mapToGlobal(QPoint(0, 0)), m_pMdiArea->size());
    const QMargins deco(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                        frameGeometry().right() - geometry().right(),
                        frameGeometry().bottom() - geometry().bottom());
    const auto outer = [&deco](const QWidget* pWindow) {
        const QSize size = pWindow->frameGeometry().size();
        return size != pWindow->size() ? size
                                       : size + QSize(deco.left() + deco.right(), deco.top() + deco.bottom());
    };
    const QSize bright = outer(m_pBCDlg);
    const QSize info = outer(m_pInfoWnd);
    const QPoint brightPos(area.right() + 1 - bright.width(), area.top());
    QPoint infoPos(brightPos.x() - info.width(), area.top());
    // A workspace too narrow for both: side by side still, past the frame's left edge, as long as the
    // screen holds them; else Image Info goes below the dialog.
    const QRect avail = screen() ? screen()->availableGeometry() : area;
    if (infoPos.x() < area.left() && infoPos.x() < avail.left())
        infoPos = QPoint(area.right() + 1 - info.width(), area.top() + bright.height());
    m_pBCDlg->move(brightPos);
    m_pInfoWnd->move(infoPos);
}

void CMainFrame::ToggleToolWindow(QWidget* pWindow) {
    if (!pWindow)
        return;
    if (pWindow->isVisible()) {
        pWindow->hide();
    } else {
        pWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        pWindow->show();
    }
}

// --- IMainFrame ----------------------------------------------------------------------------------

void CMainFrame::SetStatusText(const std::string& text) {
    if (!m_pMessageLine)
        return;
    m_pMessageLine->setText(QString::fromStdString(text));
    // Painted now: the text must show while a long operation keeps the event loop from running. Not
    // while some window is painting (a view shows "Drawing" from its paint): a repaint inside a paint
    // would end the painting under that window's painter. Nor before the window is on the screen:
    // there is nothing to paint into yet, and the first expose paints the text anyway.
    const QWindow* pWindow = m_pMessageLine->window()->windowHandle();
    if (m_pMessageLine->isVisible() && pWindow && pWindow->isExposed() && !AnyWidgetPainting())
        m_pMessageLine->repaint();
}

void CMainFrame::StopScan() {
    if (m_pNavigation)
        m_pNavigation->Scan().StopScan();
}

bool CMainFrame::HasActiveDocument() const {
    return m_docs.GetActiveFrame() != nullptr;
}

IBCDialog* CMainFrame::GetBCDialog() {
    return m_pBCDlg;
}

IInfoWindow* CMainFrame::GetInfoWindow() {
    return m_pInfoWnd;
}

QWidget* CMainFrame::ActiveViewWidget() const {
    return m_docs.GetActiveView();
}

void CMainFrame::ApplyPlacementToActiveView(const CViewPlacement& placement) {
    if (!placement.Any())
        return;
    // The window lays itself out first, so that the middle is the middle it will have.
    QCoreApplication::processEvents();
    if (CKeldanView* pView = AsView(ActiveViewWidget()))
        pView->ApplyPlacement(placement);
}

void CMainFrame::PostRealizeToActiveView() {
    QPointer<CKeldanView> pView = AsView(ActiveViewWidget());
    if (!pView)
        return;
    QTimer::singleShot(0, pView, [pView] {
        if (pView)
            pView->OnRealize(pView);
    });
}

// --- Commands ------------------------------------------------------------------------------------

bool CMainFrame::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    if (m_pNavigation && m_pNavigation->OnCmdMsg(nID, pCmdUI))
        return true;
    if (m_pMeasure && m_pMeasure->OnCmdMsg(nID, pCmdUI))
        return true;
    if (m_pTools && m_pTools->OnCmdMsg(nID, pCmdUI))
        return true;
    const bool bActive = HasActiveDocument();
    switch (nID) {
    case ID_VIEW_ZOOM:
        if (pCmdUI) {
            pCmdUI->SetCheck(m_bZoomMode);
        } else {
            m_bZoomMode = m_bZoomMode ? 0 : 1;
            // WMU_ZOOM to every view, at once.
            for (QWidget* pWidget : m_docs.GetAllViews())
                if (CKeldanView* pView = AsView(pWidget))
                    pView->SetZoomMode(m_bZoomMode != 0);
        }
        return true;
    case ID_VIEW_IMAGEINFO:
        if (pCmdUI) {
            pCmdUI->SetCheck(m_pInfoWnd && m_pInfoWnd->isVisible() ? 1 : 0);
            if (!bActive && m_pInfoWnd)
                m_pInfoWnd->UpdateInfo(nullptr);
        } else {
            ToggleToolWindow(m_pInfoWnd);
        }
        return true;
    case ID_VIEW_BRIGHTNESS:
        if (pCmdUI)
            pCmdUI->SetCheck(m_pBCDlg && m_pBCDlg->isVisible() ? 1 : 0);
        else
            ToggleToolWindow(m_pBCDlg);
        return true;
    case ID_OPTIONS_AUTOBRIGHT:
        if (pCmdUI)
            pCmdUI->SetCheck(m_bAutoBright);
        else
            m_bAutoBright = m_bAutoBright ? 0 : 1;
        return true;
    case ID_OPTIONS_FITLARGE:
        if (pCmdUI)
            pCmdUI->SetCheck(GetFitLargeOnOpen() ? 1 : 0);
        else
            SetFitLargeOnOpen(!GetFitLargeOnOpen());
        return true;
    case ID_INDICATOR_ZOOM:
        if (pCmdUI)
            pCmdUI->Enable(bActive);
        return true;
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR: {
        QWidget* pBar = nID == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(m_pToolBar) : statusBar();
        if (pCmdUI)
            pCmdUI->SetCheck(pBar && pBar->isVisibleTo(this) ? 1 : 0);
        else if (pBar)
            pBar->setVisible(!pBar->isVisibleTo(this));
        return true;
    }
    case ID_WINDOW_NEW:
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_ARRANGE:
        if (pCmdUI) {
            pCmdUI->Enable(bActive);
        } else if (nID == ID_WINDOW_NEW) {
            m_docs.OnWindowNew();
        } else if (nID == ID_WINDOW_CASCADE) {
            m_pMdiArea->cascadeSubWindows();
        } else if (nID == ID_WINDOW_TILE_HORZ) {
            m_pMdiArea->tileSubWindows();
        } else {
            // Minimised windows in a row along the bottom of the client area.
            int x = 0;
            for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList())
                if (pWindow->isMinimized()) {
                    pWindow->move(x, m_pMdiArea->viewport()->height() - pWindow->height());
                    x += pWindow->width();
                }
        }
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnIdleUpdate() {
    if (!m_pRegistry)
        return;
    for (const auto& [nID, pAction] : m_pRegistry->Actions())
        m_router.UpdateAction(pAction);
    CCmdUI pane(ID_INDICATOR_ZOOM);
    UpdateZoomPane(m_router.Update(pane) && pane.m_bEnabled);
    if (m_pTools)
        m_pTools->OnIdleUpdate();
    if (m_pMeasure)
        m_pMeasure->OnIdleUpdate();
}

void CMainFrame::UpdateZoomPane(bool bEnabled) {
    if (!m_pZoomPane)
        return;
    // A disabled pane shows no text.
    const QString shown = bEnabled ? m_strZoomText : QString();
    if (m_pZoomPane->text() != shown)
        m_pZoomPane->setText(shown);
}

QString CMainFrame::GetMessageText() const {
    return m_pMessageLine ? m_pMessageLine->text() : QString();
}

QString CMainFrame::GetZoomPaneText() const {
    return m_pZoomPane ? m_pZoomPane->text() : QString();
}

QList<QMenu*> CMainFrame::GetMenus(unsigned nIDResource) const {
    auto it = m_menus.find(nIDResource == IDR_MAINFRAME ? IDR_MAINFRAME : kDocumentMenu);
    return it == m_menus.end() ? QList<QMenu*>() : it->second;
}

// --- Messages ------------------------------------------------------------------------------------

void CMainFrame::OnZoomText(const QString& text) {
    m_strZoomText = text;
    UpdateZoomPane(HasActiveDocument());
    m_idle.MarkPending();
}

void CMainFrame::OnDrawn(QWidget* pChildFrame) {
    if (m_pNavigation)
        m_pNavigation->OnDrawn(pChildFrame);
    emit viewDrawn(pChildFrame);
}

void CMainFrame::OnApplyTransfer() {
    if (CKeldanDoc* pDoc = AsKeldanDoc(m_docs.GetActiveDocument()))
        pDoc->ApplyDialog(m_pBCDlg);
}

bool CMainFrame::OnQueryNewPalette() {
    CKeldanView* pView = AsView(ActiveViewWidget());
    if (!pView)
        return false;
    pView->OnRealize(pView);
    return true;
}

void CMainFrame::OnPaletteChanged() {
    QWidget* pActive = ActiveViewWidget();
    if (!pActive)
        return;
    // Every view realises: the active one in the foreground, the others in the background.
    for (QWidget* pWidget : m_docs.GetAllViews())
        if (CKeldanView* pView = AsView(pWidget))
            pView->OnRealize(pActive);
}

bool CMainFrame::event(QEvent* pEvent) {
    if (CWindowMessage::IsWindowMessage(pEvent)) {
        auto* pMsg = static_cast<CWindowMessage*>(pEvent);
        switch (pMsg->m_nMsg) {
        case WM_COMMAND:
            m_router.Execute(static_cast<unsigned>(pMsg->m_wParam));
            m_idle.MarkPending();
            return true;
        case WM_TIMER:
            if (pMsg->m_wParam == 1 && m_pNavigation)
                m_pNavigation->OnPauseTimer();
            return true;
        case WMU_APPLYTRANSFER:
            OnApplyTransfer();
            return true;
        default:
            break;
        }
    }
    switch (pEvent->type()) {
    case QEvent::StatusTip: {
        // Prompts go into the message line; leaving an item brings back "Ready".
        const QString tip = static_cast<QStatusTipEvent*>(pEvent)->tip();
        if (m_pMessageLine)
            m_pMessageLine->setText(tip.isEmpty() ? ReadyText() : tip);
        return true;
    }
    case QEvent::WindowTitleChange:
        // The MDI client adds a maximised child's name to the frame's title on its own; the frame's
        // title already names it, once.
        if (!m_strTitle.isEmpty() && windowTitle() != m_strTitle)
            setWindowTitle(m_strTitle);
        break;
    case QEvent::WindowActivate:
        // The window manager has framed and placed the frame by now: the tool windows line up with
        // its final place, once.
        if (m_bPlaceOnActivate) {
            m_bPlaceOnActivate = false;
            KeepOnScreen();
            PlaceToolWindows();
        }
        OnQueryNewPalette();
        break;
    default:
        break;
    }
    return QMainWindow::event(pEvent);
}

void CMainFrame::SaveSettings() {
    CFrameCloseState state;
    state.bMaximized = isMaximized();
    state.bMinimized = isMinimized();
    state.bStatusBar = statusBar()->isVisibleTo(this);
    state.bToolBar = m_pToolBar && m_pToolBar->isVisibleTo(this);
    state.bBrightDialog = m_pBCDlg && m_pBCDlg->isVisible();
    state.bLabelDialog = m_pInfoWnd && m_pInfoWnd->isVisible();
    state.bZoomMode = m_bZoomMode != 0;
    state.bAutoBright = m_bAutoBright != 0;
    // The window's own rectangle: start-up gives it back exactly, whatever the decorations measure.
    const QRect r = geometry();
    state.rect = CRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    WriteFrameProfile(state);
    if (m_pTools)
        m_pTools->SaveLabelWindow();
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    if (!m_bClosed) {
        m_bClosed = true;
        SaveSettings();
        m_docs.CloseAllDocuments();
        if (m_pNavigation)
            m_pNavigation->StopPauseTimer();
        if (m_pInfoWnd)
            m_pInfoWnd->hide();
        if (m_pBCDlg)
            m_pBCDlg->hide();
    }
    pEvent->accept();
    emit closed();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (pEvent->mimeData()->hasUrls())
        for (const QUrl& url : pEvent->mimeData()->urls())
            if (url.isLocalFile()) {
                pEvent->acceptProposedAction();
                return;
            }
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    QList<QString> paths;
    for (const QUrl& url : pEvent->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    pEvent->acceptProposedAction();
    activateWindow();
    OpenDroppedFiles(paths);
}

void CMainFrame::OpenDroppedFiles(const QList<QString>& paths) {
    for (const QString& path : paths)
        m_docs.OpenDocumentFile(QFile::encodeName(path).toStdString());
}

// --- Menus and title -----------------------------------------------------------------------------

void CMainFrame::OnActiveFrameChanged(CChildFrame* pFrame) {
    ShowMenu(pFrame ? kDocumentMenu : IDR_MAINFRAME);
    if (pFrame)
        connect(pFrame, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateTitle,
                Qt::UniqueConnection);
    UpdateTitle();
    UpdateZoomPane(pFrame != nullptr);
    m_idle.MarkPending();
}

void CMainFrame::ShowMenu(unsigned nIDResource) {
    const unsigned nMenu = nIDResource == IDR_MAINFRAME ? IDR_MAINFRAME : kDocumentMenu;
    if (nMenu == m_nShownMenu)
        return;
    m_nShownMenu = nMenu;
    QMenuBar* pBar = menuBar();
    pBar->clear();
    for (QMenu* pMenu : m_menus[nMenu])
        pBar->addMenu(pMenu);
}

void CMainFrame::UpdateTitle() {
    // The active document's name, its folder's (so that two files of one name in two folders can be
    // told apart, as editors show them), then the application's: "X.IMQ — images — KELDAN"; a maximised
    // document window shows its name in brackets, as the MDI client has it.
    QString title = kAppTitle;
    CChildFrame* pFrame = m_docs.GetActiveFrame();
    if (pFrame && pFrame->GetHost()) {
        const QString name = QString::fromStdString(pFrame->GetHost()->GetTitle());
        const IDocument* pDoc = m_docs.GetActiveDocument();
        const std::string path = pDoc ? pDoc->GetPathName() : std::string();
        const std::string dir = PromptDirectoryText(path);
        const size_t slash = dir.rfind('/');
        const std::string folder = dir == "/" || slash == std::string::npos ? dir : dir.substr(slash + 1);
        const QString shownFolder =
            folder.empty() ? QString() : QStringLiteral(" — ") + QString::fromLocal8Bit(folder.c_str());
        title = (pFrame->isMaximized() ? QStringLiteral("[%1]").arg(name) : name) + shownFolder +
                QStringLiteral(" — ") + title;
    }
    m_strTitle = title;
    setWindowTitle(title);
}

void CMainFrame::UpdateWindowList(QMenu* pMenu) {
    // The Window menu lists the document windows after its own items.
    const QList<QMenu*> docMenus = m_menus[kDocumentMenu];
    if (!docMenus.contains(pMenu) || !pMenu->title().contains(QStringLiteral("&Window")))
        return;
    for (QAction* pAction : m_windowListActions) {
        pMenu->removeAction(pAction);
        delete pAction;
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions.append(pMenu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* pWindow : windows) {
        QAction* pAction = pMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(pWindow->windowTitle()));
        pAction->setCheckable(true);
        pAction->setChecked(pWindow == m_docs.GetActiveFrame());
        QPointer<QMdiSubWindow> pTarget = pWindow;
        connect(pAction, &QAction::triggered, this, [this, pTarget] {
            if (auto* pChild = qobject_cast<CChildFrame*>(pTarget.data()))
                m_docs.ActivateFrame(pChild);
        });
        m_windowListActions.append(pAction);
    }
}
