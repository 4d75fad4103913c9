// The sorted listings, the neighbour lookups and the walk through a real directory tree.
#include "files/Navigation.h"
#include "files/Path.h"
#include "support/TreeSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Every file a run of steps from start visits, confined to top.
std::vector<std::string> Walk(const std::string& start, int nDirection, const std::string& top) {
    std::vector<std::string> visited;
    std::string path = start;
    while (auto next = FindStepFile(path, nDirection, {}, top)) {
        visited.push_back(*next);
        path = *next;
        if (visited.size() > 1000)
            break; // a loop would otherwise never end
    }
    return visited;
}

// The shape of what a walk meets: case variants, other extensions, hidden entries, a directory named like
// an image, empty directories, a deep chain, a symbolic link to a file and one back to the top.
class WalkTree : public ::testing::Test {
protected:
    void SetUp() override {
        MakeTree(tmp.Path(), {"a.img",          "B.IMG",        "b.img",
                              "c.IMG",          "d.red",        "noext",
                              "Other",          ".hidden.img",  ".hid/x.img",
                              "dir.img/in.img", "A/a1.img",     "A/a1.red",
                              "A/sub/s2.IMG",   "A/sub/s1.img", "b/",
                              "C/damaged.img",  "C/c1.img",     "C/deep/deeper/z.img",
                              "MOON/m.img",     "moon/m.img",   "Moon/m.img",
                              "e/.x/hidden.img"});
        fs::create_symlink(tmp / "a.img", tmp / "link.img");
        fs::create_directory_symlink(tmp.Path(), tmp / "loop");
        mkfifo((tmp / "fifo.img").c_str(), 0600);
    }
    std::string P(const std::string& rel) const { return tmp / rel; }

    TempDir tmp;
};

} // namespace

TEST(NameOrder, CaseIgnoredFirstThenByCharacterCode) {
    std::vector<std::string> names = {"moon", "b2", "Moon", "B10", "a_b", "aab",   "MOON",
                                      "9z",   "b1", "ab",   "abc", "Ab",  "A.IMG", "a.img"};
    std::sort(names.begin(), names.end(), NameLess);
    EXPECT_THAT(names, ElementsAre("9z", "A.IMG", "a.img", "a_b", "aab", "Ab", "ab", "abc", "b1", "B10", "b2",
                                   "MOON", "Moon", "moon"));
    EXPECT_FALSE(NameLess("same", "same"));
}

TEST(StepInList, ExactNameFirstThenIgnoringCase) {
    const std::vector<std::string> list = {"MOON.IMG", "Moon.img", "moon.img"};
    struct Case {
        const char* name;
        int dir;
        std::optional<size_t> expect;
    } cases[] = {
        {"MOON.IMG", 0, 1},
        {"Moon.img", 0, 2},
        {"moon.img", 0, std::nullopt}, // no loop among variants
        {"moon.img", 1, 1},
        {"MOON.IMG", 1, std::nullopt},
        {"moon.IMG", 0, 1}, // no exact match: the first one equal but for case
        {"gone.img", 0, 0},
        {"gone.img", 1, 2}, // not listed: the first or the last entry
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepInList(list, c.name, c.dir), c.expect) << c.name << " " << c.dir;
    EXPECT_EQ(StepInList({}, "x", 0), std::nullopt);
    EXPECT_EQ(StepInList({}, "x", 1), std::nullopt);
}

TEST_F(WalkTree, ListingKeepsRegularFilesOfTheExtensionSorted) {
    EXPECT_THAT(ListFiles(tmp.Path(), "img"), ElementsAre("a.img", "B.IMG", "b.img", "c.IMG", "link.img"));
    EXPECT_THAT(ListFiles(tmp.Path(), "IMG"), ElementsAre("a.img", "B.IMG", "b.img", "c.IMG", "link.img"));
    EXPECT_THAT(ListFiles(tmp.Path(), "red"), ElementsAre("d.red"));
    EXPECT_THAT(ListFiles(tmp.Path(), ""), ElementsAre("noext", "Other"));
    EXPECT_THAT(ListDirectories(tmp.Path()),
                ElementsAre("A", "b", "C", "dir.img", "e", "MOON", "Moon", "moon"));
    EXPECT_TRUE(ListFiles(P("missing"), "img").empty());
    EXPECT_TRUE(ListDirectories(P("a.img")).empty());
}

