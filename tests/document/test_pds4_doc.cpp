// PDS4 products in the document: the real ones open whatever template their extension picks, the
// display direction turns what is drawn (never the values), and the Array choice shows another array
// of the product or keeps the shown one when the chosen one cannot be shown.
#include "DocTestSupport.h"
#include "platform/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Pds4Sample(const std::string& name) {
    return SamplePath("modern/pds4/" + name);
}

// Picks the document class from the path alone, then opens the file into it. A failed open is
// recorded but does not stop the test, and the document is still returned, so callers check GetDIB
// with an ASSERT before they follow its pointer where the open itself is in question.
std::unique_ptr<CKeldanDoc> Open(const std::string& path) {
    auto doc = CreateDocument(FindTemplateForPath(path).docClass);
    EXPECT_TRUE(doc->OnOpenDocument(path)) << path;
    return doc;
}

// The display buffer's rows top row first, each line-samples bytes.
std::vector<std::string> Rows(const CKeldanDoc& doc) {
    // The document must already hold an 8-bit bitmap, as its header is read without a null check.
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const int32_t w = lpbi->biWidth, h = lpbi->biHeight;
    // Rows in the buffer are padded to a multiple of four bytes, so a row 3 pixels wide takes 4
    // bytes and one 10 wide takes 12. Stepping by the width instead would slant every row after
    // the first.
    const uint32_t stride = DIBStride(w, 8);
    std::vector<std::string> rows;
    // A DIB of positive height keeps its bottom row first in memory, hence the count down from h -
    // 1. Just w bytes are copied per row, which keeps the padding out of the comparisons.
    for (int32_t r = h - 1; r >= 0; --r)
        rows.emplace_back(reinterpret_cast<const char*>(DIBPixels(lpbi)) + size_t(r) * stride, size_t(w));
    return rows;
}

// A scratch directory that lasts as long as the object. The process id in its name keeps test
// processes running side by side apart, but two objects in one process would share the directory,
// so just one may be alive at a time.
struct Pds4Dir {
    fs::path path = fs::temp_directory_path() / ("keldan-pds4-doc-" + std::to_string(::getpid()));
    Pds4Dir() {
        // Clears what an earlier process with the same id may have left behind, so a stale data
        // file cannot stand in for one a test expects to be absent.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Pds4Dir() { fs::remove_all(path); }
    // Labels name their data file without a directory, so the label is written beside the data.
    // The full path comes back ready for Open.
    std::string Label(const std::string& name, std::string xml) const {
        WriteWholeFile((path / name).string(), xml);
        return (path / name).string();
    }
};

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    // Changes the first occurrence only. The text must occur: otherwise find gives npos and
    // replace throws std::out_of_range, which fails the test instead of letting it run on an
    // unchanged label.
    s.replace(s.find(from), from.size(), to);
    return s;
}

} // namespace

TEST(Pds4Doc, EightBitProductShowsItsBytesTopLineFirst) {
    DocEnv env;
    const auto doc = Open(Pds4Sample("ff01.xml"));
    ASSERT_NE(doc->GetDIB(), nullptr);
    EXPECT_EQ(doc->GetImageSize().cx, 1024);
    const std::string bytes = ReadWholeFile(Pds4Sample("ff01.img"));
    const std::vector<std::string> rows = Rows(*doc);
    EXPECT_EQ(rows.front(), bytes.substr(0, 1024));
    // The last of 1024 lines of 1024 bytes starts at byte 1023 * 1024 = 1047552, with the image
    // data starting at byte 0.
    EXPECT_EQ(rows.back(), bytes.substr(1023 * 1024, 1024));
    EXPECT_TRUE(env.ui.messages.empty());
}

TEST(Pds4Doc, DisplayDirectionTurnsTheDrawingNotTheValues) {
    DocEnv env;
    Pds4Dir dir;
    // The plain label and the three altered ones all read this one copy, so any difference in the
    // drawing comes from the label.
    fs::copy_file(Pds4Sample("float32.img"), dir.path / "float32.img");
    const std::string xml = ReadWholeFile(Pds4Sample("float32.xml"));
    const std::string plainPath = dir.Label("plain.xml", xml);
    const auto plain = Open(plainPath);
    struct {
        const char* name;
        const char* horizontal;
        const char* vertical;
    } cases[] = {
        {"mirrored.xml", "Right to Left", "Top to Bottom"},
        {"flipped.xml", "Left to Right", "Bottom to Top"},
        {"turned.xml", "Right to Left", "Bottom to Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The angle brackets in the search text tie the match to an element's whole content. A
        // direction that equals the original is replaced by itself, so the mirrored and flipped
        // cases each change one axis.
        const std::string path = dir.Label(
            c.name, Replaced(Replaced(xml, ">Left to Right<", std::string(">") + c.horizontal + "<"),
                             ">Top to Bottom<", std::string(">") + c.vertical + "<"));
        const auto doc = Open(path);
        // The expectation starts from the plain drawing: reversing the bytes of each row mirrors
        // it, reversing the order of the rows flips it, and doing both turns it by 180 degrees.
        std::vector<std::string> expected = Rows(*plain);
        if (std::string(c.horizontal) == "Right to Left")
            for (std::string& row : expected)
                std::reverse(row.begin(), row.end());
        if (std::string(c.vertical) == "Bottom to Top")
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Rows(*doc), expected);
        // The 16-bit samples the re-mapping works from are turned alike, the values not at all.
        const auto* s16 = reinterpret_cast<const uint16_t*>(doc->GetSamples16());
        const auto* p16 = reinterpret_cast<const uint16_t*>(plain->GetSamples16());
        const bool mirrored = std::string(c.horizontal) == "Right to Left";
        const bool flipped = std::string(c.vertical) == "Bottom to Top";
        // The image is 10 by 10. When turned, the plain sample at x = 2, y = 0 (index 2) must be
        // found at row 9, column 7, index 97. Both buffers use the same row order, so the formula
        // holds whichever row comes first.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(s16[(flipped ? 9 - y : y) * 10 + (mirrored ? 9 - x : x)], p16[y * 10 + x]);
        ASSERT_NE(doc->GetRaster(), nullptr);
        // 10 * 10 samples of 4 bytes make 400. The raster has to match the file byte for byte in
        // every case, whatever the direction. The explicit length is needed because the data may
        // contain zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc->GetRaster()->Data()), 400),
                  ReadWholeFile(Pds4Sample("float32.img")));
    }
}

