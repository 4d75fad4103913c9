// KELDAN.INI shared by several viewers and kept as its owner made it: concurrent writers, links,
// permissions, files of the wrong kind at its path, line breaks in values.
#include "ReliabilitySupport.h"
#include "support/FakeServices.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// These tests check the profile calls against real files: a test puts a file, a link or a special
// file at the profile's path, calls the AfxGetProfile and AfxWriteProfile functions, then looks at
// the bytes, mode, owner and directory listing left behind. Those functions take no path, so a
// ScopedProfile has to be alive before the first call. Child processes serve two ends: two writers
// that really run at once, and reads that might block.
std::string Dir(const ScopedProfile& p) {
    return std::filesystem::path(p.Path()).parent_path().string();
}

const char* const kOtherSections = "[Placement]\r\nTop=10\r\nLeft=20\r\n\r\n[Graph]\r\nDN=TRUE\r\n";

TEST(ProfileSharing, TwoProcessesWritingAtOnceLoseNothing) {
    ScopedProfile profile;
    Spit(profile.Path(), kOtherSections);
    constexpr int kWrites = 500;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    // The writers use separate sections, so neither overwrites a key of the other; a value can
    // only get lost when one process rewrites the file from an outdated copy.
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            // The child must drop its own copy of the write end: read() returns at end of file
            // only once no process holds that end open, and nothing is ever sent.
            close(go[1]);
            char byte;
            (void)!read(go[0], &byte, 1); // both start together
            int failures = 0;
            const std::string section = "Writer" + std::to_string(c);
            for (int i = 0; i < kWrites; ++i)
                failures +=
                    !AfxWriteProfileString(section, "Key" + std::to_string(i), std::to_string(i * 7 + c));
            // _exit ends the child without running destructors, so the parent's ScopedProfile is
            // not torn down by a child.
            _exit(failures ? 1 : 0);
        }
    }
    close(go[0]);
    close(go[1]); // releases both
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write reported success";
    }
    // The value depends on key and writer, so mixed-up entries show: Key3 is 21 in Writer0 and 22
    // in Writer1, and a lost key reads as "-".
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(AfxGetProfileString("Writer" + std::to_string(c), "Key" + std::to_string(i), "-", 32),
                      std::to_string(i * 7 + c))
                << "writer " << c << " key " << i;
    EXPECT_EQ(AfxGetProfileInt("Placement", "Top", 0), 10);
    EXPECT_EQ(AfxGetProfileInt("Placement", "Left", 0), 20);
    EXPECT_EQ(AfxGetProfileString("Graph", "DN", "", 19), "TRUE");
    // The lock file is expected to remain. Listing sorts the names and puts a space after each,
    // hence the one at the end.
    EXPECT_EQ(Listing(Dir(profile)), "KELDAN.INI KELDAN.INI.lock ") << "no temporary file left";
}

TEST(ProfileSharing, ALinkedProfileIsWrittenThroughTheLink) {
    ScopedProfile profile;
    const std::string target = Dir(profile) + "/real.ini";
    Spit(target, kOtherSections);
    // The link text is relative and so counts from the directory of the link, not from the working
    // directory.
    ASSERT_EQ(symlink("real.ini", profile.Path().c_str()), 0);
    ASSERT_TRUE(AfxWriteProfileString("Options", "AutoBright", "TRUE"));
    EXPECT_TRUE(std::filesystem::is_symlink(profile.Path())) << "the link stays";
    EXPECT_NE(Slurp(target).find("AutoBright=TRUE"), std::string::npos) << "its target is replaced";
    EXPECT_NE(Slurp(target).find("Left=20"), std::string::npos);
}

