// The document's open sequence: what the user sees on each failure, the services it drives on
// success, attached and detached labels, and what survives a re-open in place.
#include "DocTestSupport.h"

#include "files/Path.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace {

const char* const kSfdu = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL";

// An uncompressed 8-bit image of 2 lines x 4 samples in records of 16 bytes: the label's records,
// then one record per line.
std::string SmallImg(std::initializer_list<std::string> extra = {},
                     const std::string& bits = "SAMPLE_BITS = 8") {
    // XX holds the place of the image's record number, which is known only once the label has its
    // full length. It is two characters wide so that filling it in moves nothing.
    std::string label = std::string(kSfdu) +
                        "\r\nRECORD_BYTES = 16\r\n^IMAGE = XX\r\nLINES = 2\r\n"
                        "LINE_SAMPLES = 4\r\n" +
                        bits + "\r\n";
    for (const std::string& e : extra)
        label += e + "\r\n";
    label += "END\r\n";
    // Pads with spaces to whole records of 16 bytes. With no extra lines the label has 138 bytes,
    // and (138 + 15) / 16 = 9 records make 144.
    label.resize(16 * ((label.size() + 15) / 16), ' ');
    // Records are counted from 1, so after a label of 9 records the image starts at record 10.
    const std::string first = std::to_string(label.size() / 16 + 1);
    // A single digit gets a leading space. The label must stay below 99 records, as a number of
    // three digits would make 2 - first.size() wrap around.
    label.replace(label.find("XX"), 2, std::string(2 - first.size(), ' ') + first);
    // Each line is 4 samples and 12 zero bytes, one full record. The samples differ from byte to
    // byte, so swapped or shifted lines are noticed.
    return label + "\x01\x02\x03\x04" + std::string(12, '\0') + "\x05\x06\x07\x08" + std::string(12, '\0');
}

// A compressed label whose file holds no encoding histogram.
std::string CmprsWithoutEncodingHistogram() {
    // The label names no encoding histogram at all, and the two bytes after END stand where line
    // data would be.
    return Records({kSfdu, "RECORD_BYTES = 836", "^IMAGE = 9", "LINES = 1", "LINE_SAMPLES = 4",
                    "SAMPLE_BITS = 8", "END", "\x10\x20"});
}

struct FailureCase {
    const char* name;
    DocClass docClass;
    std::map<std::string, std::string> files; // written into the test directory
    const char* open;                         // file name opened
    std::vector<std::string> messages;        // %1 stands for the full path
    // Unchanged means that the status line was never written to; Ready means that it was written
    // to and ended on "Ready".
    enum Status { Unchanged, Ready } status;
};

std::string Fill(std::string text, const std::string& path) {
    // Each search starts again at the front, so the path put in must not itself contain %1, or the
    // loop would not end.
    for (size_t p; (p = text.find("%1")) != std::string::npos;)
        text.replace(p, 2, path);
    return text;
}

const char* const kEof = "Unexpected End Of File";
const char* const kReadError = "An unexpected error occurred while reading %1.";
const char* const kUnsupported = "Can't open %1\nUnsupported file format";
const char* const kNoMemory = "Not enough memory to open %1\nTry closing some windows";