TEST(Pds4Doc, ArrayChoiceShowsAnotherArrayOrKeepsTheShownOne) {
    DocEnv env;
    Pds4Dir dir;
    // The sizes fit the arrays declared below: 2 x 3 one-byte samples are 6 bytes, 3 x 4 two-byte
    // samples are 24.
    WriteWholeFile((dir.path / "a.img").string(), std::string(6, '\x05'));
    WriteWholeFile((dir.path / "b.img").string(), std::string(24, '\x09'));
    // Builds one array element of the label. Line has sequence number 1 and Sample 2, so the
    // samples of a line lie next to each other in the file.
    const auto array = [](const char* id, const char* type, int lines, int samples) {
        return std::string("<Array_2D_Image><local_identifier>") + id +
               "</local_identifier><offset>0</offset><axes>2</axes><Element_Array><data_type>" + type +
               "</data_type></Element_Array><Axis_Array><axis_name>Line</axis_name><elements>" +
               std::to_string(lines) +
               "</elements><sequence_number>1</sequence_number></Axis_Array><Axis_Array><axis_name>Sample"
               "</axis_name><elements>" +
               std::to_string(samples) +
               "</elements><sequence_number>2</sequence_number></Axis_Array>"
               "</Array_2D_Image>";
    };
    const std::string path = dir.Label(
        "two.xml", "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'><File_Area_Observational>"
                   "<File><file_name>a.img</file_name></File>" +
                       array("first", "UnsignedByte", 2, 3) +
                       "</File_Area_Observational><File_Area_Observational><File><file_name>b.img</file_name>"
                       "</File>" +
                       array("second", "UnsignedMSB2", 3, 4) +
                       "</File_Area_Observational><File_Area_Observational><File><file_name>c.img</file_name>"
                       "</File>" +
                       array("third", "UnsignedMSB4", 9, 9) +
                       "</File_Area_Observational></Product_Observational>");
    const auto doc = Open(path);
    // The third array is listed although c.img is never written: a missing data file matters when
    // the array is selected, not when the label is opened.
    ASSERT_EQ(doc->GetArrays().size(), 3u);
    EXPECT_EQ(doc->GetArray(), 0);
    EXPECT_EQ(doc->GetImageSize().cx, 3);

    EXPECT_TRUE(doc->SelectArray(1));
    EXPECT_EQ(doc->GetArray(), 1);
    EXPECT_EQ(doc->GetImageSize().cx, 4);
    EXPECT_EQ(doc->GetImageSize().cy, 3);
    // Two bytes of 0x09 give 0x0909 in either byte order, so this proves that two-byte samples of
    // b.img are read, not which byte comes first.
    EXPECT_EQ(doc->GetRaster()->Value(0, 0), 0x0909);
    EXPECT_TRUE(env.ui.messages.empty());

    // The third array's data file is missing: refused with the reason, the second stays shown.
    EXPECT_FALSE(doc->SelectArray(2));
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_NE(env.ui.messages[0].text.find("The data file c.img is missing"), std::string::npos);
    EXPECT_EQ(doc->GetArray(), 1);
    ASSERT_NE(doc->GetDIB(), nullptr);
    EXPECT_EQ(doc->GetImageSize().cx, 4);

    // Another file opened into the document starts with its own first array.
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(doc->GetArray(), 0);

    // The Array command: each array by number, name, element and shape; a cancel changes nothing.
    EXPECT_TRUE(doc->CanChooseArray());
    // Answers for the next two dialogs, counted from 1 with 0 as cancel: the first call leaves
    // array 0 shown, the second picks entry 2, which is index 1.
    env.ui.arrayChoices = {0, 2};
    doc->OnChooseArray();
    EXPECT_EQ(doc->GetArray(), 0);
    doc->OnChooseArray();
    EXPECT_EQ(doc->GetArray(), 1);
    ASSERT_EQ(env.ui.arrayDialogs.size(), 2u);
    EXPECT_EQ(env.ui.arrayDialogs[0].first, (std::vector<std::string>{"1: first (Array_2D_Image, 2 x 3)",
                                                                      "2: second (Array_2D_Image, 3 x 4)",
                                                                      "3: third (Array_2D_Image, 9 x 9)"}));
    // The preselected entry also counts from 1. It is 1 both times because the cancelled first
    // dialog left array 0 shown.
    EXPECT_EQ(env.ui.arrayDialogs[0].second, 1);
    EXPECT_EQ(env.ui.arrayDialogs[1].second, 1);
    EXPECT_FALSE(Open(Pds4Sample("ff01.xml"))->CanChooseArray()) << "a product of one array";
}

