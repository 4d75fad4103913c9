/*
 * Checks message texts, the report of a failed load, and file access. File errors travel as a
 * CFileException: Open fills the one it is handed and returns false, Seek throws one, and
 * AfxReportSaveLoadException picks its text from the cause.
 */
#include "support/FakeServices.h"

#include "platform/File.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

// A percent sign without a placeholder number stays as it is, and an unknown id gives an empty
// text.
TEST(Strings, FormatFillsBothPlaceholders) {
    EXPECT_EQ(AfxFormatString1(IDS_UNSUPPORTED_FORMAT, "/a/b.img"),
              "Can't open /a/b.img\nUnsupported file format");
    EXPECT_EQ(AfxFormatString2(IDS_PALETTE_MISMATCH, "16", "256"),
              "Can't use a 16 color palette with a 256 color file");
    EXPECT_EQ(AfxFormatStrings("100% %1", "x"), "100% x");
    EXPECT_EQ(AfxLoadString(123456), "");
}

// A missing file and a generic error have texts of their own that name the path. Other causes and
// other exception types fall back to the message whose id is passed in.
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
        // The report must not delete the exception, since the loop does so itself below.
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
    // The directory is missing as well as the file, so either cause is accepted.
    EXPECT_TRUE(e.m_cause == CFileException::fileNotFound || e.m_cause == CFileException::badPath);
    TempDir dir;
    // POSIX lets a directory be opened for reading, so refusing it takes a check beyond the plain
    // open. The same exception object is reused and must receive the new cause.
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
    // Four bytes read plus two skipped give position 6, which leaves four bytes for the next read
    // of eight.
    EXPECT_EQ(in.Seek(2, CFile::current), 6);
    EXPECT_EQ(in.Read(buf, 8), 4u) << "short read at the end of the file";
    EXPECT_EQ(in.Read(buf, 8), 0u);
    EXPECT_THROW(in.Seek(-1, CFile::begin), CFileException);
    EXPECT_EQ(in.Seek(100, CFile::begin), 100) << "seeking past the end is allowed; reads then give nothing";
    EXPECT_EQ(in.Read(buf, 1), 0u);
}

// Scattered reads start where the stream's own reads left it (past its read-ahead), fill the pieces
// in turn, stop at the end of the file and leave the stream just after the last byte read.
TEST(File, ScatteredReadsFollowTheStream) {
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
    char c;
    // This small read lets the stream buffer more than it hands out, so the system's file offset
    // may be ahead of the stream's position. The scattered read must start from the latter, which
    // is 2 after the seek.
    ASSERT_EQ(in.Read(&c, 1), 1u);
    in.Seek(1, CFile::current);
    char a[3] = {}, b[4] = {}, d[5] = {};
    // The pieces hold 3 + 0 + 4 + 5 = 12 bytes but only 8 remain from position 2, so the last
    // piece gets just the "9". The empty piece must be passed over without ending the read.
    const iovec pieces[] = {{a, 3}, {b, 0}, {b, 4}, {d, 5}};
    EXPECT_EQ(in.ReadScatter(pieces, 4), 8u);
    EXPECT_EQ(std::string(a, 3), "234");
    EXPECT_EQ(std::string(b, 4), "5678");
    EXPECT_EQ(std::string(d, 5), std::string("9\0\0\0\0", 5))
        << "the rest of a piece cut short stays as it was";
    EXPECT_EQ(in.GetPosition(), 10);
    EXPECT_EQ(in.ReadScatter(pieces, 1), 0u);
    in.Seek(7, CFile::begin);
    EXPECT_EQ(in.ReadScatter(pieces, 1), 3u);
    EXPECT_EQ(in.Read(&c, 1), 0u);
    // The read before this one hit the end of the file. Seeking back from 10 to 6 must clear that
    // state, or the next read would give nothing.
    in.Seek(-4, CFile::current);
    EXPECT_EQ(in.Read(&c, 1), 1u);
    EXPECT_EQ(c, '6');
}
