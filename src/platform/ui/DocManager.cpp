/*
 * Builds and tears down document windows: a host owns one document and its commands, and lists the
 * frames that show it. Opening a file goes through CreateHost, CreateNewFrame, the load and
 * InitialUpdateFrame, so the view exists before the data but gets its first update after it.
 * Closing takes the frames first, then the document's contents, then the host. SetActive is
 * reached both by direct calls and by the MDI area's signal, and m_pActive with the flags of each
 * frame keeps the two from repeating a notification.
 */
#include "platform/ui/DocManager.h"

#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace {
QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToLocal(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
} // namespace

// --- CDocTemplate --------------------------------------------------------------------------------

std::string CDocTemplate::GetDocString(int index) const {
    return AfxExtractSubString(AfxLoadString(nIDResource), index);
}

// --- CChildFrame ---------------------------------------------------------------------------------

CChildFrame::CChildFrame(CDocHost* pHost) : m_pHost(pHost) {
    // The document manager deletes frames itself, in the framework's order.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CChildFrame::closeEvent(QCloseEvent* pEvent) {
    // Closing may delete this frame and its document, which must not happen inside its own handler.
    pEvent->ignore();
    emit closeRequested(this);
}

// --- CDocHost ------------------------------------------------------------------------------------

CDocHost::CDocHost(CDocManager& manager, const CDocTemplate& tmpl, std::unique_ptr<IDocument> pDoc)
    : m_manager(manager), m_template(tmpl), m_pDoc(std::move(pDoc)) {
    m_pDoc->SetHost(this);
    if (tmpl.createCommands)
        m_pCommands = tmpl.createCommands(*m_pDoc);
}

CDocHost::~CDocHost() {
    // The commands refer to the document; the document's destructor may still reach the host (it stops
    // a scan through the frame).
    m_pCommands.reset();
    // reset() clears the pointer before it deletes, so GetDocument() answers null while the
    // document's destructor runs.
    m_pDoc.reset();
}

void CDocHost::SetTitle(const std::string& title) {
    m_strTitle = title;
    UpdateFrameTitles();
    emit m_manager.titleChanged();
}

void CDocHost::UpdateFrameTitles() {
    // One window shows the title; several show "title:1", "title:2", ...
    for (size_t i = 0; i < m_frames.size(); ++i) {
        std::string title = m_strTitle;
        if (m_frames.size() > 1)
            title += ":" + std::to_string(i + 1);
        m_frames[i]->setWindowTitle(QString::fromStdString(title));
    }
}

// The sender is ignored: one call reaches the views in all frames of the document, including a
// frame not yet shown because its file is still loading.
void CDocHost::UpdateAllViews(IDocument*, long lHint) {
    if (IViewClass* pViewClass = m_manager.GetViewClass())
        for (CChildFrame* pFrame : m_frames)
            if (QWidget* pView = pFrame->GetView())
                pViewClass->OnUpdate(pView, lHint);
}

void CDocHost::OnPathNameChanged(IDocument*) {
    m_manager.OnPathNameChanged(*this);
}

bool CDocHost::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    if (nID == ID_FILE_CLOSE) {
        // With a CCmdUI this is a query: it reports Close as handled and closes nothing.
        if (!pCmdUI)
            m_manager.CloseDocument(this); // deletes this host: nothing may follow
        return true;
    }
    return m_pCommands && m_pCommands->OnCmdMsg(nID, pCmdUI);
}

// --- CDocManager ---------------------------------------------------------------------------------

CDocManager::CDocManager(std::vector<CDocTemplate> templates, TemplateFinder findTemplate)
    : m_templates(std::move(templates)), m_findTemplate(std::move(findTemplate)),
      m_untitledCounts(m_templates.size(), 0) {}

CDocManager::~CDocManager() {
    CloseAllDocuments();
}

void CDocManager::AttachFrame(QMdiArea* pArea, IViewClass* pViewClass) {
    m_pArea = pArea;
    m_pViewClass = pViewClass;
    if (pArea)
        connect(pArea, &QMdiArea::subWindowActivated, this, &CDocManager::OnSubWindowActivated);
}

