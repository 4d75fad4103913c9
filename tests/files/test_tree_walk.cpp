// The batch walk over whole trees: the same files in the same order as pressing Next from a tree's top,
// the output names, detached labels taken once, and the directories that cannot be listed.
#include "files/Navigation.h"
#include "files/Path.h"
#include "files/TreeWalk.h"
#include "support/TreeSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Only the text after the last dot counts and case is ignored, so B.IMG passes and d.red does not.
bool IsImg(const std::string& name) {
    return strcasecmp(PathExtension(name).c_str(), "img") == 0;
}
bool IsImgOrLabel(const std::string& name) {
    return IsImg(name) || strcasecmp(PathExtension(name).c_str(), "lbl") == 0 ||
           strcasecmp(PathExtension(name).c_str(), "xml") == 0;
}

// Flattens a walk to strings so that one comparison covers both order and failures: an item
// carrying an error becomes "! " plus its path.
std::vector<std::string> Paths(const std::vector<CWalkItem>& items) {
    std::vector<std::string> paths;
    for (const CWalkItem& item : items)
        paths.push_back(item.error.empty() ? item.path : "! " + item.path);
    return paths;
}

TEST(TreeWalk, VisitsWhatNextVisitsInTheSameOrder) {
    TempDir tmp;
    MakeTree(tmp.Path(), {"a.img", "B.IMG", "b.img", "c.IMG", "d.red", "noext", ".hidden.img", ".hid/x.img",
                          "dir.img/in.img", "A/a1.img", "A/sub/s2.IMG", "A/sub/s1.img", "b/", "C/c1.img",
                          "C/deep/deeper/z.img", "MOON/m.img", "moon/m.img", "Moon/m.img"});
    fs::create_symlink(tmp / "a.img", tmp / "link.img");
    // Following this link would lead back into the top again and again, so equal lists also show
    // that the batch walk does not descend through it.
    fs::create_directory_symlink(tmp.Path(), tmp / "loop");
    mkfifo((tmp / "fifo.img").c_str(), 0600);

    std::vector<std::string> next;
    // A name that is no entry: Next starts at the top's first file.
    std::string path = tmp / "\x01.img";
    // Steps keep to the extension of the current path, so the made-up start name has to end in
    // .img for this list to match what IsImg accepts.
    while (auto step = FindStepFile(path, 0, {}, tmp.Path())) {
        next.push_back(*step);
        path = *step;
        // Ends the test if stepping ever goes round in a circle.
        ASSERT_LT(next.size(), 100u);
    }
    const std::vector<CWalkItem> items = CollectWalk({tmp.Path()}, IsImg);
    EXPECT_EQ(Paths(items), next);
    ASSERT_FALSE(items.empty());
    // Relative names begin with the last component of the directory given, not with the first
    // level below it.
    const std::string top = PathFileName(tmp.Path());
    EXPECT_EQ(items.front().relative, top + "/a.img");
    EXPECT_EQ(items.back().relative, top + "/moon/m.img");
}

TEST(TreeWalk, FileArgumentsKeepTheirNamesAndMissingOnesAreFailures) {
    TempDir tmp;
    MakeTree(tmp.Path(), {"d/x.img", "d/sub/y.IMG", "notes.txt"});
    const std::vector<CWalkItem> items =
        CollectWalk({tmp / "d/sub/y.IMG", tmp / "gone.img", tmp / "notes.txt", tmp / "d/"}, IsImg);
    // Four arguments give four items by a different count: y.IMG, the failure for gone.img,
    // nothing for notes.txt, which IsImg rejects, and two files from d/. y.IMG comes twice, since
    // a file named directly is not dropped when a later directory holds it too.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].relative, "y.IMG");
    EXPECT_EQ(items[1].path, tmp / "gone.img");
    EXPECT_FALSE(items[1].error.empty());
    EXPECT_EQ(items[2].relative, "d/x.img");
    EXPECT_EQ(items[3].relative, "d/sub/y.IMG");
}

TEST(TreeWalk, DetachedLabelBesideItsImageIsTakenOnce) {
    TempDir tmp;
    MakeTree(tmp.Path(), {"pair.img", "PAIR.LBL", "alone.lbl", "other.img", "x.lbl.img", "p4.img", "p4.xml",
                          "solo.xml", "both.lbl", "both.xml"});
    // Ten files leave eight: PAIR.LBL goes with pair.img despite the case, and p4.xml with p4.img.
    // both.lbl and both.xml stay because no image shares their name, and x.lbl.img is itself an
    // image.
    EXPECT_THAT(Paths(CollectWalk({tmp.Path()}, IsImgOrLabel)),
                ElementsAre(tmp / "alone.lbl", tmp / "both.lbl", tmp / "both.xml", tmp / "other.img",
                            tmp / "p4.img", tmp / "pair.img", tmp / "solo.xml", tmp / "x.lbl.img"));
}

TEST(TreeWalk, UnlistableDirectoryIsToldAndTheRestWalked) {
    if (RunningAsRoot())
        GTEST_SKIP() << "permissions do not keep root from listing a directory";
    TempDir tmp;
    MakeTree(tmp.Path(), {"a.img", "locked/in.img", "z/z.img"});
    ASSERT_EQ(chmod((tmp / "locked").c_str(), 0), 0);
    const std::vector<CWalkItem> items = CollectWalk({tmp.Path()}, IsImg);
    // Access is restored before the check, because a directory of mode 0 cannot be listed and so
    // not emptied either.
    chmod((tmp / "locked").c_str(), 0700);
    EXPECT_THAT(Paths(items), ElementsAre(tmp / "a.img", "! " + tmp / "locked", tmp / "z/z.img"));
}

} // namespace

namespace {

// A level of 60 000 detached labels, one of them beside its image: the walk pairs them in a forked
// child given 30 seconds (once each label was compared with every file of its level: minutes here).
TEST(TreeWalk, PairsAFolderOfManyLabelsInLinearTime) {
    TempDir tmp;
    constexpr int kLabels = 60000;
    char name[32];
    for (int i = 0; i < kLabels; ++i) {
        std::snprintf(name, sizeof name, "/L%06d.LBL", i);
        std::FILE* fp = std::fopen((tmp.Path() + name).c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fclose(fp);
    }
    std::fclose(std::fopen((tmp.Path() + "/L000007.IMG").c_str(), "w"));
    // The time limit needs a process of its own: SIGALRM ends the child by default, while the
    // parent lives on to report it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);
        const std::vector<CWalkItem> items = CollectWalk({tmp.Path()}, IsImgOrLabel);
        // 60000 labels and one image make 60001 files; dropping L000007.LBL leaves 60000.
        bool ok = items.size() == size_t(kLabels);
        for (const CWalkItem& item : items)
            ok = ok && item.relative.find("L000007.LBL") == std::string::npos;
        // _exit runs no destructors, so the child's copy of tmp leaves the parent's directory
        // alone.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the walk did not finish in time (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "labels not paired as they should be";
}

} // namespace