TEST(ProfileSharing, ModeAndOwnerAreKept) {
    ScopedProfile profile;
    Spit(profile.Path(), kOtherSections);
    ASSERT_EQ(chmod(profile.Path().c_str(), 0600), 0);
    ASSERT_TRUE(AfxWriteProfileString("Recent File List", "File1", "/private/path.IMG"));
    EXPECT_EQ(ModeOf(profile.Path()), 0600u) << "recent paths stay private";
    if (geteuid() != 0)
        return; // only root can make a file that another user owns
    // The next write runs as root, so a replacement file would belong to root unless the owner is
    // carried over.
    ASSERT_EQ(chown(profile.Path().c_str(), 65534, 65534), 0);
    ASSERT_TRUE(AfxWriteProfileString("Recent File List", "File2", "/other.IMG"));
    struct stat st {};
    ASSERT_EQ(stat(profile.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "the user's own profile, even after root wrote to it";
    EXPECT_EQ(st.st_gid, 65534u);
}

// Root passes permission checks, and a rename needs rights on the directory only, so the refusal
// has to come from the mode of the file itself.
TEST(ProfileSharing, AReadOnlyProfileIsNotReplacedEvenByRoot) {
    ScopedProfile profile;
    Spit(profile.Path(), kOtherSections);
    ASSERT_EQ(chmod(profile.Path().c_str(), 0444), 0);
    EXPECT_FALSE(AfxWriteProfileString("Options", "AutoBright", "TRUE"));
    EXPECT_EQ(Slurp(profile.Path()), kOtherSections);
    EXPECT_EQ(ModeOf(profile.Path()), 0444u);
}

TEST(ProfileSharing, LineBreaksInAValueAreNeverWritten) {
    ScopedProfile profile;
    Spit(profile.Path(), kOtherSections);
    // Written as it is, the first value would end the File1 line and start a [Control] section
    // with ToolBar=FALSE; the last check would then read FALSE.
    for (const char* value : {"q\n[Control]\nToolBar=FALSE\nx.IMG", "a\rb", "\n"})
        EXPECT_FALSE(AfxWriteProfileString("Recent File List", "File1", value));
    EXPECT_EQ(Slurp(profile.Path()), kOtherSections);
    EXPECT_EQ(AfxGetProfileString("Control", "ToolBar", "TRUE", 19), "TRUE");
}

TEST(ProfileSharing, OnlyARegularFileIsAProfile) {
    // Each kind is read as a missing profile, at once, and never written over or beside.
    ScopedProfile profile;
    const std::string dir = Dir(profile);
    struct {
        const char* what;
        std::function<void()> make;
    } kinds[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(profile.Path().c_str(), 0644), 0); }},
        {"directory", [&] { std::filesystem::create_directory(profile.Path()); }},
        {"device", [&] { ASSERT_EQ(symlink("/dev/zero", profile.Path().c_str()), 0); }},
    };
    for (const auto& kind : kinds) {
        // remove_all deletes a link itself and not what it points to, and a missing path is no
        // error in the first round.
        std::filesystem::remove_all(profile.Path());
        kind.make();
        EXPECT_TRUE(FinishesWithin(std::chrono::seconds(5), [] {
            return AfxGetProfileString("Control", "ToolBar", "dflt", 19) == "dflt" &&
                   AfxGetProfileInt("Options", "Scan_Pause", 7) == 7 &&
                   !AfxWriteProfileString("Control", "ToolBar", "FALSE");
        })) << kind.what;
        // No KELDAN.INI.lock is listed either, unlike after a successful write.
        EXPECT_EQ(Listing(dir), "KELDAN.INI ") << kind.what << ": nothing written beside it";
    }
    // The device comes last in the table, so its link is what must still be here.
    EXPECT_TRUE(std::filesystem::is_symlink(profile.Path()));
}

// The profile is the user's file: a section after a comment of a megabyte is read like the first.
TEST(ProfileSharing, ReadsPastTheFirstMegabyte) {
    ScopedProfile profile;
    // The comment holds 1048576 bytes, which puts [B] beyond the first megabyte; a reader that
    // stopped there would find Early and return 0 for Late.
    std::string text = "[A]\r\nEarly=1\r\n;" + std::string(1 << 20, 'x') + "\r\n[B]\r\nLate=1\r\n";
    Spit(profile.Path(), text);
    EXPECT_EQ(AfxGetProfileInt("A", "Early", 0), 1);
    EXPECT_EQ(AfxGetProfileInt("B", "Late", 0), 1);
}

} // namespace