IDocument* CDocManager::OpenDocumentFile(const std::string& path) {
    if (path.empty() || m_templates.empty())
        return nullptr;
    // The path's letter case is kept; only made absolute.
    const QFileInfo info(FromLocal(path));
    const std::string full = ToLocal(QDir::cleanPath(info.absoluteFilePath()));
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has an empty canonical path, so the search is skipped and the
    // open is left to fail in the document. For existing files symbolic links are resolved, so a
    // link and its target count as one document.
    if (!canonical.isEmpty()) {
        for (const auto& pHost : m_docs) {
            const std::string& open = pHost->GetDocument()->GetPathName();
            if (!open.empty() && QFileInfo(FromLocal(open)).canonicalFilePath() == canonical) {
                if (!pHost->GetFrames().empty())
                    ActivateFrame(pHost->GetFrames().front());
                return pHost->GetDocument();
            }
        }
    }

    const unsigned nIDResource = m_findTemplate ? m_findTemplate(full) : m_templates.front().nIDResource;
    auto it = std::find_if(m_templates.begin(), m_templates.end(),
                           [nIDResource](const CDocTemplate& t) { return t.nIDResource == nIDResource; });
    CDocHost* pHost = CreateHost(it == m_templates.end() ? m_templates.front() : *it);
    CChildFrame* pFrame = CreateNewFrame(*pHost);
    IDocument* pDoc = pHost->GetDocument();
    // The document records the path itself when the open succeeds (the title and the recent-file list
    // follow it), as it does when it steps to another file in place.
    if (!pDoc->OnOpenDocument(full)) {
        // InitialUpdateFrame has not run for this frame, so the previously active window is still
        // the active one when openFailed is announced. The host is deleted after the signal
        // because the receivers are handed pDoc.
        DestroyFrame(pFrame);
        emit openFailed(pDoc);
        DeleteHost(pHost);
        return nullptr;
    }
    InitialUpdateFrame(pFrame);
    return pDoc;
}

IDocument* CDocManager::OpenNewDocument(const CDocTemplate& tmpl) {
    CDocHost* pHost = CreateHost(tmpl);
    CChildFrame* pFrame = CreateNewFrame(*pHost);
    IDocument* pDoc = pHost->GetDocument();
    pDoc->DeleteContents();
    pDoc->SetModifiedFlag(false);
    pHost->SetTitle(NextUntitledName(tmpl));
    InitialUpdateFrame(pFrame);
    return pDoc;
}

void CDocManager::OnWindowNew() {
    CDocHost* pHost = GetActiveHost();
    if (!pHost)
        return;
    InitialUpdateFrame(CreateNewFrame(*pHost));
}

// The counters run parallel to m_templates and do not go down when a document closes: after
// "Keldan1" is closed the next name is still "Keldan2". A template outside the list gets 1 each
// time.
std::string CDocManager::NextUntitledName(const CDocTemplate& tmpl) {
    size_t i = 0;
    while (i < m_templates.size() && m_templates[i].nIDResource != tmpl.nIDResource)
        ++i;
    const int n = i < m_untitledCounts.size() ? ++m_untitledCounts[i] : 1;
    return tmpl.GetDocString(1) + std::to_string(n);
}

void CDocManager::OnPathNameChanged(CDocHost& host) {
    // For "/data/a.txt" the title is "a.txt". Without a "/" rfind gives npos, and npos + 1 wraps
    // to 0, so the whole text becomes the title.
    const std::string path = host.GetDocument()->GetPathName();
    // The title is the path's file name: the text after its last "/".
    host.SetTitle(path.substr(path.rfind('/') + 1));
    emit pathNameChanged(path);
}

CDocHost* CDocManager::CreateHost(const CDocTemplate& tmpl) {
    // The host keeps a reference to tmpl, not a copy, so tmpl must outlive it, as the elements of
    // m_templates do. Hosts are held by pointer, so their addresses survive growth of the list.
    m_docs.push_back(std::make_unique<CDocHost>(*this, tmpl, tmpl.createDocument()));
    return m_docs.back().get();
}

