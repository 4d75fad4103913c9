// Imdisp and Fractint palette files: the scanning rules, every refusal with its message, the prompt
// and the per-colour-count cache.
#include "DisplayTestSupport.h"
#include "display/PaletteFiles.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Entries = std::vector<std::pair<int, PaletteEntry>>;

// The casts keep the low 8 bits and the fourth byte is 0, so expected colours must be given in the
// range 0 to 255.
PaletteEntry Rgb(int r, int g, int b) {
    return PaletteEntry{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

// ReadOrRefuse puts the path of the case in place of %1 before it compares.
const std::string kUnsupported = "Can't open %1\nUnsupported file format";
// A first line the Imdisp reader accepts, line end included; cases append TABLE_ROWS, END and the
// rows to it.
const std::string kHeader = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\n";

// One row of the tables below. An empty message means the palette must be accepted and its entries
// compared; otherwise only the refusal is checked and entries is not looked at.
struct ReaderCase {
    const char* what;
    bool bFractint;
    std::string file; // a fixture ("fixture:" prefix), a sample ("sample:") or the text itself
    int nColors;
    std::string message; // "" when the palette is accepted; %1 stands for the path
    Entries entries;     // checked entries; every other one of an Imdisp palette is black
};

// GoogleTest finds this overload by argument type and names a failing case by its description
// instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.what;
}

std::string Path(const ReaderCase& c, const TempDir& dir) {
    // rfind with position 0 can match only at the start, so this is a prefix test; substr then
    // drops the 8 characters of "fixture:" or the 7 of "sample:". Any other text is written to a
    // file in dir, which therefore has to live until the reader is done.
    if (c.file.rfind("fixture:", 0) == 0)
        return Source("tests/fixtures/" + c.file.substr(8));
    if (c.file.rfind("sample:", 0) == 0)
        return Source("samples/palettes/" + c.file.substr(7));
    const std::string path = dir / (c.bFractint ? "case.map" : "case.pal");
    WriteText(path, c.file);
    return path;
}

std::string Lines(int count, int from = 0) {
    std::string s;
    for (int i = from; i < from + count; ++i)
        s += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    return s;
}

class PaletteReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PaletteReaders, ReadOrRefuse) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    FakeUI ui;
    // Routes message boxes to ui for the length of the test. It is declared after ui and so is
    // destroyed before it.
    ScopedServices services(&ui, nullptr);
    const std::string path = Path(c, dir);
    std::unique_ptr<CPalette> palette =
        c.bFractint ? ReadFractintPalette(path, c.nColors) : ReadImdispPalette(path, c.nColors);
    if (!c.message.empty()) {
        // A refusal is a null palette together with exactly one message, so a silent failure or a
        // second message box fails the case as well.
        EXPECT_EQ(palette, nullptr);
        ASSERT_EQ(ui.messages.size(), 1u);
        std::string expected = c.message;
        // The message about a wrong colour count has no %1 and is compared as it stands.
        if (size_t at = expected.find("%1"); at != std::string::npos)
            expected.replace(at, 2, path);
        EXPECT_EQ(ui.messages[0].text, expected);
        EXPECT_EQ(ui.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // GoogleTest evaluates the streamed text only when the check fails, and then there is a
    // message to index.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    // ASSERT leaves the test here, before a null palette would be dereferenced.
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->GetEntryCount(), c.nColors);
    // Starts out all black; the listed entries are then laid over it.
    std::vector<PaletteEntry> expected(static_cast<size_t>(c.nColors));
    for (const auto& [i, e] : c.entries)
        expected[static_cast<size_t>(i)] = e;
    for (int i = 0; i < c.nColors; ++i) {
        // For Fractint files only the listed indexes are compared. For Imdisp files each index is,
        // which proves that rows the file does not give stay black.
        if (c.bFractint &&
            std::none_of(c.entries.begin(), c.entries.end(), [&](auto& p) { return p.first == i; }))
            continue;
        EXPECT_EQ(palette->GetEntry(i), expected[static_cast<size_t>(i)]) << "entry " << i;
    }
}

// The colours expected from pal_16.pal, whichever order its rows come in. Entry 7 is 112, 143, 3,
// as 7 * 37 = 259 wraps past 256.
Entries Sixteen() {
    Entries e;
    for (int i = 0; i < 16; ++i)
        e.emplace_back(i, Rgb(16 * i, 255 - 16 * i, (i * 37) % 256));
    return e;
}

