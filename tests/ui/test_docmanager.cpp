// The document framework on its own: templates that make a fake document, open by path, the failed
// open, File New and Window New, and the document's commands reaching the target its template gives.
#include "platform/ui/DocManager.h"
#include "resources/CommandIds.h"
#include "support/FakeServices.h"

#include <QMdiArea>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// What every fake document and command target did, in order.
struct Journal {
    // Documents and command targets append here, and the tests compare the whole list with
    // ElementsAre, so one extra, missing or reordered call fails them.
    std::vector<std::string> events;
};

// Opens files whose names begin with "bad" as failures; records the path of the others as the
// document's own open does.
class FakeDoc : public IDocument {
public:
    // The journal is held by reference and written even in the destructor, so it must outlive
    // every document.
    FakeDoc(Journal& journal, unsigned nTemplate) : m_journal(journal), m_nTemplate(nTemplate) {}
    ~FakeDoc() override { m_journal.events.push_back("delete " + Name()); }

    bool OnOpenDocument(const std::string& pathName) override {
        m_journal.events.push_back("open " + fs::path(pathName).filename().string() + " as " +
                                   std::to_string(m_nTemplate));
        // Recorded before the failure check, so a document that fails can still name itself:
        // "bad.img" is later logged as "delete bad.img" while GetPathName() stays empty.
        m_strOpened = pathName;
        // rfind with start 0 can match nowhere but at the front, so this is a prefix test:
        // "bad.img" gives 0, "good.img" gives npos.
        if (fs::path(pathName).filename().string().rfind("bad", 0) == 0)
            return false;
        m_strPathName = pathName;
        // The host is null until SetHost is called. The path is stored first, so a host that reads
        // GetPathName() during this call gets the new one.
        if (m_pHost)
            m_pHost->OnPathNameChanged(this);
        return true;
    }
    void DeleteContents() override { m_journal.events.push_back("empty " + Name()); }
    const std::string& GetPathName() const override { return m_strPathName; }
    void SetModifiedFlag(bool bModified) override { m_bModified = bModified; }
    void SetHost(IDocumentHost* pHost) override { m_pHost = pHost; }

    // Drops the folder, which differs from run to run in a temporary directory, so journal entries
    // can be compared as fixed text. A document that never opened a file is "new".
    std::string Name() const {
        return m_strOpened.empty() ? std::string("new") : fs::path(m_strOpened).filename().string();
    }
    std::string m_strOpened;
    // Starts true so that finding it false on a new document proves the flag was cleared through
    // SetModifiedFlag.
    bool m_bModified = true;

private:
    Journal& m_journal;
    unsigned m_nTemplate;
    std::string m_strPathName;
    IDocumentHost* m_pHost = nullptr;
};

// Handles Save, enabled only while the document has a path.
class FakeCommands : public CCmdTarget {
public:
    FakeCommands(Journal& journal, IDocument& doc) : m_journal(journal), m_doc(doc) {}
    // With a pCmdUI this is a state query and logs nothing; with null it runs the command. Both
    // return true for Save, even when it is disabled, because true means the command was
    // recognised. The downcast to FakeDoc holds because the fixture's templates make no other kind
    // of document.
    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override {
        if (nID != ID_FILE_SAVE)
            return false;
        if (pCmdUI)
            pCmdUI->Enable(!m_doc.GetPathName().empty());
        else
            m_journal.events.push_back("save " + static_cast<FakeDoc&>(m_doc).Name());
        return true;
    }

private:
    Journal& m_journal;
    IDocument& m_doc;
};

class FakeViewClass : public IViewClass {
public:
    QWidget* CreateView(IDocument* pDoc, QWidget* pParent) override {
        // One entry per window, so a document shown twice appears twice.
        views.push_back(pDoc);
        // The parent owns the widget, as Qt parents do, so nothing here deletes it.
        return new QWidget(pParent);
    }
    CCmdTarget* GetCmdTarget(QWidget*) override { return &target; }
    void OnInitialUpdate(QWidget*) override { ++initialUpdates; }
    void OnUpdate(QWidget*, long lHint) override { hints.push_back(lHint); }
    void OnActivateView(QWidget*, bool) override {}

    CCmdTarget target; // handles nothing
    std::vector<IDocument*> views;
    std::vector<long> hints;
    int initialUpdates = 0;
};