CChildFrame* CDocManager::CreateNewFrame(CDocHost& host) {
    auto* pFrame = new CChildFrame(&host);
    QWidget* pView =
        m_pViewClass ? m_pViewClass->CreateView(host.GetDocument(), pFrame) : new QWidget(pFrame);
    pFrame->setWidget(pView);
    host.m_frames.push_back(pFrame);
    host.UpdateFrameTitles();
    connect(
        pFrame, &CChildFrame::closeRequested, this,
        [this](CChildFrame* pClosing) {
            // Queued, so the frame's close event has ended; it may have gone meanwhile.
            for (const auto& pHost : m_docs)
                for (CChildFrame* pKnown : pHost->GetFrames())
                    if (pKnown == pClosing) {
                        // CloseFrame changes the lists being walked here and may delete the host,
                        // so the search has to end right after it.
                        CloseFrame(pClosing);
                        return;
                    }
        },
        Qt::QueuedConnection);
    return pFrame;
}

void CDocManager::InitialUpdateFrame(CChildFrame* pFrame) {
    if (m_pArea) {
        m_pArea->addSubWindow(pFrame);
        // A new window gets three quarters of the client area, cascaded; the view then fits it.
        QSize client = m_pArea->viewport()->size();
        if (client.width() < 200 || client.height() < 150)
            client = QSize(640, 480);
        // With a title bar of 24 pixels the step is 28: windows land at 0, 28, 56, 84, 112 and
        // 140, and the seventh starts at 0 again.
        const int nStep = pFrame->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
        const int nOffset = (m_nFramesMade++ % 6) * nStep;
        pFrame->resize(client.width() * 3 / 4, client.height() * 3 / 4);
        pFrame->move(nOffset, nOffset);
    }
    // Showing may already activate the frame through the MDI area. SetActive then records it but
    // holds OnActivateView back while m_bInitialised is false; ActivateFrame below delivers it, so
    // OnInitialUpdate comes first.
    pFrame->show();
    if (m_pViewClass && pFrame->GetView())
        m_pViewClass->OnInitialUpdate(pFrame->GetView());
    pFrame->m_bInitialised = true;
    ActivateFrame(pFrame);
}

void CDocManager::ActivateFrame(CChildFrame* pFrame) {
    if (!pFrame)
        return;
    if (pFrame->isMinimized())
        pFrame->showNormal();
    if (m_pArea && pFrame->mdiArea() == m_pArea)
        m_pArea->setActiveSubWindow(pFrame);
    // The area's signal may already have led to SetActive, and this call then has no effect. It is
    // needed when there is no area or the area reports no change.
    SetActive(pFrame);
}

// The old view is deactivated before the new one is activated, and m_bViewActive keeps the two
// calls paired for each view. The signal comes last, when m_pActive and the flags already agree.
void CDocManager::SetActive(CChildFrame* pFrame) {
    CChildFrame* pOld = m_pActive;
    if (pOld && pOld != pFrame && pOld->m_bViewActive) {
        pOld->m_bViewActive = false;
        if (m_pViewClass)
            m_pViewClass->OnActivateView(pOld->GetView(), false);
    }
    m_pActive = pFrame;
    if (pFrame && pFrame->m_bInitialised && !pFrame->m_bViewActive) {
        pFrame->m_bViewActive = true;
        if (m_pViewClass)
            m_pViewClass->OnActivateView(pFrame->GetView(), true);
    }
    if (pOld != pFrame)
        emit activeFrameChanged(pFrame);
}

void CDocManager::OnSubWindowActivated(QMdiSubWindow* pWindow) {
    // None comes when the main window loses the focus as well; the document window stays active.
    if (m_bClosingAll || !pWindow)
        return;
    if (auto* pFrame = qobject_cast<CChildFrame*>(pWindow))
        SetActive(pFrame);
}

void CDocManager::CloseFrame(CChildFrame* pFrame) {
    if (!pFrame)
        return;
    CDocHost* pHost = pFrame->GetHost();
    if (pHost->GetFrames().size() <= 1)
        CloseDocument(pHost);
    else
        DestroyFrame(pFrame);
}