std::vector<FailureCase> FailureCases() {
    std::string noEnd = SmallImg();
    // Cut off just before the END line, so the reader of label lines runs into the end of the
    // file.
    noEnd = noEnd.substr(0, noEnd.find("END\r\n"));
    // Record 40 of 16 bytes starts at byte 39 * 16 = 624, while the whole file has only 208.
    std::string histogramPastEnd = SmallImg({"^IMAGE_HISTOGRAM = 40"});
    const std::string twelveBits = SmallImg({}, "SAMPLE_BITS = 12");
    // RECORD_BYTES above 32767 keeps its low 16 bits, a negative record size.
    std::string negativeRecords = SmallImg({"^IMAGE_HISTOGRAM = 1"});
    // 40000 does not fit a signed 16-bit number and becomes 40000 - 65536 = -25536. The histogram
    // line makes the open use that record size.
    negativeRecords.replace(negativeRecords.find("RECORD_BYTES = 16"), 17, "RECORD_BYTES=40000");
    std::string negativeSeek = negativeRecords;
    negativeSeek.replace(negativeSeek.find("^IMAGE_HISTOGRAM = 1"), 20, "^IMAGE_HISTOGRAM = 2");
    const std::string cmprsHist =
        Records({kSfdu, "RECORD_BYTES = 836", "^IMAGE_HISTOGRAM = 2", "^IMAGE = 9", "LINES = 1",
                 "LINE_SAMPLES = 4", "SAMPLE_BITS = 8", "END", std::string(1000, '\0')});
    // The rows differ in how far the open gets. Only the missing file fails before the status line
    // is touched. The end-of-file rows bring two messages, first the cause and then the file it
    // happened in; the other rows bring one.
    return {
        {"missing file",
         DocClass::Img,
         {},
         "NONE.IMG",
         {"%1\nCannot find this file.\nPlease verify that the "
          "correct path and file name are given."},
         FailureCase::Unchanged},
        {"no marker",
         DocClass::Img,
         {{"X.IMG", "PDS_VERSION_ID = PDS3\r\nEND\r\n"}},
         "X.IMG",
         {kUnsupported},
         FailureCase::Ready},
        {"detached label without marker",
         DocClass::Img,
         {{"X.IMG", "\x01\x02"}, {"X.LBL", "LINES = 1\r\nEND\r\n"}},
         "X.IMG",
         {kUnsupported},
         FailureCase::Ready},
        {"unusable layout",
         DocClass::Img,
         {{"X.IMG", twelveBits}},
         "X.IMG",
         {kUnsupported},
         FailureCase::Ready},
        {"end of file in the label",
         DocClass::Img,
         {{"X.IMG", noEnd}},
         "X.IMG",
         {kEof, kReadError},
         FailureCase::Ready},
        {"end of file in the histogram",
         DocClass::Img,
         {{"X.IMG", histogramPastEnd}},
         "X.IMG",
         {kEof, kReadError},
         FailureCase::Ready},
        {"end of file in a compressed histogram",
         DocClass::Cmprs,
         {{"X.IMQ", cmprsHist}},
         "X.IMQ",
         {kEof, kReadError},
         FailureCase::Ready},
        {"end of file in a compressed label",
         DocClass::Cmprs,
         {{"X.IMQ", Records({kSfdu, "LINES = 1"})}},
         "X.IMQ",
         {kEof, kReadError},
         FailureCase::Ready},
        {"compressed without encoding histogram",
         DocClass::Cmprs,
         {{"X.IMQ", CmprsWithoutEncodingHistogram()}},
         "X.IMQ",
         {kNoMemory},
         FailureCase::Ready},
        {"negative record size",
         DocClass::Img,
         {{"X.IMG", negativeRecords}},
         "X.IMG",
         {"Failed to open document."},
         FailureCase::Ready},
    };
}

TEST(OpenFailure, EachRowShowsItsMessageAndLeavesTheDocumentEmpty) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : c.files)
            WriteWholeFile(dir / name, bytes);
        // Made for each row, so messages and status texts do not carry over, and made before the
        // document, whose destructor still calls the frame.
        DocEnv env;
        auto doc = CreateDocument(c.docClass);
        const std::string path = dir / c.open;
        EXPECT_FALSE(doc->OnOpenDocument(path));

        // The number must match before the loop reads the messages by index.
        ASSERT_EQ(env.ui.messages.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(env.ui.messages[i].text, Fill(c.messages[i], path));
            // The mask drops the button bits of the type, so only the icon is compared.
            EXPECT_EQ(env.ui.messages[i].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        }
        switch (c.status) {
        case FailureCase::Unchanged:
            EXPECT_TRUE(env.frame.statusTexts.empty());
            break;
        case FailureCase::Ready:
            EXPECT_EQ(env.frame.LastStatus(), "Ready");
            break;
        }
        // Every wait cursor begun must be ended on the failure paths too, or the user is left with
        // an hourglass.
        EXPECT_EQ(env.ui.waitDepth, 0);
        EXPECT_EQ(doc->GetDIB(), nullptr);
        EXPECT_EQ(doc->GetLabel(), nullptr);
        EXPECT_EQ(doc->GetHistogram(), nullptr);
        EXPECT_EQ(doc->GetSamples16(), nullptr);
        // An empty document reports 1 x 1 and not 0 x 0.
        EXPECT_EQ(doc->GetImageSize(), (CSize{1, 1}));
        // The path must stay empty as well, so that a failed file does not become the document's
        // name.
        EXPECT_EQ(doc->GetPathName(), "");
    }
}

