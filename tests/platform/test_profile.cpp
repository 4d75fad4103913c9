/*
 * Checks the profile functions against a real file on disk. Constructing a ScopedProfile at the
 * top of a test makes AfxGetProfilePath answer with profile.Path(), so a test can prepare that
 * file by hand, change it through AfxWriteProfileString and then look at it through the getters or
 * as raw bytes. The environment decides the location at each call, which is why the ScopedProfile
 * must exist before the first profile call.
 */
#include "support/FakeServices.h"

#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {
// Binary mode keeps CR LF pairs as they are, so a comparison covers each byte. A file that can't
// be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST(Profile, LocationFollowsEnvironment) {
    ScopedProfile profile;
    EXPECT_EQ(AfxGetProfilePath(), profile.Path());
    // Each step takes away the stronger setting to let the next one show: KELDAN_INI names the
    // file itself, XDG_CONFIG_HOME its folder, and HOME the folder above .config.
    unsetenv("KELDAN_INI");
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(AfxGetProfilePath(), "/tmp/xdg-test/KELDAN.INI");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/tmp/home-test", 1);
    EXPECT_EQ(AfxGetProfilePath(), "/tmp/home-test/.config/KELDAN.INI");
}

TEST(Profile, MissingFileGivesDefaults) {
    ScopedProfile profile;
    EXPECT_EQ(AfxGetProfileString("Control", "ToolBar", "dflt", 19), "dflt");
    EXPECT_EQ(AfxGetProfileInt("Options", "Scan_Pause", 7), 7);
}

TEST(Profile, WriteThenReadIgnoresCaseOfNamesAndKeepsOtherLines) {
    ScopedProfile profile;
    {
        // The inner block closes the stream, so the text is on disk before the profile functions
        // open the file.
        std::ofstream out(profile.Path());
        out << "; kept comment\n[Graph]\nDN=TRUE\nGrid=FALSE\n\n[Other]\nx=1\n";
    }
    ASSERT_TRUE(AfxWriteProfileString("graph", "grid", "TRUE"));
    ASSERT_TRUE(AfxWriteProfileString("Graph", "Histogram", "FALSE"));
    ASSERT_TRUE(AfxWriteProfileString("New", "Key", "v a l"));
    EXPECT_EQ(AfxGetProfileString("GRAPH", "GRID", "", 19), "TRUE");
    EXPECT_EQ(AfxGetProfileString("Graph", "Histogram", "", 19), "FALSE");
    EXPECT_EQ(AfxGetProfileString("Graph", "DN", "", 19), "TRUE");
    EXPECT_EQ(AfxGetProfileString("new", "key", "", 19), "v a l");
    EXPECT_EQ(AfxGetProfileString("Other", "x", "", 19), "1");
    std::string text = ReadAll(profile.Path());
    EXPECT_NE(text.find("; kept comment"), std::string::npos);
    // The new key lands inside its section, before the next one.
    EXPECT_LT(text.find("Histogram=FALSE"), text.find("[Other]"));
}

TEST(Profile, ValuesAreCutToTheBufferSize) {
    ScopedProfile profile;
    AfxWriteProfileString("Placement", "Maximized", "TRUEISH-VALUE-THAT-IS-LONG");
    // The size counts a terminating null, as for a C buffer: 5 leaves 4 characters, "TRUE", and 19
    // leaves 18.
    EXPECT_EQ(AfxGetProfileString("Placement", "Maximized", "", 5), "TRUE");
    EXPECT_EQ(AfxGetProfileString("Placement", "Maximized", "", 19), "TRUEISH-VALUE-THAT");
}

TEST(Profile, IntegersParseLeadingDigits) {
    ScopedProfile profile;
    struct {
        const char* text;
        int expected;
    } cases[] = {{"12", 12}, {"-40", -40}, {"75 seconds", 75}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases) {
        AfxWriteProfileString("Options", "Scan_Pause", c.text);
        // The default 99 is for an absent key only. A key that is present but empty or not a
        // number gives 0.
        EXPECT_EQ(AfxGetProfileInt("Options", "Scan_Pause", 99), c.expected) << c.text;
    }
}

// A profile of more than a megabyte (a section and thousands of keys past the first megabyte, the last
// value long) is read whole: a write changes its one line and keeps every other byte.
TEST(Profile, ALongProfileIsReadWholeAndKeptWhole) {
    ScopedProfile profile;
    std::string text = "[Control]\r\nToolBar=1\r\n";
    for (int s = 0; text.size() < 1'300'000; ++s) {
        text += "[Section" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 100; ++k)
            text += "Key" + std::to_string(k) + "=value " + std::to_string(s * 100 + k) + "\r\n";
    }
    text += "[Last]\r\nTail=" + std::string(5000, 'x') + "\r\n";
    {
        std::ofstream out(profile.Path(), std::ios::binary);
        out << text;
    }
    EXPECT_EQ(AfxGetProfileString("Last", "Tail", "", 10000), std::string(5000, 'x'));
    ASSERT_TRUE(AfxWriteProfileString("Control", "ToolBar", "0"));
    std::string expected = text;
    // Old and new text are both 9 characters long, and the first match is the one in [Control].
    expected.replace(expected.find("ToolBar=1"), 9, "ToolBar=0");
    EXPECT_EQ(ReadAll(profile.Path()), expected);
}

// One beyond what is ever read whole is left as it is: a write is refused instead of cutting it.
TEST(Profile, AProfileTooLargeToReadWholeIsNeverRewritten) {
    ScopedProfile profile;
    {
        std::ofstream out(profile.Path(), std::ios::binary);
        out << "[Control]\r\nToolBar=1\r\n";
    }
    // One byte over 64 MiB, 67108865 in all; the added bytes read as zeros.
    std::filesystem::resize_file(profile.Path(), (uint64_t(64) << 20) + 1); // sparse: no disk space
    // The size stops writing only: a key near the start can still be read.
    EXPECT_EQ(AfxGetProfileInt("Control", "ToolBar", 7), 1);
    EXPECT_FALSE(AfxWriteProfileString("Control", "ToolBar", "0"));
    EXPECT_EQ(std::filesystem::file_size(profile.Path()), (uint64_t(64) << 20) + 1);
    EXPECT_EQ(AfxGetProfileInt("Control", "ToolBar", 7), 1);
}
