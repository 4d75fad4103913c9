// Save As never destroys: an existing bitmap survives a failed save, a link is written through, the
// mode is kept, and a destination that is no regular file is refused before anything is written.
#include "ReliabilitySupport.h"
#include "display/DisplayTestSupport.h"

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// These tests save a bitmap through DoSave, or write through CAtomicFile directly, and then check
// what is on disk: the bytes, the mode, links and leftover names. The fixture joins a document to
// a fake UI, frame and host, so the error text of a refused save can be read from ui.messages.
// Member order matters: services receives the addresses of ui and frame and is declared after
// them, so it is also destroyed before them.
class SafeSave : public ::testing::Test {
protected:
    SafeSave() : services(&ui, &frame) {
        doc.SetHost(&host);
        doc.Layout(801, 10, 8, nullptr); // a 9 KB bitmap
        doc.SetPathForTest("/cdrom/C0012345.IMQ");
    }
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    FakeHost host;
    ScopedServices services;
    TempDir dir;
    TestDoc doc;
};

TEST_F(SafeSave, AFailedWriteKeepsTheOldFile) {
    const std::string old = "the user's earlier bitmap";
    Spit(dir / "old.bmp", old);
    bool saved;
    {
        // The bitmap takes 9118 bytes, so the limit strikes during the write. The block lifts it
        // before the checks, since it holds for the whole process.
        ScopedFileSizeLimit full(4096); // a full disk half-way through the bitmap
        ui.fileChoices.push_back({dir / "old.bmp", 1});
        saved = doc.DoSave("", false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Slurp(dir / "old.bmp"), old);
    EXPECT_EQ(Listing(dir.Path()), "old.bmp ") << "the temporary file is gone";
    ASSERT_EQ(ui.messages.size(), 1u);
    // The reason is the text of EFBIG, which the write can return only because ScopedFileSizeLimit
    // ignores SIGXFSZ; by default that signal ends the process.
    EXPECT_EQ(ui.messages[0].text, "Failed to save document.\n" + (dir / "old.bmp") + ": File too large");
}

TEST_F(SafeSave, ASuccessfulSaveReplacesTheFileKeepingItsMode) {
    Spit(dir / "old.bmp", "old");
    ASSERT_EQ(chmod((dir / "old.bmp").c_str(), 0640), 0);
    EXPECT_TRUE(doc.DoSave(dir / "old.bmp", false));
    // File header 14, info header 40, 256 palette entries of 4 bytes, then 10 rows of 801 pixels,
    // each padded to a multiple of four: 804 * 10 = 8040.
    EXPECT_EQ(Slurp(dir / "old.bmp").size(), 14u + 40 + 1024 + 8040);
    EXPECT_EQ(ModeOf(dir / "old.bmp"), 0640u);
    EXPECT_EQ(Listing(dir.Path()), "old.bmp ");
}

TEST_F(SafeSave, ANewFileGetsTheUsualMode) {
    // 0666 less 027 gives 0640, which differs from both 0600 and the 0644 of a common umask. The
    // mask belongs to the process, so it is put back right after the save.
    const mode_t mask = umask(027);
    EXPECT_TRUE(doc.DoSave(dir / "new.bmp", false));
    umask(mask);
    EXPECT_EQ(ModeOf(dir / "new.bmp"), 0640u) << "0666 less the umask, not mkstemp's 0600";
}

TEST_F(SafeSave, ALinkIsWrittenThrough) {
    std::filesystem::create_directory(dir / "real");
    Spit(dir / "real/target.bmp", "old");
    ASSERT_EQ(symlink("real/target.bmp", (dir / "link.bmp").c_str()), 0);
    EXPECT_TRUE(doc.DoSave(dir / "link.bmp", false));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bmp"));
    EXPECT_EQ(Slurp(dir / "real/target.bmp").size(), 14u + 40 + 1024 + 8040);
    // A temporary file left beside the target, rather than beside the link, would show here.
    EXPECT_EQ(Listing(dir / "real"), "target.bmp ");
}

TEST_F(SafeSave, ADestinationOfTheWrongKindIsRefusedBeforeWriting) {
    ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "dir.bmp");
    struct {
        std::string path, reason;
    } cases[] = {
        {dir / "fifo.bmp", "Not a regular file (a FIFO)"},
        {dir / "dir.bmp", "Is a directory"},
        {"/dev/null", "Not a regular file (a device)"},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        // A FIFO without a reader would hold an open for writing for ever.
        EXPECT_TRUE(FinishesWithin(std::chrono::seconds(5), [&] { return !doc.DoSave(c.path, false); }))
            << c.path;
        // The save above ran in a child, whose messages went to its own copy of ui. This second
        // save, in the test process, supplies the one message checked below.
        EXPECT_FALSE(doc.DoSave(c.path, false));
        ASSERT_EQ(ui.messages.size(), 1u) << c.path;
        EXPECT_EQ(ui.messages[0].text, "Invalid filename.\n" + std::string(c.path) + ": " + c.reason);
    }
    EXPECT_EQ(Listing(dir.Path()), "dir.bmp fifo.bmp ") << "nothing written beside";
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device stays";
}

TEST_F(SafeSave, AReadOnlyFileStaysAsItWas) {
    Spit(dir / "ro.bmp", "kept");
    ASSERT_EQ(chmod((dir / "ro.bmp").c_str(), 0444), 0);
    EXPECT_FALSE(doc.DoSave(dir / "ro.bmp", false));
    EXPECT_EQ(Slurp(dir / "ro.bmp"), "kept");
    ASSERT_EQ(ui.messages.size(), 1u);
    // "Invalid filename." is also the heading for a wrong kind of file, while a write that breaks
    // off gives "Failed to save document."
    EXPECT_EQ(ui.messages[0].text, "Invalid filename.\n" + (dir / "ro.bmp") + ": Permission denied");
}

TEST(AtomicFile, AbandonedWriteLeavesNoTrace) {
    TempDir dir;
    Spit(dir / "out", "old");
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Open(dir / "out"));
        std::fputs("half", file.Stream());
    } // never committed
    // The destructor has run by now, so this sees what giving up the write left behind.
    EXPECT_EQ(Slurp(dir / "out"), "old");
    EXPECT_EQ(Listing(dir.Path()), "out ");
}

TEST(AtomicFile, ANameAtTheLengthLimitIsWritten) {
    TempDir dir;
    // 255 bytes is the usual Linux limit for one name, so a temporary name formed by adding to
    // this one would be too long to create.
    const std::string name(255, 'n');
    CAtomicFile file;
    ASSERT_TRUE(file.Open(dir / name));
    std::fputs("new", file.Stream());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Slurp(dir / name), "new");
}

TEST(AtomicFile, LinksAreFollowedToTheirEnd) {
    TempDir dir;
    ASSERT_EQ(symlink("b", (dir / "a").c_str()), 0);
    ASSERT_EQ(symlink(dir.Path().c_str(), (dir / "d").c_str()), 0);
    ASSERT_EQ(symlink("d/c", (dir / "b").c_str()), 0);
    std::string target;
    // The chain runs from a to b to d/c. Here d is a link to the directory itself and c does not
    // exist; the result keeps d in the path, as only links in the last place are followed.
    ASSERT_TRUE(CAtomicFile::ResolveLinks(dir / "a", target));
    EXPECT_EQ(target, dir / "d/c") << "a dangling end is written as the file it names";
    // A link to itself has no end, so resolving must give up and return false.
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    EXPECT_FALSE(CAtomicFile::ResolveLinks(dir / "loop", target));
}

} // namespace