// Memory exhausted anywhere in the open: a reader step that raises it stands in for a failed block.
class CStarvedDoc : public CPDSImgDoc {
public:
    // The label has been read by the time this is called, so the test also covers the release of
    // what was already built when the exception comes.
    BITMAPINFOHEADER* CreateDIB(const CPDSLabel*) override { AfxThrowMemoryException(); }
};

TEST(OpenFailure, MemoryExhausted) {
    TempDir dir;
    WriteWholeFile(dir / "X.IMG", SmallImg());
    DocEnv env;
    CStarvedDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir / "X.IMG"));
    ASSERT_EQ(env.ui.messages.size(), 1u);
    // The exception must end as this one message; OnOpenDocument returns false and lets nothing
    // escape to the caller.
    EXPECT_EQ(env.ui.messages[0].text, Fill(kNoMemory, dir / "X.IMG"));
    EXPECT_EQ(env.ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(env.frame.LastStatus(), "Ready");
    EXPECT_EQ(doc.GetLabel(), nullptr);
    EXPECT_EQ(env.ui.waitDepth, 0);
}

// The base document reads no label lines and no records: it fails instead of reading for ever.
TEST(OpenFailure, BaseDocumentReadsNothing) {
    TempDir dir;
    WriteWholeFile(dir / "X.IMG", SmallImg());
    DocEnv env;
    CKeldanDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(dir / "X.IMG"));
    // The same pair as for a file that ends inside its label: the base class delivers no line, and
    // this is taken as the end of the file.
    ASSERT_EQ(env.ui.messages.size(), 2u);
    EXPECT_EQ(env.ui.messages[0].text, kEof);
    CFile file;
    ASSERT_TRUE(file.Open(dir / "X.IMG", CFile::modeRead));
    char buffer[4];
    // Called directly, ReadBytes must throw and not return quietly, since a caller waiting for its
    // 4 bytes would otherwise never finish.
    EXPECT_THROW(doc.ReadBytes(&file, buffer, 4), CFileException);
}

TEST(OpenSequence, DrivesStatusDialogAndSettings) {
    TempDir dir;
    const std::string path = dir / "X.IMG";
    WriteWholeFile(path, SmallImg());
    DocEnv env;
    // Values unlike the 50 and 0 that a document falls back to, so finding them in the document
    // proves that they came from the dialog.
    env.dialog.defaults = DisplaySettings{10.0f, 20.0f, 1};
    CPDSImgDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));

    // The whole list is compared: one text while reading, with the path shortened to 30
    // characters, then "Ready", and nothing between or after.
    EXPECT_EQ(env.frame.statusTexts, (std::vector<std::string>{"Reading " + ShortenPath(path, 30), "Ready"}));
    // DeleteContents found no active document window, then the dialog took the new document.
    ASSERT_EQ(env.dialog.calls.size(), 2u);
    EXPECT_EQ(env.dialog.calls[0].pDoc, nullptr);
    EXPECT_FALSE(env.dialog.calls[0].bForce);
    EXPECT_EQ(env.dialog.calls[1].pDoc, &doc);
    // Forced, unlike the release before it: a re-open in place hands the dialog the same document
    // pointer although its image is new.
    EXPECT_TRUE(env.dialog.calls[1].bForce);
    EXPECT_EQ(env.dialog.autoStretchCalls, 0);
    EXPECT_EQ(doc.GetDisplaySettings().fBrightness, 10.0f);
    EXPECT_EQ(doc.GetDisplaySettings().fContrast, 20.0f);
    EXPECT_EQ(doc.GetDisplaySettings().bNegative, 1);
    // The same pointer, so the grey palette is the application's shared one and not a copy.
    EXPECT_EQ(doc.GetPalette(), env.app.GetGreyPalette(256));
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(env.ui.waitCount, 1);
    EXPECT_EQ(env.ui.waitDepth, 0);
    EXPECT_EQ(std::memcmp(DocLine(doc, 0), "\x01\x02\x03\x04", 4), 0);
    EXPECT_EQ(std::memcmp(DocLine(doc, 1), "\x05\x06\x07\x08", 4), 0);
}