TEST_F(WalkTree, ForwardIsPreOrderAndBackwardItsExactReverse) {
    const std::vector<std::string> forward = Walk(P("a.img"), 0, tmp.Path());
    const std::vector<std::string> expected = {
        P("B.IMG"),          P("b.img"),        P("c.IMG"),      P("link.img"),      P("A/a1.img"),
        P("A/sub/s1.img"),   P("A/sub/s2.IMG"), P("C/c1.img"),   P("C/damaged.img"), P("C/deep/deeper/z.img"),
        P("dir.img/in.img"), P("MOON/m.img"),   P("Moon/m.img"), P("moon/m.img")};
    EXPECT_EQ(forward, expected);

    std::vector<std::string> all = {P("a.img")};
    all.insert(all.end(), forward.begin(), forward.end());
    std::vector<std::string> backward = Walk(all.back(), 1, tmp.Path());
    std::vector<std::string> reversed(all.rbegin() + 1, all.rend());
    EXPECT_EQ(backward, reversed);
}

TEST_F(WalkTree, OnlyTheCurrentExtensionIsVisited) {
    EXPECT_THAT(Walk(P("d.red"), 0, tmp.Path()), ElementsAre(P("A/a1.red")));
    EXPECT_THAT(Walk(P("A/a1.red"), 1, tmp.Path()), ElementsAre(P("d.red")));
    EXPECT_THAT(Walk(P("noext"), 0, tmp.Path()), ElementsAre(P("Other")));
}