// Members are destroyed in reverse order of declaration, so what the documents and windows refer
// to, above all the journal, is declared before docs.
class DocManagerTest : public ::testing::Test {
protected:
    DocManagerTest() : services(&ui, nullptr) {
        // Template 3 reads ".img" files, template 4 (registered first) everything else.
        std::vector<CDocTemplate> templates;
        // The order matters: template 4 becomes GetTemplates()[0] and so also the fallback. The
        // lambdas copy id because the loop variable is gone by the time a document is made.
        for (unsigned id : {4u, 3u}) {
            CDocTemplate t{id, [this, id] { return std::make_unique<FakeDoc>(journal, id); }, {}};
            if (id == 3)
                t.createCommands = [this](IDocument& doc) {
                    return std::make_unique<FakeCommands>(journal, doc);
                };
            templates.push_back(std::move(t));
        }
        // The comparison is case-sensitive: "A.img" gives 3, while "B.dat" gives 99 and ends up
        // with template 4.
        docs = std::make_unique<CDocManager>(std::move(templates), [](const std::string& path) {
            return fs::path(path).extension() == ".img" ? 3u : 99u; // 99: no template, so the first
        });
        docs->AttachFrame(&area, &viewClass);
    }
    // Lets the documents go while the journal, the window area and the view class they use still
    // exist, whatever order the members are declared in.
    ~DocManagerTest() override { docs.reset(); }

    std::string Touch(const std::string& name) {
        const std::string path = dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the path is returned.
        std::ofstream(path) << "x";
        return path;
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& pHost : docs->GetDocuments())
            titles.push_back(pHost->GetTitle());
        return titles;
    }

    ScopedProfile profile;
    FakeUI ui;
    ScopedServices services;
    TempDir dir;
    Journal journal;
    QMdiArea area;
    FakeViewClass viewClass;
    std::unique_ptr<CDocManager> docs;
};

TEST_F(DocManagerTest, OpenMakesTheFindersTemplatesDocumentAndTitlesItByFileName) {
    const std::string img = Touch("A.img");
    const std::string dat = Touch("B.dat");
    std::vector<std::string> paths;
    // Connected before the first open, or the first path would be missed.
    QObject::connect(docs.get(), &CDocManager::pathNameChanged,
                     [&paths](const std::string& path) { paths.push_back(path); });
    IDocument* pImg = docs->OpenDocumentFile(dir.Path() + "/./A.img");
    IDocument* pDat = docs->OpenDocumentFile(dat);
    ASSERT_NE(pImg, nullptr);
    ASSERT_NE(pDat, nullptr);
    EXPECT_THAT(journal.events, ElementsAre("open A.img as 3", "open B.dat as 4"));
    EXPECT_EQ(pImg->GetPathName(), img) << "made absolute and clean";
    EXPECT_THAT(Titles(), ElementsAre("A.img", "B.dat"));
    // The document records its path once; the framework does not set it a second time.
    EXPECT_THAT(paths, ElementsAre(img, dat));
    EXPECT_EQ(docs->GetActiveDocument(), pDat);
    EXPECT_EQ(viewClass.initialUpdates, 2);
    EXPECT_THAT(viewClass.views, ElementsAre(pImg, pDat));
}

TEST_F(DocManagerTest, AFileAlreadyOpenActivatesItsWindowInsteadOfOpeningAgain) {
    const std::string a = Touch("A.img");
    Touch("B.img");
    // The link has a different path but leads to the same file, so comparing path strings alone
    // would open A.img twice.
    fs::create_symlink(a, dir / "link.img");
    IDocument* pA = docs->OpenDocumentFile(a);
    // Puts another window in front, so the later check that A is active shows a real switch.
    docs->OpenDocumentFile(dir / "B.img");
    EXPECT_EQ(docs->OpenDocumentFile(dir / "link.img"), pA);
    EXPECT_EQ(docs->GetActiveDocument(), pA);
    EXPECT_EQ(docs->GetDocuments().size(), 2u);
    EXPECT_THAT(journal.events, ElementsAre("open A.img as 3", "open B.img as 3"));
}

