// Next and Previous on a document: the search, the re-open in place, the refresh, and each choice the
// user has when the next file cannot be opened.
#include "document/KeldanDoc.h"
#include "files/Navigation.h"
#include "files/Path.h"
#include "platform/Exceptions.h"
#include "support/TreeSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Opens files whose names begin with "bad" as failures and "throw" with an exception; records the path,
// the recent-file entry and a label for the others, as the real open does.
class FakeDoc : public CKeldanDoc {
public:
    bool OnOpenDocument(const std::string& path) override {
        // Recorded before the outcome is known, so the list holds failed and throwing attempts
        // too, in the order they were tried.
        opened.push_back(path);
        std::string name = PathFileName(path);
        // rfind with position 0 can match only at the front, which makes it a test for a prefix.
        if (name.rfind("throw", 0) == 0)
            AfxThrowMemoryException();
        if (name.rfind("bad", 0) == 0)
            return false;
        m_pLabel = std::make_unique<CPDSLabel>();
        // Reached on success only. A failed open leaves the old path and the old recent-file entry
        // in place, and the return to the last file depends on that.
        SetPathName(path);
        AfxWriteProfileString("Recent File List", "File1", path);
        return true;
    }
    void DeleteContents() override {
        // The failing opens of this class do not call DeleteContents themselves, so the count
        // shows what the navigation step does.
        ++deletes;
        m_pLabel.reset();
    }
    void ApplyTransfer(const uint8_t* lut, bool bNegative) override {
        // Keeps the pointer and not the table's contents, so a test can tell that the dialog's own
        // table was passed.
        transferTables.push_back(lut);
        negatives.push_back(bNegative);
    }
    // Sets the member directly, so neither the host nor the recent-file list hears of it. Tests
    // use it to start from a path without opening anything.
    void SetPathOnly(const std::string& path) { m_strPathName = path; }

    std::vector<std::string> opened;
    int deletes = 0;
    std::vector<const uint8_t*> transferTables;
    std::vector<bool> negatives;
};

class FakeHost : public IDocumentHost {
public:
    void UpdateAllViews(IDocument*, long lHint) override { hints.push_back(lHint); }
    void OnPathNameChanged(IDocument* pDoc) override { paths.push_back(pDoc->GetPathName()); }
    std::vector<long> hints;
    std::vector<std::string> paths;
};

class FakeInfo : public IInfoWindow {
public:
    void UpdateInfo(const CPDSLabel* pLabel) override { labels.push_back(pLabel); }
    // These pointers are for comparing only; the document may have freed an older label by the
    // time a test looks.
    std::vector<const CPDSLabel*> labels;
};

class FakeBC : public IBCDialog {
public:
    void SetDocument(CKeldanDoc*, bool) override {}
    void AutoStretch() override {}
    const TransferTable& GetTransferTable() const override { return table; }
    // A fixed true, so that the negative flag seen in ApplyTransfer must have come from the
    // dialog.
    bool GetNegative() const override { return true; }
    DisplaySettings GetDefaultSettings() const override { return {}; }
    TransferTable table{};
};

class NavigateDoc : public ::testing::Test {
protected:
    void SetUp() override {
        // Every step below finds a good file inside this tree, so no walk leaves it.
        MakeTree(tmp.Path(), {"d1/a.img", "d1/bad1.img", "d1/bad2.img", "d1/c.img", "d1/d.img", "d2/bad3.img",
                              "d3/e.img", "d4/f.img", "d4/e1/", "d4/e2/sub/", "d4/g/g.img"});
        frame.infoWindow = &info;
        frame.bcDialog = &bc;
        doc.SetHost(&host);
    }
    // Opens rel as the file the window shows before the step.
    void Show(const std::string& rel) {
        ASSERT_TRUE(doc.OnOpenDocument(P(rel)));
        // Forgets what the opening itself recorded, so the test sees only the step that follows.
        // Hints, info labels, mappings and the delete count are not cleared and add up over a
        // test.
        doc.opened.clear();
        host.paths.clear();
        frame.statusTexts.clear();
    }
    std::string P(const std::string& rel) const { return tmp / rel; }

    // The order of the members matters. The services point at ui and frame, so they come after
    // both, and doc comes last so that it is destroyed first, while the services its destructor
    // may use are still there.
    TempDir tmp;
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services{&ui, &frame};
    FakeInfo info;
    FakeBC bc;
    FakeHost host;
    FakeDoc doc;
};

} // namespace