void CDocManager::DestroyFrame(CChildFrame* pFrame) {
    CDocHost* pHost = pFrame->GetHost();
    auto& frames = pHost->m_frames;
    // Taken out first so that the remaining windows are renumbered: closing the second of three
    // leaves "title:1" and "title:2", closing one of two leaves the plain title.
    frames.erase(std::remove(frames.begin(), frames.end(), pFrame), frames.end());
    pHost->UpdateFrameTitles();

    const bool bWasActive = pFrame == m_pActive;
    // The view is told while it still exists. m_pActive is cleared before the area lets go of the
    // window, so an activation caused by the removal does not reach back to the frame being
    // destroyed.
    if (bWasActive) {
        if (pFrame->m_bViewActive && m_pViewClass)
            m_pViewClass->OnActivateView(pFrame->GetView(), false);
        pFrame->m_bViewActive = false;
        m_pActive = nullptr;
    }
    // removeSubWindow detaches the frame without deleting it; the delete below takes the view with
    // it, as a child widget.
    if (m_pArea && pFrame->mdiArea() == m_pArea)
        m_pArea->removeSubWindow(pFrame);
    delete pFrame;

    if (!bWasActive || m_bClosingAll)
        return;
    // The window activated last before it takes over, as the MDI client would do.
    CChildFrame* pNext = nullptr;
    if (m_pArea)
        for (QMdiSubWindow* pWindow : m_pArea->subWindowList(QMdiArea::ActivationHistoryOrder))
            if (auto* pChild = qobject_cast<CChildFrame*>(pWindow); pChild && pChild->m_bInitialised)
                pNext = pChild;
    // The removal may already have activated another frame through OnSubWindowActivated. m_pActive
    // is then set and the change announced, so neither branch runs.
    if (pNext && !m_pActive)
        ActivateFrame(pNext);
    else if (!m_pActive)
        emit activeFrameChanged(nullptr);
}

void CDocManager::CloseDocument(CDocHost* pHost) {
    // A copy, because DestroyFrame erases from the host's own list. The frames go before
    // DeleteContents so that no view is left showing a document being emptied.
    const std::vector<CChildFrame*> frames = pHost->GetFrames();
    for (CChildFrame* pFrame : frames)
        DestroyFrame(pFrame);
    pHost->GetDocument()->DeleteContents();
    DeleteHost(pHost);
}

void CDocManager::CloseAllDocuments() {
    const bool bHadActive = m_pActive != nullptr;
    // While this is set, DestroyFrame picks no successor and the area's activations are ignored,
    // so windows are not activated merely to be closed next. Listeners get one activeFrameChanged
    // at the end, if a window was active.
    m_bClosingAll = true;
    while (!m_docs.empty())
        CloseDocument(m_docs.back().get());
    m_bClosingAll = false;
    m_pActive = nullptr;
    if (bHadActive)
        emit activeFrameChanged(nullptr);
}

void CDocManager::DeleteHost(CDocHost* pHost) {
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [pHost](const auto& p) { return p.get() == pHost; });
    if (it == m_docs.end())
        return;
    // Taken out of the list first: the document's destructor may ask about the open documents.
    std::unique_ptr<CDocHost> pOwned = std::move(*it);
    m_docs.erase(it);
    pOwned.reset();
}

QWidget* CDocManager::GetActiveView() const {
    return m_pActive ? m_pActive->GetView() : nullptr;
}

CDocHost* CDocManager::GetActiveHost() const {
    return m_pActive ? m_pActive->GetHost() : nullptr;
}

IDocument* CDocManager::GetActiveDocument() const {
    CDocHost* pHost = GetActiveHost();
    return pHost ? pHost->GetDocument() : nullptr;
}

// Views come in the order their documents were opened, then by frame. A window still being opened
// is included, since CreateNewFrame lists it before it is shown.
std::vector<QWidget*> CDocManager::GetAllViews() const {
    std::vector<QWidget*> views;
    for (const auto& pHost : m_docs)
        for (CChildFrame* pFrame : pHost->GetFrames())
            if (QWidget* pView = pFrame->GetView())
                views.push_back(pView);
    return views;
}

std::vector<CCmdTarget*> CDocManager::GetActiveTargets() const {
    std::vector<CCmdTarget*> targets;
    if (!m_pActive)
        return targets;
    // The order of the pushes is the routing order. The view class's answer goes in unchecked, as
    // the router skips null targets.
    if (m_pViewClass && m_pActive->GetView())
        targets.push_back(m_pViewClass->GetCmdTarget(m_pActive->GetView()));
    targets.push_back(m_pActive->GetHost());
    targets.push_back(m_pActive);
    return targets;
}