TEST(OpenSequence, AutoBrightStretchesAndAppliesTheDialogsTable) {
    TempDir dir;
    WriteWholeFile(dir / "X.IMG", SmallImg());
    DocEnv env;
    // The one difference from the test before, where the stretch was not called.
    env.frame.autoBright = true;
    CPDSImgDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir / "X.IMG"));
    EXPECT_EQ(env.dialog.autoStretchCalls, 1);
    // At least once, because only the use of the table matters and not how often it is fetched.
    EXPECT_GE(env.dialog.tableReads, 1);
}

TEST(OpenSequence, WithoutFrameServicesStillOpens) {
    TempDir dir;
    WriteWholeFile(dir / "X.IMG", SmallImg());
    FakeUI ui;
    FakeApp app;
    // The frame is null, so there is no status line and no dialog to ask; the open must do without
    // both.
    ScopedServices services(&ui, nullptr, &app);
    CPDSImgDoc doc;
    // Set before the open to show that old settings are not kept: without a dialog to give
    // defaults, the open puts back 50 and not negative.
    doc.SetDisplaySettings(DisplaySettings{1.0f, 2.0f, 1});
    ASSERT_TRUE(doc.OnOpenDocument(dir / "X.IMG"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc.GetDisplaySettings().fBrightness, 50.0f);
    EXPECT_EQ(doc.GetDisplaySettings().bNegative, 0);
}

TEST(DocumentLifecycle, DeleteContentsReleasesTheDialogOnlyWhenNoWindowIsActive) {
    DocEnv env;
    CPDSImgDoc doc;
    // While a document window is active the dialog may be serving it, so clearing another document
    // must not take the dialog's document away.
    env.frame.activeDocument = true;
    doc.DeleteContents();
    EXPECT_TRUE(env.dialog.calls.empty());
    env.frame.activeDocument = false;
    doc.DeleteContents();
    ASSERT_EQ(env.dialog.calls.size(), 1u);
    // A null document is how the dialog is told to let go of its pointer, which would otherwise
    // outlive the document.
    EXPECT_EQ(env.dialog.calls[0].pDoc, nullptr);
}

TEST(DocumentLifecycle, DestructorStopsScanning) {
    // The environment outlives the document, which is destroyed at the end of its own inner block,
    // so the call can be counted afterwards.
    DocEnv env;
    { CPDSCmprsDoc doc; }
    EXPECT_EQ(env.frame.stopScanCalls, 1);
}

// Uncompressed image with ^IMAGE 0 in pointer form: the lines follow the END line directly.
TEST(LabelPlacement, AttachedLabelImageContinuesAfterEnd) {
    TempDir dir;
    // The label is 142 bytes long, which is no multiple of the record size 4. A reader that moved
    // on to the next record at 144 would show "CDEF" as the first line.
    const std::string label =
        std::string(kSfdu) + "\r\nRECORD_BYTES = 4\r\n^IMAGE = \"X.IMG\"\r\nLINES = 2\r\nLINE_SAMPLES = 4\r\n"
                             "SAMPLE_BITS = 8\r\nEND\r\n";
    WriteWholeFile(dir / "X.IMG", label + "ABCDEFGH");
    DocEnv env;
    CPDSImgDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir / "X.IMG"));
    EXPECT_EQ(std::memcmp(DocLine(doc, 0), "ABCD", 4), 0);
    EXPECT_EQ(std::memcmp(DocLine(doc, 1), "EFGH", 4), 0);
}