TEST_F(NavigateDoc, SuccessRefreshesInfoMappingAndViews) {
    Show("d1/c.img");
    // Direction 0 is Next and 1 is Previous; the result is the path opened, or an empty string
    // when the step ends without one.
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d1/d.img"));
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/d.img")));
    EXPECT_EQ(doc.GetPathName(), P("d1/d.img"));
    ASSERT_EQ(info.labels.size(), 1u);
    // The info window must get the label of the new file, not the one that was replaced.
    EXPECT_EQ(info.labels[0], doc.GetLabel());
    EXPECT_THAT(doc.transferTables, ElementsAre(bc.table.data())); // auto-bright off: the dialog's mapping
    EXPECT_THAT(doc.negatives, ElementsAre(true));
    EXPECT_THAT(host.hints, ElementsAre(1));
    EXPECT_THAT(frame.statusTexts, ElementsAre("Ready"));
    EXPECT_EQ(ui.nextFileDialogs, 0);

    frame.autoBright = true; // the open's own stretch stands
    EXPECT_EQ(doc.OpenNeighbourFile(1), P("d1/c.img"));
    // Still one entry from the first step: with auto-bright on, applying the dialog's mapping
    // again would undo the stretch made during the open. The views are refreshed all the same.
    EXPECT_EQ(doc.transferTables.size(), 1u);
    EXPECT_THAT(host.hints, ElementsAre(1, 1));
}

TEST_F(NavigateDoc, StatusShowsEachDirectoryPassed) {
    Show("d4/f.img");
    // The walk goes down into each subdirectory in name order before the next one beside it. e1 is
    // empty and e2 holds only an empty sub, yet each is reported on the way to g.
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d4/g/g.img"));
    EXPECT_THAT(frame.statusTexts,
                ElementsAre(ShortenPath(P("d4/e1"), 30), ShortenPath(P("d4/e2"), 30),
                            ShortenPath(P("d4/e2/sub"), 30), ShortenPath(P("d4/g"), 30), "Ready"));
}

TEST_F(NavigateDoc, SkipFileGoesOnFromTheFailedFile) {
    Show("d1/a.img");
    ui.nextFileChoices = {IDC_SKIP_FILE, IDC_SKIP_FILE};
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d1/c.img"));
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad1.img"), P("d1/bad2.img"), P("d1/c.img")));
    EXPECT_EQ(ui.nextFileDialogs, 2);
    // One clearing for each file that failed, so nothing half read stays in the document while the
    // user chooses.
    EXPECT_EQ(doc.deletes, 2);
    // The failed files never became the document's recorded path (and so never "the last file").
    EXPECT_THAT(host.paths, ElementsAre(P("d1/c.img")));
    EXPECT_EQ(frame.stopScanCalls, 0);
}

TEST_F(NavigateDoc, SkipFollowsTheDirectionOfTheStep) {
    // Previous over two files that fail: each Skip goes on backwards, to the file before.
    Show("d1/c.img");
    ui.nextFileChoices = {IDC_SKIP_FILE, IDC_SKIP_FILE};
    EXPECT_EQ(doc.OpenNeighbourFile(1), P("d1/a.img"));
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad2.img"), P("d1/bad1.img"), P("d1/a.img")));
    EXPECT_EQ(ui.nextFileDialogs, 2);
}

TEST_F(NavigateDoc, SkipDirectoryMovesToTheNextDirectory) {
    Show("d1/a.img");
    ui.nextFileChoices = {IDC_SKIP_DIRECTORY, IDC_SKIP_DIRECTORY};
    // From d1/bad1.img the rest of d1 is passed over, c.img and d.img included, although they
    // would open. The search goes on in d2, fails on its only file, and ends in d3.
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d3/e.img"));
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad1.img"), P("d2/bad3.img"), P("d3/e.img")));

    Show("d3/e.img");
    ui.nextFileChoices = {IDC_SKIP_DIRECTORY};
    // Going back, the skip leaves d2 and enters d1 from its end, so d.img is found first and not
    // a.img.
    EXPECT_EQ(doc.OpenNeighbourFile(1), P("d1/d.img"));
    EXPECT_THAT(doc.opened, ElementsAre(P("d2/bad3.img"), P("d1/d.img")));
}

TEST_F(NavigateDoc, ReturnToLastFileReopensTheRecentFileAndEndsTheScan) {
    Show("d1/a.img");
    ui.nextFileChoices = {IDC_RETURN_LAST};
    // The recent-file entry still names a.img, written when Show opened it, because the failed
    // bad1.img never replaced it.
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d1/a.img"));
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad1.img"), P("d1/a.img")));
    // Ending the scan matters here: a running scan would step forward again and meet the same bad
    // file.
    EXPECT_EQ(frame.stopScanCalls, 1);
    EXPECT_EQ(info.labels.size(), 1u);
    EXPECT_THAT(host.hints, ElementsAre(1));
}