// An accepted case with no entries expects an all-black palette. That is how the END cases work: "
// END" does not close the label, so the row "0 1 2 3" is passed over as label text and entry 0
// stays black. The two long-line cases sit on either side of the limit: "1 2 3 4" is 7 characters,
// so 124 blanks make 131 and still one line, while 125 make 132 and the last one spills onto a
// further line, which is refused. "1 256 257 -1" sets entry 1 to 0, 1, 255.
INSTANTIATE_TEST_SUITE_P(
    Imdisp, PaletteReaders,
    ::testing::Values(
        ReaderCase{"sixteen rows, any order, commas, later row replaces", false, "fixture:pal_16.pal", 16, "",
                   Sixteen()},
        ReaderCase{"16 rows for a 256-colour image",
                   false,
                   "fixture:pal_16.pal",
                   256,
                   "Can't use a 16 color palette with a 256 color file",
                   {}},
        ReaderCase{"two rows, PDS_SFDU_LABEL, lower-case end",
                   false,
                   "fixture:pal_2.pal",
                   2,
                   "",
                   {{0, Rgb(0, 0, 0)}, {1, Rgb(255, 200, 100)}}},
        ReaderCase{"no TABLE_ROWS line", false, "fixture:pal_no_table_rows.pal", 16, kUnsupported, {}},
        ReaderCase{
            "an empty line after the table", false, "fixture:pal_trailing_blank.pal", 2, kUnsupported, {}},
        ReaderCase{"label ends at the end of the file", false, "fixture:pal_label_only.pal", 16, "", {}},
        ReaderCase{"row of three numbers is black",
                   false,
                   "fixture:pal_three_numbers.pal",
                   16,
                   "",
                   {{6, Rgb(1, 2, 3)}, {8, Rgb(4, 5, 6)}}},
        ReaderCase{"commas right after the numbers",
                   false,
                   "fixture:pal_commas.pal",
                   16,
                   "",
                   {{2, Rgb(11, 12, 13)}, {5, Rgb(50, 60, 70)}}},
        ReaderCase{"indexes outside the table are passed over",
                   false,
                   "fixture:pal_out_of_range.pal",
                   2,
                   "",
                   {{0, Rgb(1, 2, 3)}, {1, Rgb(4, 5, 6)}}},
        ReaderCase{"17 rows", false, "fixture:pal_17_rows.pal", 16, kUnsupported, {}},
        ReaderCase{
            "CR LF and Ctrl-Z", false, "fixture:pal_dos.pal", 2, "", {{0, Rgb(1, 2, 3)}, {1, Rgb(4, 5, 6)}}},
        ReaderCase{
            "not an SFDU label", false, "PDS_VERSION_ID = PDS3\nTABLE_ROWS = 2\nEND\n", 2, kUnsupported, {}},
        ReaderCase{"no blank before the =",
                   false,
                   "CCSD3ZF0000100000001= SFDU_LABEL\nTABLE_ROWS = 2\nEND\n",
                   2,
                   kUnsupported,
                   {}},
        ReaderCase{"the word only has to begin with SFDU_LABEL",
                   false,
                   "X = SFDU_LABELLED\nTABLE_ROWS=2\nEND\n1 9 8 7\n",
                   2,
                   "",
                   {{1, Rgb(9, 8, 7)}}},
        ReaderCase{
            "sfdu_label in lower case", false, "X = sfdu_label\nTABLE_ROWS = 2\nEND\n", 2, kUnsupported, {}},
        ReaderCase{"empty file", false, "", 2, kUnsupported, {}},
        ReaderCase{"the last TABLE_ROWS counts",
                   false,
                   kHeader + "TABLE_ROWS = 16\n TABLE_ROWS =2\nEND\n",
                   2,
                   "",
                   {}},
        ReaderCase{"END with a leading blank does not end the label",
                   false,
                   kHeader + "TABLE_ROWS = 2\n END\n0 1 2 3\n",
                   2,
                   "",
                   {}},
        ReaderCase{"END followed by text does not end the label",
                   false,
                   kHeader + "TABLE_ROWS = 2\nEND_OBJECT\nEND x\n0 1 2 3\n",
                   2,
                   "",
                   {}},
        ReaderCase{"colour values keep their low 8 bits",
                   false,
                   kHeader + "TABLE_ROWS = 2\nEND\n1 256 257 -1\n",
                   2,
                   "",
                   {{1, Rgb(0, 1, 255)}}},
        ReaderCase{"text in the table",
                   false,
                   kHeader + "TABLE_ROWS = 2\nEND\n0 1 2 3\n/* note */\n",
                   2,
                   kUnsupported,
                   {}},
        ReaderCase{"a line of 131 characters is one line",
                   false,
                   kHeader + "TABLE_ROWS = 2\nEND\n1 2 3 4" + std::string(124, ' ') + "\n",
                   2,
                   "",
                   {{1, Rgb(2, 3, 4)}}},
        ReaderCase{"a longer line goes on as a further line",
                   false,
                   kHeader + "TABLE_ROWS = 2\nEND\n1 2 3 4" + std::string(125, ' ') + "\n",
                   2,
                   kUnsupported,
                   {}},
        ReaderCase{"a missing file",
                   false,
                   "fixture:no_such_palette.pal",
                   2,
                   "Can't open %1 No such file or directory",
                   {}}));