// A detached label: found as NAME.LBL, failing that NAME.lbl; the image starts the image file.
TEST(LabelPlacement, DetachedLabelInEitherCase) {
    const std::string label =
        std::string(kSfdu) + "\r\nRECORD_BYTES = 4\r\n^IMAGE = \"x.img\"\r\nLINES = 1\r\nLINE_SAMPLES = 4\r\n"
                             "SAMPLE_BITS = 8\r\nEND\r\n";
    // A new directory for each name, so only one of the two labels exists and the second pass
    // really tests the lower-case name.
    for (const char* labelName : {"x.LBL", "x.lbl"}) {
        SCOPED_TRACE(labelName);
        TempDir dir;
        // The image file has no label of its own, so its first byte is already the first sample.
        WriteWholeFile(dir / "x.img", "WXYZ");
        WriteWholeFile(dir / labelName, label);
        DocEnv env;
        CPDSImgDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(dir / "x.img"));
        EXPECT_EQ(std::memcmp(DocLine(doc, 0), "WXYZ", 4), 0);
    }
}

TEST(LabelPlacement, DetachedLabelNameIsFormedFromTheFileName) {
    TempDir dir;
    std::filesystem::create_directory(dir / "v1.0");
    // A decoy: if the dot in the directory name were taken for the extension, "v1.0/IMAGE" would
    // turn into "v1.LBL", and this file would be opened.
    WriteWholeFile(dir / "v1.LBL", "CCSD");
    WriteWholeFile(dir / "v1.0/IMAGE.LBL", "CCSD");
    WriteWholeFile(dir / "A.B.LBL", "NJPL");
    CPDSImgDoc doc;
    // The dot of a directory name does not count: a file name without a dot gets ".LBL".
    auto f = doc.OpenDetachedLabel(dir / "v1.0/IMAGE");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFilePath(), dir / "v1.0/IMAGE.LBL");
    // Only the last dot of the name is replaced.
    f = doc.OpenDetachedLabel(dir / "A.B.IMG");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFilePath(), dir / "A.B.LBL");
    // A.IMG asks for A.LBL, which does not exist; A.B.LBL must not be taken for it.
    EXPECT_EQ(doc.OpenDetachedLabel(dir / "A.IMG"), nullptr);
}

// A document that shows an image in a palette of its own, as a loaded palette file does.
class CPaletteDoc : public CPDSImgDoc {
public:
    // The document does not own the palette. The caller must keep it alive for as long as the
    // document uses it, so the tests declare it before the document or take it from the
    // application.
    void UsePalette(const CPalette* p) {
        m_pPalette = p;
        // The flag is what makes the next open keep the palette and not go back to grey.
        m_bPaletteLoaded = true;
    }
};