TEST_F(NavigateDoc, ReturnToLastFileThatFailsLeavesTheDocumentEmpty) {
    Show("d1/a.img");
    // Puts a file that cannot be opened in the recent entry, so the return itself fails. No second
    // dialog is offered then, and the step ends with an empty result.
    ASSERT_TRUE(AfxWriteProfileString("Recent File List", "File1", P("d2/bad3.img")));
    ui.nextFileChoices = {IDC_RETURN_LAST};
    EXPECT_EQ(doc.OpenNeighbourFile(0), "");
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad1.img"), P("d2/bad3.img")));
    EXPECT_EQ(doc.deletes, 1);
    EXPECT_EQ(frame.stopScanCalls, 1);
    EXPECT_TRUE(host.hints.empty());

    // No recent file at all: nothing to open.
    ASSERT_TRUE(AfxWriteProfileString("Recent File List", "File1", ""));
    // Show cannot be used here, since its open would write the recent-file entry that was just
    // emptied.
    doc.SetPathOnly(P("d1/a.img"));
    doc.opened.clear();
    ui.nextFileChoices = {IDC_RETURN_LAST};
    EXPECT_EQ(doc.OpenNeighbourFile(0), "");
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad1.img")));
}

TEST_F(NavigateDoc, CancelEmptiesTheDocument) {
    Show("d1/a.img");
    ui.nextFileChoices = {IDCANCEL};
    EXPECT_EQ(doc.OpenNeighbourFile(0), "");
    EXPECT_THAT(doc.opened, ElementsAre(P("d1/bad1.img")));
    // One clearing when bad1.img failed and one more for the cancel.
    EXPECT_EQ(doc.deletes, 2);
    EXPECT_EQ(ui.nextFileDialogs, 1);
    EXPECT_TRUE(host.hints.empty());
    EXPECT_EQ(frame.LastStatus(), "Ready");
}

TEST_F(NavigateDoc, EndOfTheWalkOpensNothing) {
    // Previous from a file of the root with an extension no file has: the walk ends at once.
    doc.SetPathOnly("/keldan-no-such-file.kq7zx");
    EXPECT_EQ(doc.OpenNeighbourFile(1), "");
    EXPECT_TRUE(doc.opened.empty());
    EXPECT_THAT(frame.statusTexts, ElementsAre("Ready"));
    EXPECT_EQ(doc.deletes, 0);
}

TEST_F(NavigateDoc, EndOfTheWalkBelowTheWalkTop) {
    ScopedEnv env("KELDAN_WALK_TOP", tmp.Path());
    Show("d4/g/g.img");
    // g.img is the last file of the tree, and the walk may not climb above the top set here.
    // Unlike a cancel, running out of files is no failure, so the image and path stay as they
    // were.
    EXPECT_EQ(doc.OpenNeighbourFile(0), "");
    EXPECT_TRUE(doc.opened.empty());
    EXPECT_EQ(frame.LastStatus(), "Ready");
    EXPECT_EQ(doc.GetPathName(), P("d4/g/g.img")); // the document keeps its image
    EXPECT_EQ(doc.deletes, 0);
    Show("d1/a.img");
    // The other end: a.img is the first file below the top, so Previous finds nothing either.
    EXPECT_EQ(doc.OpenNeighbourFile(1), "");
}

TEST_F(NavigateDoc, TheWalkTopFromOptionsStopsTheWalk) {
    // "The folder the image was opened from": Next from d4's last file does not leave d4.
    SetWalkTopSetting(kWalkTopOpened);
    Show("d4/f.img");
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d4/g/g.img"));
    EXPECT_EQ(doc.OpenNeighbourFile(0), ""); // the end of d4, though d1 lies beyond
    EXPECT_EQ(doc.GetPathName(), P("d4/g/g.img"));
    // A folder named in Options: the same.
    SetWalkTopSetting(P("d3"));
    FakeDoc other;
    other.SetHost(&host);
    ASSERT_TRUE(other.OnOpenDocument(P("d3/e.img")));
    EXPECT_EQ(other.OpenNeighbourFile(0), "");
    // The whole tree: the walk goes on to the next folder.
    SetWalkTopSetting("");
    EXPECT_EQ(other.OpenNeighbourFile(0), P("d4/f.img"));
    // KELDAN_WALK_TOP still wins over Options.
    SetWalkTopSetting(P("d4"));
    ScopedEnv env("KELDAN_WALK_TOP", tmp.Path());
    EXPECT_EQ(GetWalkTop(P("d1")), tmp.Path());
    Show("d3/e.img");
    EXPECT_EQ(doc.OpenNeighbourFile(0), P("d4/f.img")); // out of d3, past the folder Options name
}

TEST_F(NavigateDoc, FrameworkExceptionEndsTheStep) {
    MakeTree(tmp.Path(), {"d5/a.img", "d5/throw.img"});
    Show("d5/a.img");
    // The exception is caught within the step and does not reach the caller. It also ends the step
    // without the dialog that an ordinary failed open brings up.
    EXPECT_EQ(doc.OpenNeighbourFile(0), "");
    EXPECT_THAT(doc.opened, ElementsAre(P("d5/throw.img")));
    EXPECT_EQ(ui.nextFileDialogs, 0);
}