// Shared by default.map and 260.map: the same colours at 0 and at 255 show that the surplus lines
// of the longer file displace nothing.
Entries FirstOfDefault() {
    return {{0, Rgb(0, 0, 0)}, {1, Rgb(0, 0, 168)}, {2, Rgb(0, 168, 0)}, {255, Rgb(0, 0, 0)}};
}

// The number of lines stands for the number of colours, and surplus lines are tolerated only in
// the 256-colour cases: 257, 260 and 300 lines pass, while 17 lines for 16 colours are refused.
// Text may follow the three numbers but not replace them, so a comment on the first line is
// refused even with 256 good lines after it. "256 -1 300" is expected as 0, 255, 44.
INSTANTIATE_TEST_SUITE_P(
    Fractint, PaletteReaders,
    ::testing::Values(
        ReaderCase{"default.map", true, "sample:default.map", 256, "", FirstOfDefault()},
        ReaderCase{"chroma.map: comments after the numbers",
                   true,
                   "sample:chroma.map",
                   256,
                   "",
                   {{0, Rgb(48, 48, 48)}, {1, Rgb(56, 48, 56)}, {255, Rgb(48, 224, 136)}}},
        ReaderCase{"16.map", true, "sample:16.map", 16, "", {{0, Rgb(0, 0, 0)}, {1, Rgb(0, 0, 168)}}},
        ReaderCase{"16.map for a 256-colour image",
                   true,
                   "sample:16.map",
                   256,
                   "Can't use a 16 color palette with a 256 color file",
                   {}},
        ReaderCase{"260.map: the first 256 lines count", true, "sample:260.map", 256, "", FirstOfDefault()},
        ReaderCase{"altern.map: 257 lines", true, "sample:altern.map", 256, "", {{1, Rgb(252, 252, 252)}}},
        ReaderCase{"300 lines", true, Lines(300), 256, "", {{0, Rgb(0, 1, 2)}, {255, Rgb(255, 0, 1)}}},
        ReaderCase{"17 lines", true, Lines(17), 16, kUnsupported, {}},
        ReaderCase{"a comment first, then 256 colour lines",
                   true,
                   "; comment\n" + Lines(256),
                   256,
                   kUnsupported,
                   {}},
        ReaderCase{"two colours",
                   true,
                   "0 0 0\n255 255 255 white\n",
                   2,
                   "",
                   {{0, Rgb(0, 0, 0)}, {1, Rgb(255, 255, 255)}}},
        ReaderCase{
            "values keep their low 8 bits", true, "256 -1 300\n1 2 3\n", 2, "", {{0, Rgb(0, 255, 44)}}},
        ReaderCase{"two numbers are no colour", true, "1 2\n1 2 3\n", 2, kUnsupported, {}},
        ReaderCase{"a missing file",
                   true,
                   "fixture:no_such_palette.map",
                   2,
                   "Can't open %1 No such file or directory",
                   {}}));

// GoogleTest builds a new fixture for each test, so profile and palette cache start empty. ui has
// to stay declared before services, which takes its address.
class LoadPalette : public ::testing::Test {
protected:
    LoadPalette() : services(&ui, nullptr) {}
    ScopedProfile profile;
    FakeUI ui;
    ScopedServices services;
    CPaletteStore store;
    TempDir dir;
};

