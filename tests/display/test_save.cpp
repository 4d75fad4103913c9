// Bitmap files written from the display buffer, and Save As with its proposed name.
#include "DisplayTestSupport.h"
#include "display/BitmapFile.h"
#include "display/PngWriter.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Checks bitmap files byte by byte, then whole saves through a document with a fake UI, frame and
// host. The first tests hand a laid-out buffer straight to WriteBitmapFile and read the header
// fields back with LE16 and LE32. The SaveAs tests go through DoSave, OnSaveAsBitmap or
// OnSaveDocument: an empty path brings up the prompt, a given one skips it, and the outcome shows
// in the files on disk, the status line, the messages and the profile. A failed or refused save
// must leave no new file and must not harm the files the image was read from.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// The bytes are widened to int for the shift, hence the cast back. Nothing checks the range here,
// so callers assert the file's length first.
uint16_t LE16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(WriteBitmapFile, LayoutFollowsTheBuffer) {
    // Rows are padded to a multiple of 4 bytes: 801 pixels take 801 bytes at 8 bits, 401 at 4 bits
    // and 101 at 1 bit, giving 804, 404 and 104. The table has 4 bytes per colour, so at 8 bits
    // the pixels start at 14 + 40 + 1024 = 1078.
    struct {
        int bits;
        uint32_t stride, tableBytes, pixelOffset;
    } cases[] = {
        {8, 804, 1024, 1078},
        {4, 404, 64, 118},
        {1, 104, 8, 62},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto palette = MarkedPalette(1 << c.bits);
        TestDoc doc;
        doc.Layout(801, 10, c.bits, palette.get());
        // The fill covers the padding bytes too, because the comparison at the end takes in whole
        // rows.
        for (uint32_t i = 0; i < c.stride * 10; ++i)
            doc.Pixels()[i] = static_cast<uint8_t>(i * 31);
        doc.GetDIB()->biSizeImage = 0; // the writer fills in the size it computes

        CFile file;
        ASSERT_TRUE(file.Open(dir / "out.bmp", CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(WriteBitmapFile(doc.GetHDIB(), file));
        file.Close();

        const std::vector<uint8_t> b = ReadAll(dir / "out.bmp");
        // Everything after the 14-byte file header. At 8 bits this is 40 + 1024 + 8040 = 9104, and
        // the file has 9118 bytes.
        const uint32_t d = 40 + c.tableBytes + c.stride * 10;
        ASSERT_EQ(b.size(), 14 + d) << c.bits;
        EXPECT_EQ(LE16(b, 0), 0x4D42);
        EXPECT_EQ(LE32(b, 2), 14 + d);
        EXPECT_EQ(LE16(b, 6), 0);
        EXPECT_EQ(LE16(b, 8), 0);
        EXPECT_EQ(LE32(b, 10), c.pixelOffset);
        EXPECT_EQ(LE32(b, 14), 40u);
        EXPECT_EQ(LE32(b, 14 + 20), c.stride * 10) << "image size field";
        const uint8_t* block = reinterpret_cast<const uint8_t*>(doc.GetDIB());
        // The comparison starts after the 40-byte header, since biSizeImage was zeroed in the
        // buffer while the file holds the computed size.
        EXPECT_EQ(std::memcmp(b.data() + 14 + 40, block + 40, d - 40), 0) << "colour table and rows as held";
    }
}

TEST(WriteBitmapFile, RunLengthBufferUsesItsOwnImageSize) {
    TempDir dir;
    TestDoc doc;
    doc.Layout(16, 4, 8, nullptr);
    doc.GetDIB()->biCompression = BI_RLE8;
    // Sixteen by four pixels would be 64 bytes uncompressed. Only the 10 bytes stated here belong
    // in the file, so the size must not be worked out from the dimensions.
    doc.GetDIB()->biSizeImage = 10;
    CFile file;
    ASSERT_TRUE(file.Open(dir / "rle.bmp", CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(WriteBitmapFile(doc.GetHDIB(), file));
    file.Close();
    EXPECT_EQ(ReadAll(dir / "rle.bmp").size(), 14u + 40 + 1024 + 10);
}

TEST(WriteBitmapFile, RefusesWhatItCannotWriteWhole) {
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir / "x.bmp", CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(WriteBitmapFile(nullptr, file));

    TestDoc core;
    core.Layout(8, 8, 8, nullptr);
    core.GetDIB()->biSize = 12; // the older header kind
    EXPECT_FALSE(WriteBitmapFile(core.GetHDIB(), file));

    TestDoc lying;
    lying.Layout(8, 8, 8, nullptr);
    // Nine rows of 8 bytes need 72 bytes, and the block was laid out for 64.
    lying.GetDIB()->biHeight = 9; // more rows than the block holds
    EXPECT_FALSE(WriteBitmapFile(lying.GetHDIB(), file));
    file.Close();
    // One file serves all three refusals, so its being empty shows that none of them wrote even a
    // header.
    EXPECT_TRUE(ReadAll(dir / "x.bmp").empty());
}

class SaveAs : public ::testing::Test {
protected:
    // The document is declared last, so it is destroyed before the host it was given here.
    SaveAs() : services(&ui, &frame) { doc.SetHost(&host); }
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    FakeHost host;
    ScopedServices services;
    TempDir dir;
    TestDoc doc;
};

TEST_F(SaveAs, ProposesTheFileNameWithPng) {
    struct {
        const char* docPath;
        const char* proposed;
    } cases[] = {
        {"/cdrom/VOYAGER/C0012345.IMQ", "/cdrom/VOYAGER/C0012345.png"}, // in the image's folder
        {"/data/a.b.img", "/data/a.b.png"},
        {"C1.IMG", "C1.png"},
        {"/data/noext", "/data/noext"},         // no '.': the whole path as it stands
        {"/data/v1.0/FILE", "/data/v1.0/FILE"}, // the '.' of a directory is no extension
    };
    for (const auto& c : cases) {
        doc.SetPathForTest(c.docPath);
        // Cleared for each case so that index 0 is this case's dialog.
        ui.fileDialogs.clear();
        EXPECT_FALSE(doc.DoSave("", false)); // cancelled
        ASSERT_EQ(ui.fileDialogs.size(), 1u);
        EXPECT_EQ(ui.fileDialogs[0].strFileName, c.proposed) << c.docPath;
    }
    EXPECT_FALSE(std::filesystem::exists(profile.Path())) << "a cancelled prompt writes nothing";
    // The prompt offers PNG (selected), BMP, and then every file.
    const auto& filters = ui.fileDialogs[0].filters;
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters[0].first, "PNG image (*.png)");
    EXPECT_EQ(filters[1].first, "Windows Bitmap (*.bmp)");
    EXPECT_EQ(ui.fileDialogs[0].nFilterIndex, 1);
}

TEST_F(SaveAs, WritesTheChosenFileAndRemembersItsDirectory) {
    auto palette = MarkedPalette(256);
    doc.Layout(801, 10, 8, palette.get());
    doc.SetPathForTest("/cdrom/C0012345.IMQ");
    AfxWriteProfileString("FileSaveAs", "Dir", "/last/dir");
    // The filter index 1 stands for PNG, yet the typed .BMP decides: the size checked below is
    // that of a bitmap.
    ui.fileChoices.push_back({dir / "C0012345.BMP", 1});
    doc.OnSaveAsBitmap();

    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const CFileDialogSpec& spec = ui.fileDialogs[0];
    EXPECT_FALSE(spec.bOpen);
    EXPECT_EQ(spec.strTitle, "File Save As");
    EXPECT_EQ(spec.strInitialDir, "/cdrom") << "the image's folder, not the last save folder";
    EXPECT_EQ(spec.nFlags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    EXPECT_EQ(ReadAll(dir / "C0012345.BMP").size(), 14u + 40 + 1024 + 8040);
    EXPECT_EQ(AfxGetProfileString("FileSaveAs", "Dir", "", 260), dir.Path());
    EXPECT_EQ(doc.GetPathName(), "/cdrom/C0012345.IMQ") << "Save As keeps the document's path";
    EXPECT_EQ(host.pathChanges, 0);
    EXPECT_TRUE(ui.messages.empty());
    // Zero means that each wait cursor begun during the save was also ended.
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(SaveAs, TheFilterOrATypedExtensionChoosesWhatIsWritten) {
    auto palette = MarkedPalette(256);
    doc.Layout(37, 11, 8, palette.get());
    doc.SetPathForTest("/cdrom/FF01.IMG");
    // The PNG as keldan-cli export writes it: the same encoder over the same buffer.
    std::string png;
    {
        const std::string path = dir / "reference.png";
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(EncodePng(doc.GetDIB(), fp), "");
        std::fclose(fp);
        const auto all = ReadAll(path);
        png.assign(all.begin(), all.end());
    }
    const CMemBlock* pBlock = doc.GetHDIB();
    // A typed .png or .bmp, in either case, wins over the filter. A name without an extension gets
    // the filter's, with PNG for All Files. An unknown extension such as .xyz is kept, and the
    // filter alone decides the format.
    struct Case {
        const char* typed;
        int filter; // 1 PNG, 2 BMP, 3 All Files
        const char* written;
        const char* type;
    } cases[] = {
        {"a.png", 1, "a.png", "PNG"}, {"b", 1, "b.png", "PNG"},     {"c", 2, "c.bmp", "BMP"},
        {"d.png", 2, "d.png", "PNG"}, {"e.BMP", 1, "e.BMP", "BMP"}, {"f.xyz", 2, "f.xyz", "BMP"},
        {"g", 3, "g.png", "PNG"},     {"h.PNG", 2, "h.PNG", "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.fileChoices.push_back({dir / c.typed, c.filter});
        ASSERT_TRUE(doc.DoSave("", false));
        const auto all = ReadAll(dir / c.written);
        const std::string bytes(all.begin(), all.end());
        if (std::string(c.type) == "PNG") {
            // The whole file can be compared, because the same encoder run over the same buffer
            // gives the same bytes.
            EXPECT_EQ(bytes, png);
        } else {
            ASSERT_EQ(bytes.substr(0, 2), "BM");
            // The memory block already holds the header, colour table and rows, so the file is
            // larger by just the 14-byte file header.
            ASSERT_EQ(bytes.size(), 14 + pBlock->Size());
        }
        EXPECT_EQ(frame.LastStatus(), std::string("Saved ") + c.written + " as " + c.type);
        // When an extension was added, no second file may remain under the bare typed name.
        if (std::string(c.written) != c.typed) {
            EXPECT_FALSE(std::filesystem::exists(dir / c.typed));
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SaveAs, ReplaceTakesTheNewPath) {
    doc.Layout(4, 4, 8, nullptr);
    // The second argument makes the document take over the saved path; the other saves here pass
    // false, and their document keeps its own.
    EXPECT_TRUE(doc.DoSave(dir / "given.bmp", true));
    EXPECT_EQ(doc.GetPathName(), dir / "given.bmp");
    EXPECT_TRUE(ui.fileDialogs.empty()) << "a given path is not prompted for";
}

// No Layout call is made, so the document has no buffer to save.
TEST_F(SaveAs, NoBufferLeavesNoFile) {
    ui.fileChoices.push_back({dir / "empty.bmp", 1});
    EXPECT_FALSE(doc.DoSave("", false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Couldn't save DIB");
    EXPECT_EQ(ui.messages[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(ui.messages[0].caption, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.bmp"));
}

// A file that cannot be made says why.
TEST_F(SaveAs, DestinationThatCannotBeCreated) {
    doc.Layout(4, 4, 8, nullptr);
    const std::string locked = dir / "locked";
    // The folder can be listed and entered but not written to, so creating a file in it fails with
    // EACCES.
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool bRoot = geteuid() == 0; // root writes anywhere
    struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir / "missing/x.bmp", "Invalid filename.\n" + (dir / "missing/x.bmp") + ": No such folder"},
        {locked + "/x.bmp", "Invalid filename.\n" + locked + "/x.bmp: Permission denied"},
    };
    for (const auto& c : cases) {
        // rfind with position 0 tests for a prefix. Permissions do not hold root back, so the
        // locked case would succeed there.
        if (bRoot && c.path.rfind(locked, 0) == 0)
            continue;
        ui.messages.clear();
        EXPECT_FALSE(doc.DoSave(c.path, false));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
    // Write permission comes back before the cleanup, since nothing inside a folder can be deleted
    // without it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(FileErrorReason, NamesTheCommonCauses) {
    EXPECT_EQ(FileErrorReason(EACCES), "Permission denied");
    EXPECT_EQ(FileErrorReason(ENOENT), "No such folder");
    EXPECT_EQ(FileErrorReason(EROFS), "Read-only file system");
}

TEST_F(SaveAs, WriteFailureLeavesNoPartialFile) {
    auto palette = MarkedPalette(256);
    doc.Layout(801, 10, 8, palette.get()); // 9 KB, past the limit below
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, and that is the error the message reports.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The .bmp name makes this an uncompressed file of 9118 bytes, sure to pass 4096; a PNG might
    // fit below it.
    ui.fileChoices.push_back({dir / "big.bmp", 1});
    const bool saved = doc.DoSave("", false);
    // The limit applies to the whole process, so it is lifted before any check can report a
    // failure or leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(std::filesystem::exists(dir / "big.bmp"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Failed to save document.\n" + (dir / "big.bmp") + ": File too large");
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(SaveAs, NeverWritesOverTheImageItWasReadFrom) {
    // An image whose name has the extension a save proposes: the proposal is the image itself.
    const std::string image = dir / "C1.png";
    WriteText(image, "PDS image bytes");
    doc.Layout(4, 4, 8, nullptr);
    doc.SetPathForTest(image);
    ui.fileChoices.push_back({image, 1}); // the proposal confirmed as it stands
    EXPECT_FALSE(doc.DoSave("", false));
    // The text written above has 15 bytes, so this length shows that the image was not replaced.
    EXPECT_EQ(ReadAll(image).size(), 15u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Cannot write " + image + ": it is " + image + ", which the image was read from");
}

// Save As follows a chosen name that is a link (or a hard link) to the image or to its detached label
// no further than to refuse it: neither is replaced.
TEST_F(SaveAs, NeverWritesThroughALinkToAFileItWasReadFrom) {
    const std::string image = dir / "C1.IMG", label = dir / "C1.LBL";
    WriteText(image, "PDS image bytes");
    WriteText(label, "label");
    doc.Layout(4, 4, 8, nullptr);
    // The document is told the image's path only, so refusing to_label.bmp depends on the label
    // being found from it.
    doc.SetPathForTest(image);
    std::filesystem::create_symlink(image, dir / "to_image.bmp");
    std::filesystem::create_symlink(label, dir / "to_label.bmp");
    // A hard link has no target to resolve: its path differs from the image's, and only the
    // identity of the file shows that they are the same.
    std::filesystem::create_hard_link(image, dir / "hard.bmp");
    for (const char* name : {"to_image.bmp", "to_label.bmp", "hard.bmp"}) {
        ui.messages.clear();
        EXPECT_FALSE(doc.OnSaveDocument(dir / name)) << name;
        ASSERT_EQ(ui.messages.size(), 1u) << name;
        EXPECT_NE(ui.messages[0].text.find("which the image was read from"), std::string::npos) << name;
    }
    EXPECT_EQ(ReadAll(image).size(), 15u);
    EXPECT_EQ(ReadAll(label).size(), 5u);
}

} // namespace