TEST(ReopenInPlace, KeepsThePaletteAndColoursTheNewImageWithIt) {
    TempDir dir;
    WriteWholeFile(dir / "A.IMG", SmallImg());
    WriteWholeFile(dir / "B.IMG", SmallImg());
    DocEnv env;
    // Red rises, green stays at 7 and blue falls, so no entry looks like grey and swapped channels
    // show: entry 3 is 3, 7, 252.
    std::vector<PaletteEntry> entries(256);
    for (int i = 0; i < 256; ++i)
        entries[static_cast<size_t>(i)] =
            PaletteEntry{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i), 0};
    const CPalette red(entries);
    CPaletteDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir / "A.IMG"));
    doc.UsePalette(&red);
    // Opened on the same object, as Next and Previous do. Clearing the old image must leave the
    // palette alone, and the new image's colour table must be filled from it.
    ASSERT_TRUE(doc.OnOpenDocument(dir / "B.IMG"));
    EXPECT_EQ(doc.GetPalette(), &red);
    EXPECT_TRUE(doc.IsPaletteLoaded());
    const RGBQUAD* table = DIBColors(doc.GetDIB());
    EXPECT_EQ(table[3].rgbRed, 3);
    EXPECT_EQ(table[3].rgbGreen, 7);
    EXPECT_EQ(table[3].rgbBlue, 252);
    EXPECT_EQ(table[3].rgbReserved, 0);
    EXPECT_EQ(doc.GetPathName(), dir / "B.IMG");
}

// A palette kept from an image of fewer colours colours what it covers; the rest is grey.
TEST(ReopenInPlace, SmallerKeptPaletteNeverReadsPastItsEntries) {
    TempDir dir;
    WriteWholeFile(dir / "A.IMG", SmallImg());
    DocEnv env;
    CPaletteDoc doc;
    // Two grey levels only, while the image has 256 colours.
    doc.UsePalette(env.app.GetGreyPalette(2));
    ASSERT_TRUE(doc.OnOpenDocument(dir / "A.IMG"));
    const RGBQUAD* table = DIBColors(doc.GetDIB());
    // Entry 1 comes from the small palette, where it is 128. From entry 2 on the normal ramp of
    // 256 greys takes over, so entry 2 is 2 and entry 255 is 255.
    EXPECT_EQ(table[1].rgbRed, 128);
    EXPECT_EQ(table[2].rgbRed, 2);
    EXPECT_EQ(table[255].rgbBlue, 255);
}

TEST(DisplayBuffer, HeaderAndGreyRamp) {
    // Stride is the line's bytes rounded up to 4: 801 samples give 804 at 8 bits, and at 1 bit 101
    // bytes give 104. 16-bit data is displayed with 8 bits, so 3 samples need 3 bytes and get 4.
    // The grey step in entry1 is 256 / colors: 1, 16 or 128.
    struct {
        int bits;
        int samples;
        uint16_t bitCount;
        uint32_t colors;
        uint32_t stride;
        uint8_t entry1;
    } cases[] = {
        {8, 801, 8, 256, 804, 1},
        {16, 3, 8, 256, 4, 1},
        {4, 3, 4, 16, 4, 16},
        {1, 801, 1, 2, 104, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        CPDSLabel label;
        for (std::string line :
             {std::string("RECORD_BYTES = 2000"), std::string("^IMAGE = 1"), std::string("LINES = 3"),
              "LINE_SAMPLES = " + std::to_string(c.samples), "SAMPLE_BITS = " + std::to_string(c.bits)})
            label.AddLine(line.c_str());
        // The layout must be computed before CreateDIB, which takes its sizes from the label.
        ASSERT_TRUE(label.ComputeLayout());
        CPDSImgDoc doc;
        const BITMAPINFOHEADER* h = doc.CreateDIB(&label);
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, c.samples);
        EXPECT_EQ(h->biHeight, 3);
        EXPECT_EQ(h->biPlanes, 1);
        EXPECT_EQ(h->biBitCount, c.bitCount);
        EXPECT_EQ(h->biCompression, BI_RGB);
        EXPECT_EQ(h->biSizeImage, c.stride * 3);
        EXPECT_EQ(h->biClrUsed, c.colors);
        EXPECT_EQ(h->biClrImportant, c.colors);
        EXPECT_EQ(DIBColors(h)[1].rgbGreen, c.entry1);
        // Header, colour table and lines lie in one block without gaps. For the first case that is
        // 40 + 4 * 256 + 804 * 3 = 3476 bytes.
        EXPECT_EQ(doc.GetHDIB()->Size(), 40 + 4 * c.colors + c.stride * 3);
    }
}

} // namespace