// No file choice is queued, so the prompt counts as cancelled and the result is null, but the
// dialog's settings have been recorded for inspection.
TEST_F(LoadPalette, PromptShowsTheStoredChoice) {
    AfxWriteProfileString("Palette", "Directory", "/usr/share/maps");
    // The profile numbers the filters without the joined one, so a stored 2 becomes dialog index
    // 3. SameFileTwiceIsReadOnce shows the way back: index 3 is stored as 2 and index 1, the
    // joined filter, as 0.
    AfxWriteProfileString("Palette", "Filter", "2");
    EXPECT_EQ(LoadPaletteFile(store, 256), nullptr);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const CFileDialogSpec& spec = ui.fileDialogs[0];
    EXPECT_TRUE(spec.bOpen);
    EXPECT_EQ(spec.strTitle, "Load Palette");
    EXPECT_EQ(spec.strFileName, "");
    EXPECT_EQ(spec.strDefExt, "MAP");
    EXPECT_EQ(spec.nFlags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    EXPECT_EQ(spec.strInitialDir, "/usr/share/maps");
    EXPECT_EQ(spec.nFilterIndex, 3) << "the stored 2 is still Fractint, after the joined filter";
    // The blanks around names and patterns are part of the expected text and must not be trimmed.
    EXPECT_EQ(spec.filters, (std::vector<std::pair<std::string, std::string>>{
                                {"All palettes (*.pal, *.map)", "*.pal *.PAL *.map *.MAP"},
                                {"Imdisp (*.pal) ", " *.pal "},
                                {" Fractint (*.map) ", " *.map "}}));
}

TEST_F(LoadPalette, CancelWritesNothing) {
    // An empty name is the explicit form of a cancelled dialog. The profile file must not even
    // come into being.
    ui.fileChoices.push_back({"", 0});
    EXPECT_EQ(LoadPaletteFile(store, 256), nullptr);
    EXPECT_FALSE(std::filesystem::exists(profile.Path()));
}

TEST_F(LoadPalette, SameFileTwiceIsReadOnce) {
    const std::string map = dir / "grey.map";
    WriteText(map, Lines(16));
    // Index 3 is the Fractint pair, counted after the joined filter.
    ui.fileChoices.push_back({map, 3});
    const CPalette* first = LoadPaletteFile(store, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetEntry(3), Rgb(3, 4, 5));
    EXPECT_EQ(AfxGetProfileString("Palette", "Directory", "", 260), dir.Path());
    EXPECT_EQ(AfxGetProfileString("Palette", "Filter", "", 260), "2");

    std::filesystem::remove(map); // a second read would fail now
    AfxWriteProfileString("Palette", "Filter", "0");
    ui.fileChoices.push_back({map, 1}); // "All palettes"
    // Compares addresses, not colours: the second call has to hand out the palette already held in
    // the store, although another filter was used to choose the file.
    EXPECT_EQ(LoadPaletteFile(store, 16), first);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(AfxGetProfileString("Palette", "Filter", "", 260), "0");
    // One entry after two choices: the second one added nothing to the cache.
    EXPECT_EQ(store.m_mapPalettes16.size(), 1u);
}

TEST_F(LoadPalette, OtherColourCountReadsAgainAndRefusalIsNotCached) {
    const std::string map = Source("samples/palettes/16.map");
    ui.fileChoices.push_back({map, 2});
    ASSERT_NE(LoadPaletteFile(store, 16), nullptr);
    // The first, successful load wrote the keys. With the file gone, its absence at the end proves
    // that the refused load wrote none.
    std::filesystem::remove(profile.Path());
    ui.fileChoices.push_back({map, 2});
    // The palette cached for 16 colours must not answer a request for 256, so the same path is
    // read again and refused for its count.
    EXPECT_EQ(LoadPaletteFile(store, 256), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't use a 16 color palette with a 256 color file");
    EXPECT_TRUE(store.m_mapPalettes256.empty());
    EXPECT_FALSE(std::filesystem::exists(profile.Path())) << "keys are written only for a palette";
}

// The extension decides, whatever its case: .pal goes to the Imdisp reader, and the other names
// tried here, one without an extension among them, go to the Fractint reader.
TEST_F(LoadPalette, ExtensionChoosesTheReader) {
    struct {
        const char* name;
        bool bImdisp;
    } cases[] = {{"a.PAL", true}, {"b.pal", true}, {"c.MAP", false}, {"d.txt", false}, {"e", false}};
    for (const auto& c : cases) {
        // The same two-entry palette written in both formats; only the matching reader accepts it.
        const std::string path = dir / c.name;
        // An Imdisp row begins with its index, a Fractint line takes its index from its position.
        // Both texts therefore set entry 1 to 7, 8, 9.
        WriteText(path, c.bImdisp ? kHeader + "TABLE_ROWS = 2\nEND\n1 7 8 9\n" : "0 0 0\n7 8 9\n");
        // The filter index is the same for each case, so the choice of reader cannot come from it.
        // The paths differ, so no case is answered from the cache of another.
        ui.fileChoices.push_back({path, 1});
        const CPalette* p = LoadPaletteFile(store, 2);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetEntry(1), Rgb(7, 8, 9)) << c.name;
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Names and patterns alternate between the bars. The double bar after *.b yields an empty name,
// which ends the list before C, and a name without a pattern makes no pair.
TEST(SplitFilterPairs, KeepsBlanksAndStopsAtTheEmptyName) {
    EXPECT_EQ(SplitFilterPairs("A|*.a|B|*.b||C|*.c|"),
              (std::vector<std::pair<std::string, std::string>>{{"A", "*.a"}, {"B", "*.b"}}));
    EXPECT_TRUE(SplitFilterPairs("").empty());
    EXPECT_TRUE(SplitFilterPairs("odd").empty());
}

} // namespace
