// Documents, their child frames and views: the document templates, opening a document by path (the
// already-open check, the template by extension, the open sequence), File New, the MDI queries, and
// closing frames and documents in the framework's order.
#pragma once

#include "document/DocTemplates.h"
#include "platform/Services.h"
#include "platform/ui/CmdTarget.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class CDocManager;
class CDocHost;
class CKeldanDoc;
class CRecentFileList;
class QMdiArea;

// What the framework needs of the view class every template uses.
class IViewClass {
public:
    virtual ~IViewClass() = default;
    virtual QWidget* CreateView(CKeldanDoc* pDoc, QWidget* pParent) = 0;
    virtual CCmdTarget* GetCmdTarget(QWidget* pView) = 0;
    // After the view is inside its shown frame, before its first activation.
    virtual void OnInitialUpdate(QWidget* pView) = 0;
    virtual void OnUpdate(QWidget* pView, long lHint) = 0;
    virtual void OnActivateView(QWidget* pView, bool bActivate) = 0;
};

// The MDI child frame of a document window.
class CChildFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CChildFrame(CDocHost* pHost);
    CDocHost* GetHost() const { return m_pHost; }
    QWidget* GetView() const { return widget(); }
    bool IsInitialised() const { return m_bInitialised; }

signals:
    // The user closed the window; the document manager closes it once this event has ended.
    void closeRequested(CChildFrame* pFrame);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    friend class CDocManager;
    CDocHost* m_pHost;
    bool m_bInitialised = false; // the view has had its first update
    bool m_bViewActive = false;  // the view was told it is active
};

// The framework's side of one document: its template, its frames and views, its title, and the
// document commands.
class CDocHost : public IDocumentHost, public CCmdTarget {
public:
    CDocHost(CDocManager& manager, const CDocTemplateInfo& tmpl, std::unique_ptr<CKeldanDoc> pDoc);
    ~CDocHost() override;

    CKeldanDoc* GetDocument() const { return m_pDoc.get(); }
    const CDocTemplateInfo& GetTemplate() const { return m_template; }
    const std::vector<CChildFrame*>& GetFrames() const { return m_frames; }
    // The file name of the document's path, or the untitled name of a new document.
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);

    // IDocumentHost
    void UpdateAllViews(CKeldanDoc* pDoc, long lHint) override;
    void OnPathNameChanged(CKeldanDoc* pDoc) override;

    // Close 57602, Save 57603, Save As 57604, Load Palette 32781, Reset Palette 32782.
    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;

private:
    friend class CDocManager;
    void UpdateFrameTitles();

    CDocManager& m_manager;
    const CDocTemplateInfo& m_template;
    std::unique_ptr<CKeldanDoc> m_pDoc;
    std::vector<CChildFrame*> m_frames;
    std::string m_strTitle;
};

class CDocManager : public QObject {
    Q_OBJECT
public:
    explicit CDocManager(const std::vector<CDocTemplateInfo>& templates);
    ~CDocManager() override;

    // The MDI client the frames go into and the view class of the templates.
    void AttachFrame(QMdiArea* pArea, IViewClass* pViewClass);
    void SetRecentFileList(CRecentFileList* pList) { m_pRecentFiles = pList; }
    const std::vector<CDocTemplateInfo>& GetTemplates() const { return m_templates; }

    // Opens the file in a new document window, or activates the window of the document already open
    // under that path. None when the open failed (the document has told the user why).
    CKeldanDoc* OpenDocumentFile(const std::string& path);
    // File New: asks for the type by new-file name (when there is more than one template) and opens
    // an empty document window.
    void OnFileNew();
    CKeldanDoc* OpenNewDocument(const CDocTemplateInfo& tmpl);
    // Window New: another window on the active document.
    void OnWindowNew();

    // MDI queries.
    CChildFrame* GetActiveFrame() const { return m_pActive; }
    QWidget* GetActiveView() const;
    CDocHost* GetActiveHost() const;
    CKeldanDoc* GetActiveDocument() const;
    const std::vector<std::unique_ptr<CDocHost>>& GetDocuments() const { return m_docs; }
    // Every view of every document.
    std::vector<QWidget*> GetAllViews() const;
    // The active view, its document and the child frame, for command routing.
    std::vector<CCmdTarget*> GetActiveTargets() const;
    IViewClass* GetViewClass() const { return m_pViewClass; }

    // Closes one frame; closing the last frame of a document closes the document.
    void CloseFrame(CChildFrame* pFrame);
    void CloseDocument(CDocHost* pHost);
    void CloseAllDocuments();
    void ActivateFrame(CChildFrame* pFrame);

    // The untitled name of a new document of this template ("Keldan1", "Keldan2", ...).
    std::string NextUntitledName(const CDocTemplateInfo& tmpl);
    void OnPathNameChanged(CDocHost& host);

signals:
    // The active document window changed (none: no document window is active).
    void activeFrameChanged(CChildFrame* pFrame);
    void titleChanged();

private:
    CDocHost* CreateHost(const CDocTemplateInfo& tmpl);
    CChildFrame* CreateNewFrame(CDocHost& host);
    void InitialUpdateFrame(CChildFrame* pFrame);
    void DestroyFrame(CChildFrame* pFrame);
    void DeleteHost(CDocHost* pHost);
    void SetActive(CChildFrame* pFrame);
    void OnSubWindowActivated(QMdiSubWindow* pWindow);

    std::vector<CDocTemplateInfo> m_templates;
    std::vector<int> m_untitledCounts;
    std::vector<std::unique_ptr<CDocHost>> m_docs;
    QPointer<QMdiArea> m_pArea;
    IViewClass* m_pViewClass = nullptr;
    CRecentFileList* m_pRecentFiles = nullptr;
    CChildFrame* m_pActive = nullptr;
    int m_nFramesMade = 0;
    bool m_bClosingAll = false;
};