// Lines across the screen: the picture is the stored one mirrored about its diagonal, then turned by
// the two directions like any other; the size follows.
TEST(Pds4Doc, LinesAcrossTheScreenTransposeTheDrawing) {
    DocEnv env;
    Pds4Dir dir;
    // 3 lines of 4 samples, 8-bit and 16-bit.
    WriteWholeFile((dir.path / "image.img").string(),
                   std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"));
    // Line is the horizontal axis here, and the number of lines is fixed at 3. The 12-byte file
    // serves both sample types: 3 x 4 one-byte samples or 3 x 2 two-byte ones.
    const auto label = [&](const char* name, const char* type, const char* horizontal, int samples = 4) {
        return dir.Label(
            name, "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1' "
                  "xmlns:disp='http://pds.nasa.gov/pds4/disp/v1'><Observation_Area><Discipline_Area>"
                  "<disp:Display_Settings><disp:Display_Direction><disp:horizontal_display_axis>Line"
                  "</disp:horizontal_display_axis><disp:horizontal_display_direction>" +
                      std::string(horizontal) +
                      "</disp:horizontal_display_direction><disp:vertical_display_axis>Sample"
                      "</disp:vertical_display_axis><disp:vertical_display_direction>Top to Bottom"
                      "</disp:vertical_display_direction></disp:Display_Direction></disp:Display_Settings>"
                      "</Discipline_Area></Observation_Area><File_Area_Observational><File><file_name>"
                      "image.img</file_name></File><Array_2D_Image><offset>0</offset><axes>2</axes>"
                      "<Element_Array><data_type>" +
                      type +
                      "</data_type></Element_Array><Axis_Array><axis_name>Line</axis_name><elements>3"
                      "</elements><sequence_number>1</sequence_number></Axis_Array><Axis_Array><axis_name>"
                      "Sample</axis_name><elements>" +
                      std::to_string(samples) +
                      "</elements><sequence_number>2</sequence_number>"
                      "</Axis_Array></Array_2D_Image></File_Area_Observational></Product_Observational>");
    };
    const auto doc = Open(label("across.xml", "UnsignedByte", "Left to Right"));
    EXPECT_EQ(doc->GetImageSize().cx, 3);
    EXPECT_EQ(doc->GetImageSize().cy, 4);
    // Each displayed row collects one sample position from all three lines: the stored lines start
    // with 1, 5 and 9, which become the top row.
    EXPECT_EQ(Rows(*doc),
              (std::vector<std::string>{"\x01\x05\x09", "\x02\x06\x0a", "\x03\x07\x0b", "\x04\x08\x0c"}));
    const auto mirrored = Open(label("mirrored.xml", "UnsignedByte", "Right to Left"));
    // Right to Left acts after the transposition, so it reverses the order of the lines within
    // each row: 1 5 9 becomes 9 5 1.
    EXPECT_EQ(Rows(*mirrored),
              (std::vector<std::string>{"\x09\x05\x01", "\x0a\x06\x02", "\x0b\x07\x03", "\x0c\x08\x04"}));
    // 16-bit: 3 lines of 2 samples (0x0102 0x0304 / 0x0506 0x0708 / 0x090a 0x0b0c), shown 3 wide and 2
    // high; the samples the re-mapping works from are placed alike, bottom row first.
    const auto wide = Open(label("wide.xml", "UnsignedMSB2", "Left to Right", 2));
    ASSERT_NE(wide->GetDIB(), nullptr);
    EXPECT_EQ(wide->GetImageSize().cx, 3);
    EXPECT_EQ(wide->GetImageSize().cy, 2);
    const auto* s16 = reinterpret_cast<const uint16_t*>(wide->GetSamples16());
    // With 3 columns and the bottom row first, index 3 is the top left sample and index 2 the
    // bottom right. The stored range is stretched to the full 16 bits: 0x0102 becomes 0 and 0x0b0c
    // becomes 65535.
    EXPECT_EQ(s16[1 * 3 + 0], 0) << "top row, first column: line 0, sample 0, the lowest value";
    EXPECT_EQ(s16[0 * 3 + 2], 65535) << "bottom row, last column: line 2, sample 1, the highest";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wide->GetRaster()->Data()), 2), "\x02\x01")
        << "the values stay as stored";
}
