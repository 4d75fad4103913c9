// Documents, their child frames and views: the document templates, opening a document by path (the
// already-open check, the template the application picks for the path, the open sequence), File New,
// the MDI queries, and closing frames and documents in the framework's order. The framework knows
// documents only as IDocument; the application supplies them, their commands and their views.
#pragma once

#include "platform/Document.h"
#include "platform/ui/CmdTarget.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocManager;
class CDocHost;
class QMdiArea;

// One kind of document: its string-table entry (seven newline-separated fields: field 1 names untitled
// documents, field 2 is the File New choice), how to make a document of it, and the command target of
// a document's own commands.
struct CDocTemplate {
    unsigned nIDResource;
    std::function<std::unique_ptr<IDocument>()> createDocument;
    // May be empty: the document then has no commands of its own.
    std::function<std::unique_ptr<CCmdTarget>(IDocument& doc)> createCommands;

    std::string GetDocString(int index) const;
};

// What the framework needs of the view class every template uses.
class IViewClass {
public:
    virtual ~IViewClass() = default;
    virtual QWidget* CreateView(IDocument* pDoc, QWidget* pParent) = 0;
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
    CDocHost(CDocManager& manager, const CDocTemplate& tmpl, std::unique_ptr<IDocument> pDoc);
    ~CDocHost() override;

    IDocument* GetDocument() const { return m_pDoc.get(); }
    const CDocTemplate& GetTemplate() const { return m_template; }
    const std::vector<CChildFrame*>& GetFrames() const { return m_frames; }
    // The file name of the document's path, or the untitled name of a new document.
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);

    // IDocumentHost
    void UpdateAllViews(IDocument* pDoc, long lHint) override;
    void OnPathNameChanged(IDocument* pDoc) override;

    // Close 57602; every other command goes to the document's own command target.
    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;

private:
    friend class CDocManager;
    void UpdateFrameTitles();

    CDocManager& m_manager;
    const CDocTemplate& m_template;
    std::unique_ptr<IDocument> m_pDoc;
    std::unique_ptr<CCmdTarget> m_pCommands;
    std::vector<CChildFrame*> m_frames;
    std::string m_strTitle;
};

class CDocManager : public QObject {
    Q_OBJECT
public:
    // The template for a path: the nIDResource of one of the templates (any other value: the first).
    using TemplateFinder = std::function<unsigned(const std::string& path)>;

    CDocManager(std::vector<CDocTemplate> templates, TemplateFinder findTemplate);
    ~CDocManager() override;

    // The MDI client the frames go into and the view class of the templates.
    void AttachFrame(QMdiArea* pArea, IViewClass* pViewClass);
    const std::vector<CDocTemplate>& GetTemplates() const { return m_templates; }

    // Opens the file in a new document window, or activates the window of the document already open
    // under that path. None when the open failed (the document has told the user why; openFailed has
    // been announced).
    IDocument* OpenDocumentFile(const std::string& path);
    // An empty document window of the template (the viewer itself makes none).
    IDocument* OpenNewDocument(const CDocTemplate& tmpl);
    // Window New: another window on the active document.
    void OnWindowNew();

    // MDI queries.
    CChildFrame* GetActiveFrame() const { return m_pActive; }
    QWidget* GetActiveView() const;
    CDocHost* GetActiveHost() const;
    IDocument* GetActiveDocument() const;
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
    std::string NextUntitledName(const CDocTemplate& tmpl);
    void OnPathNameChanged(CDocHost& host);

signals:
    // The active document window changed (none: no document window is active).
    void activeFrameChanged(CChildFrame* pFrame);
    void titleChanged();
    // A document took a new path (after its title did): for the recent-file list.
    void pathNameChanged(const std::string& path);
    // An open failed: its window is gone and the document is about to be deleted. Whatever the open
    // handed the document to goes back to the active document now (GetActiveDocument).
    void openFailed(IDocument* pDoc);

private:
    CDocHost* CreateHost(const CDocTemplate& tmpl);
    CChildFrame* CreateNewFrame(CDocHost& host);
    void InitialUpdateFrame(CChildFrame* pFrame);
    void DestroyFrame(CChildFrame* pFrame);
    void DeleteHost(CDocHost* pHost);
    void SetActive(CChildFrame* pFrame);
    void OnSubWindowActivated(QMdiSubWindow* pWindow);

    std::vector<CDocTemplate> m_templates;
    TemplateFinder m_findTemplate;
    std::vector<int> m_untitledCounts;
    std::vector<std::unique_ptr<CDocHost>> m_docs;
    QPointer<QMdiArea> m_pArea;
    IViewClass* m_pViewClass = nullptr;
    CChildFrame* m_pActive = nullptr;
    int m_nFramesMade = 0;
    bool m_bClosingAll = false;
};