TEST_F(DocManagerTest, AFailedOpenIsAnnouncedWhileTheActiveDocumentIsTheOneBefore) {
    IDocument* pGood = docs->OpenDocumentFile(Touch("good.img"));
    IDocument* pAnnounced = nullptr;
    IDocument* pActiveThen = nullptr;
    size_t nWindowsThen = 0;
    // The state is captured inside the handler because the document is deleted before
    // OpenDocumentFile returns. Afterwards pAnnounced may be compared but not dereferenced.
    QObject::connect(docs.get(), &CDocManager::openFailed, [&](IDocument* pDoc) {
        pAnnounced = pDoc;
        pActiveThen = docs->GetActiveDocument();
        nWindowsThen = area.subWindowList().size();
        journal.events.push_back("announced");
    });
    EXPECT_EQ(docs->OpenDocumentFile(Touch("bad.img")), nullptr);
    EXPECT_NE(pAnnounced, nullptr);
    EXPECT_NE(pAnnounced, pGood);
    EXPECT_EQ(pActiveThen, pGood) << "the failed document's window is gone before the announcement";
    EXPECT_EQ(nWindowsThen, 1u);
    // Announced before the document is deleted, so whoever holds it can let go first.
    EXPECT_THAT(journal.events,
                ElementsAre("open good.img as 3", "open bad.img as 3", "announced", "delete bad.img"));
    EXPECT_THAT(Titles(), ElementsAre("good.img"));
    EXPECT_EQ(docs->GetActiveDocument(), pGood);
}

TEST_F(DocManagerTest, TheDocumentsCommandsGoToItsTemplatesTargetAndCloseStaysTheFrameworks) {
    IDocument* pImg = docs->OpenDocumentFile(Touch("A.img"));
    ASSERT_NE(pImg, nullptr);
    CDocHost* pHost = docs->GetActiveHost();
    CCmdUI update(ID_FILE_SAVE);
    // A query leaves no journal entry, which is why the list below holds a single "save A.img".
    EXPECT_TRUE(pHost->OnCmdMsg(ID_FILE_SAVE, &update));
    EXPECT_TRUE(update.m_bEnabled);
    EXPECT_TRUE(pHost->OnCmdMsg(ID_FILE_SAVE, nullptr));
    EXPECT_FALSE(pHost->OnCmdMsg(ID_COLOR_LOADPALETTE, nullptr)) << "not the target's command";

    docs->OpenDocumentFile(Touch("B.dat")); // its template gives no command target
    EXPECT_FALSE(docs->GetActiveHost()->OnCmdMsg(ID_FILE_SAVE, nullptr));
    // Closing deletes the document and its host, so the active host is fetched anew for each call
    // and not kept.
    EXPECT_TRUE(docs->GetActiveHost()->OnCmdMsg(ID_FILE_CLOSE, nullptr));
    EXPECT_THAT(journal.events, ElementsAre("open A.img as 3", "save A.img", "open B.dat as 4", "empty B.dat",
                                            "delete B.dat"));
    EXPECT_EQ(docs->GetActiveDocument(), pImg) << "the window before takes over";
}

TEST_F(DocManagerTest, NewDocumentsAreEmptyAndNamedByTemplateAndCountWindowsGetNumbers) {
    // Index 0 is template 4. No file is opened, so the journal shows DeleteContents() once per
    // document and no "open" entry.
    IDocument* pFirst = docs->OpenNewDocument(docs->GetTemplates()[0]);
    docs->OpenNewDocument(docs->GetTemplates()[0]);
    EXPECT_FALSE(static_cast<FakeDoc*>(pFirst)->m_bModified);
    EXPECT_THAT(Titles(), ElementsAre("Keldan1", "Keldan2"));
    docs->OnWindowNew(); // a second window on Keldan2
    ASSERT_EQ(docs->GetActiveHost()->GetFrames().size(), 2u);
    // Numbers appear once a document has two windows; with one, the title was plain "Keldan2".
    EXPECT_EQ(docs->GetActiveHost()->GetFrames()[0]->windowTitle(), "Keldan2:1");
    EXPECT_EQ(docs->GetActiveHost()->GetFrames()[1]->windowTitle(), "Keldan2:2");
    EXPECT_THAT(journal.events, ElementsAre("empty new", "empty new"));
}

TEST_F(DocManagerTest, UpdatesReachEveryViewOfTheDocument) {
    IDocument* pDoc = docs->OpenDocumentFile(Touch("A.img"));
    // Opening gave one view and this adds a second, so a single update with hint 1 must be
    // recorded as 1, 1. The exact match also requires that making the windows sends no OnUpdate of
    // its own.
    docs->OnWindowNew();
    docs->GetActiveHost()->UpdateAllViews(pDoc, 1);
    EXPECT_THAT(viewClass.hints, ElementsAre(1, 1));
}

} // namespace