TEST_F(WalkTree, SingleSteps) {
    struct Case {
        const char* from;
        int dir;
        const char* expect; // nullptr: the end of the walk
    } cases[] = {
        {"b.img", 0, "c.IMG"}, // case variants do not trap the step
        {"B.IMG", 0, "b.img"},
        {"link.img", 0, "A/a1.img"},     // the last file of a directory with subdirectories
        {"C/c1.img", 1, "A/sub/s2.IMG"}, // the previous sibling's deepest last directory, past empty b
        {"C/deep/deeper/z.img", 1, "C/damaged.img"},
        {"gone.img", 0, "a.img"}, // a vanished current file: the first or the last file
        {"gone.img", 1, "link.img"},
        {"A/gone/x.img", 0, "A/sub/s1.img"}, // a vanished directory: on from the parent's first subdirectory
        {"moon/m.img", 0, nullptr},
        {"a.img", 1, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> next = FindStepFile(P(c.from), c.dir, {}, tmp.Path());
        if (c.expect)
            EXPECT_EQ(next, P(c.expect)) << c.from << " " << c.dir;
        else
            EXPECT_EQ(next, std::nullopt) << c.from << " " << c.dir;
    }
}

TEST_F(WalkTree, DirectoryWalkReportsEveryDirectoryPassed) {
    std::vector<std::string> passed;
    auto next = FindStepFile(
        P("A/sub/s2.IMG"), 0, [&](const std::string& d) { passed.push_back(d); }, tmp.Path());
    EXPECT_EQ(next, P("C/c1.img"));
    EXPECT_THAT(passed, ElementsAre(P("b"), P("C")));

    passed.clear();
    next = FindStepFile(
        P("dir.img/in.img"), 1, [&](const std::string& d) { passed.push_back(d); }, tmp.Path());
    EXPECT_EQ(next, P("C/deep/deeper/z.img"));
    EXPECT_THAT(passed, ElementsAre(P("C/deep/deeper")));
}

TEST_F(WalkTree, DirectoryNeighboursStayInsideTheTop) {
    EXPECT_EQ(FindNeighbourDirectory(tmp.Path(), "", 0, tmp.Path()), P("A"));
    EXPECT_EQ(FindNeighbourDirectory(P("A"), "", 1, tmp.Path()), tmp.Path()); // backward ends with the top
    EXPECT_EQ(FindNeighbourDirectory(tmp.Path(), "", 1, tmp.Path()), std::nullopt);
    EXPECT_EQ(FindNeighbourDirectory(P("moon"), "", 0, tmp.Path()), std::nullopt);
    EXPECT_EQ(FindNeighbourDirectory(tmp.Path(), "C", 0, tmp.Path()), P("dir.img"));
    EXPECT_EQ(FindNeighbourDirectory(tmp.Path(), "dir.img", 1, tmp.Path()), P("C/deep/deeper"));
    // A file the step starts from inside a hidden directory: the walk goes on with the visible ones.
    EXPECT_EQ(FindStepFile(P("e/.x/hidden.img"), 0, {}, tmp.Path()), P("MOON/m.img"));
}

TEST(WalkRoot, TheRootIsTheEmptyDirectory) {
    // Paths in the root come out as "/name", and nothing lies above the root.
    std::optional<std::string> first = FindNeighbourDirectory("", "", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(PathDirectory(*first), "");
    EXPECT_TRUE(fs::is_directory(*first)) << *first;
    EXPECT_EQ(FindNeighbourDirectory("", "", 1), std::nullopt);
    // Previous from a file of the root with an extension no file has: the walk is over at once.
    EXPECT_EQ(FindStepFile("/keldan-no-such-file.kq7zx", 1), std::nullopt);
}

TEST_F(WalkTree, WalkTopFromTheEnvironment) {
    EXPECT_EQ(GetWalkTop(), "");
    {
        ScopedEnv env("KELDAN_WALK_TOP", tmp.Path() + "/A/../");
        EXPECT_EQ(GetWalkTop(), tmp.Path());
    }
    ScopedEnv env("KELDAN_WALK_TOP", "/");
    EXPECT_EQ(GetWalkTop(), "");
}

TEST(WalkUnreadable, UnlistableDirectoryCountsAsEmpty) {
    if (RunningAsRoot())
        GTEST_SKIP() << "permissions do not keep root from listing a directory";
    TempDir tmp;
    MakeTree(tmp.Path(), {"a.img", "locked/in.img", "locked/sub/deep.img", "z/z.img"});
    ASSERT_EQ(chmod((tmp / "locked").c_str(), 0), 0);
    EXPECT_TRUE(ListFiles(tmp / "locked", "img").empty());
    EXPECT_THAT(Walk(tmp / "a.img", 0, tmp.Path()), ElementsAre(tmp / "z/z.img"));
    EXPECT_THAT(Walk(tmp / "z/z.img", 1, tmp.Path()), ElementsAre(tmp / "a.img"));
    chmod((tmp / "locked").c_str(), 0700);
}

TEST(WalkLarge, TwentyThousandFilesStepInOrder) {
    TempDir tmp;
    const int n = 20000;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(17));
    char name[32];
    for (int i : order) {
        std::snprintf(name, sizeof name, "F%05d.IMG", i);
        std::ofstream(tmp / name).put('x');
    }
    MakeTree(tmp.Path(), {"next/first.img"});
    ASSERT_EQ(ListFiles(tmp.Path(), "img").size(), static_cast<size_t>(n));

    EXPECT_EQ(FindStepFile(tmp / "F09999.IMG", 0, {}, tmp.Path()), tmp / "F10000.IMG");
    EXPECT_EQ(FindStepFile(tmp / "F10000.IMG", 1, {}, tmp.Path()), tmp / "F09999.IMG");
    EXPECT_EQ(FindStepFile(tmp / "F19999.IMG", 0, {}, tmp.Path()), tmp / "next/first.img");
    EXPECT_EQ(FindStepFile(tmp / "next/first.img", 1, {}, tmp.Path()), tmp / "F19999.IMG");
    EXPECT_EQ(FindStepFile(tmp / "F00000.IMG", 1, {}, tmp.Path()), std::nullopt);
    EXPECT_EQ(FindLastFile(tmp.Path(), "img", 0), tmp / "F19999.IMG");
    EXPECT_EQ(FindLastFile(tmp.Path(), "img", 1), tmp / "F00000.IMG");

    // A run of steps meets every file once, in order.
    std::string path = tmp / "F00000.IMG";
    for (int i = 1; i < 50; ++i) {
        path = FindStepFile(path, 0, {}, tmp.Path()).value_or("");
        std::snprintf(name, sizeof name, "F%05d.IMG", i);
        ASSERT_EQ(path, tmp / name);
    }
}

// A directory whose entries changed long ago has its listing kept; every change after that is seen at
// the next step: an entry added or removed (even when the modification time is set back to what it
// was), a subdirectory added, the directory replaced by another of the same name.
TEST(WalkKeptListing, EveryChangeIsSeenAtTheNextStep) {
    TempDir tmp;
    MakeTree(tmp.Path(), {"d/A.IMG", "d/C.IMG", "d/s1/", "d/s3/"});
    const std::string d = tmp / "d";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto settle = [&] { fs::last_write_time(d, old); };
    settle();
    EXPECT_EQ(FindStepFile(d + "/A.IMG", 0, {}, tmp.Path()), d + "/C.IMG");
    EXPECT_EQ(FindNeighbourDirectory(d, "s1", 0, tmp.Path()), d + "/s3");
    EXPECT_EQ(FindStepFile(d + "/A.IMG", 0, {}, tmp.Path()), d + "/C.IMG"); // from the kept listing

    MakeTree(tmp.Path(), {"d/B.IMG"});
    EXPECT_EQ(FindStepFile(d + "/A.IMG", 0, {}, tmp.Path()), d + "/B.IMG");
    settle();
    fs::remove(d + "/B.IMG");
    settle(); // the same modification time as when B.IMG was there
    EXPECT_EQ(FindStepFile(d + "/A.IMG", 0, {}, tmp.Path()), d + "/C.IMG");
    MakeTree(tmp.Path(), {"d/s2/"});
    settle();
    EXPECT_EQ(FindNeighbourDirectory(d, "s1", 0, tmp.Path()), d + "/s2");

    fs::rename(d, tmp / "gone");
    MakeTree(tmp.Path(), {"d/A.IMG", "d/Z.IMG"});
    settle();
    EXPECT_EQ(FindStepFile(d + "/A.IMG", 0, {}, tmp.Path()), d + "/Z.IMG");
    EXPECT_TRUE(ListDirectories(d).empty());
}

// Many steps, each looked up in a kept listing, meet the files in the order of a fresh listing.
TEST(WalkKeptListing, StepsFollowTheSortedOrder) {
    TempDir tmp;
    std::vector<std::string> names = {"b.img",  "B.IMG",   "a.img",  "A.img",
                                      "c9.IMG", "c10.img", "_x.img", "0.img"};
    for (int i = 0; i < 300; ++i)
        names.push_back("n" + std::to_string(i * 7919 % 1000) + (i % 3 ? ".img" : ".IMG"));
    for (const std::string& n : names)
        std::ofstream(tmp / n).put('x');
    fs::last_write_time(tmp.Path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::vector<std::string> want = names;
    std::sort(want.begin(), want.end(), NameLess);
    ASSERT_EQ(ListFiles(tmp.Path(), "img"), want);
    std::vector<std::string> forward, backward;
    for (std::string path = tmp / want.front(); !path.empty();
         path = FindStepFile(path, 0, {}, tmp.Path()).value_or(""))
        forward.push_back(PathFileName(path));
    for (std::string path = tmp / want.back(); !path.empty();
         path = FindStepFile(path, 1, {}, tmp.Path()).value_or(""))
        backward.push_back(PathFileName(path));
    EXPECT_EQ(forward, want);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, want);
}
