#include "support/FakeServices.h"

#include "platform/File.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

TEST(Strings, FormatFillsBothPlaceholders) {
    EXPECT_EQ(AfxFormatString1(IDS_UNSUPPORTED_FORMAT, "/a/b.img"), "Can't open /a/b.img\nUnsupported file format");
    EXPECT_EQ(AfxFormatString2(IDS_PALETTE_MISMATCH, "16", "256"),
              "Can't use a 16 color palette with a 256 color file");
    EXPECT_EQ(AfxFormatStrings("100% %1", "x"), "100% x");
    EXPECT_EQ(AfxLoadString(123456), "");
}

TEST(LoadReport, TextFollowsTheCause) {
    FakeUI ui;
    ScopedServices services(&ui, nullptr);
    struct {
        std::exception* e;
        std::string expected;
    } cases[] = {
        {new CFileException(CFileException::fileNotFound),
         "/x.img\nCannot find this file.\nPlease verify that the correct path and file name are given."},
        {new CFileException(CFileException::generic), "An unexpected error occurred while reading /x.img."},
        {new CFileException(CFileException::accessDenied), "Failed to open document."},
        {new CMemoryException(), "Failed to open document."},
    };
    for (auto& c : cases) {
        ui.messages.clear();
        AfxReportSaveLoadException("/x.img", c.e, false, AFX_IDP_FAILED_TO_OPEN_DOC);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.expected);
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        delete c.e;
    }
}

TEST(File, OpenFailureCarriesTheCause) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open("/nonexistent/dir/file.img", CFile::modeRead, &e));
    EXPECT_TRUE(e.m_cause == CFileException::fileNotFound || e.m_cause == CFileException::badPath);
    TempDir dir;
    EXPECT_FALSE(f.Open(dir.Path(), CFile::modeRead, &e)) << "a directory is not a readable file";
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
}

TEST(File, ReadSeekPositionLength) {
    TempDir dir;
    const std::string path = dir / "data.bin";
    {
        CFile out;
        ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        out.Write("0123456789", 10);
        out.Close();
    }
    CFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    EXPECT_EQ(in.GetLength(), 10);
    char buf[8] = {};
    EXPECT_EQ(in.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(in.Seek(2, CFile::current), 6);
    EXPECT_EQ(in.Read(buf, 8), 4u) << "short read at the end of the file";
    EXPECT_EQ(in.Read(buf, 8), 0u);
    EXPECT_THROW(in.Seek(-1, CFile::begin), CFileException);
    EXPECT_EQ(in.Seek(100, CFile::begin), 100) << "seeking past the end is allowed; reads then give nothing";
    EXPECT_EQ(in.Read(buf, 1), 0u);
}
