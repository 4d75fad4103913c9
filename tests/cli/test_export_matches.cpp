// keldan-cli export against the viewer's own path: for each set of options, the bitmap the program
// writes must be byte for byte the one Save As writes after the same open and the same changes made
// in the brightness/contrast dialog (its logic driven through test controls) and through Load Palette
// (its prompt answered with the palette file).
#include "brightness/BCState.h"
#include "brightness/FakeControls.h"
#include "display/PaletteFiles.h"
#include "display/PaletteStore.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "resources/CommandIds.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Produces the same picture twice, once through the document and dialog classes in this process
// and once by running the program as a child, then compares the two files as bytes. In the first
// way a change goes from the dialog state to its controls, whose apply request makes the document
// read the table and the negative flag back from the dialog. The frame must know the dialog and
// the auto setting before the document is opened, because the open already uses them. Both ways
// read the same input file and write into one temporary folder.
extern char** environ;

namespace {

std::string Sample(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/" + name;
}

// A file that cannot be opened gives an empty string, which the test's check for an empty expected
// bitmap relies on. Binary mode keeps the bytes as they are on disk.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// keldan-cli is built next to this test program.
std::string CliPath() {
    std::vector<char> buf(4096);
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return "keldan-cli";
    std::string self(buf.data(), static_cast<size_t>(n));
    // The slash is kept with the folder. If there were none, rfind's npos + 1 would wrap to 0 and
    // leave the bare program name.
    return self.substr(0, self.rfind('/') + 1) + "keldan-cli";
}

// Waits for the program to finish and returns its exit code. A failed start, a failed wait or an
// end by signal gives -1, which no exit code (0 ... 255) can equal.
int RunCli(const std::vector<std::string>& args) {
    // This vector owns the argument texts that argv points into, so it must stay unchanged until
    // the program has been spawned.
    std::vector<std::string> all{CliPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A small uncompressed image with a text label, one line per record.
std::string WriteImage(const TempDir& dir, const std::string& name, int bits, int width, int height,
                       const std::string& extra) {
    // Samples below 16 bits are packed and the line is rounded up to whole bytes: 13 samples of 4
    // bits are 52 bits, so 7 bytes.
    const int lineBytes = bits == 16 ? 2 * width : (width * bits + 7) / 8;
    std::string label = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\nRECORD_BYTES = " +
                        std::to_string(lineBytes) + "\r\n^IMAGE = @\r\nLINES = " + std::to_string(height) +
                        "\r\nLINE_SAMPLES = " + std::to_string(width) +
                        "\r\nSAMPLE_BITS = " + std::to_string(bits) + "\r\n" + extra + "END\r\n";
    // Rounds the label up to whole records, with 3 spare bytes because the one-character '@' may
    // grow to a four-digit number. A label of 200 characters with 74-byte lines takes (200 + 3 +
    // 73) / 74 = 3 records.
    const size_t records = (label.size() + 3 + static_cast<size_t>(lineBytes) - 1) / lineBytes;
    // Records count from 1, so the image starts in the one after the label.
    label.replace(label.find('@'), 1, std::to_string(records + 1));
    // The blanks fill the last label record; without them the pixels would begin before the record
    // that ^IMAGE names.
    label.resize(records * static_cast<size_t>(lineBytes), ' ');
    std::string data;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < lineBytes; ++i)
            data += static_cast<char>((y * 53 + i * 29 + (i * i) / 7) & 0xFF);
    // The unnamed stream is closed at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(dir / name, std::ios::binary) << label << data;
    return dir / name;
}

// The viewer's application: the grey palettes and the real Load Palette prompt and readers.
class ViewerApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return store.GetGreyPalette(nColors); }
    // The leading :: selects the free function; without it the name would find this one-argument
    // member and the call would not compile.
    const CPalette* LoadPaletteFile(int nColors) override { return ::LoadPaletteFile(store, nColors); }
    CPaletteStore store;
};

// Controls whose apply request reaches the document, as the main frame passes it on.
class ViewerControls : public FakeControls {
public:
    // The base class still handles the request first. While no document is set, the request goes
    // no further.
    void SendApplyTransfer() override {
        FakeControls::SendApplyTransfer();
        if (doc)
            doc->ApplyDialog(dialog);
    }
    // Both pointers are borrowed. The dialog sets its own once and updates the document whenever
    // its state may have changed it.
    CKeldanDoc* doc = nullptr;
    IBCDialog* dialog = nullptr;
};

class ViewerDialog : public IBCDialog {
public:
    // The controls get their pointers before OnInitDialog runs, so a call back into them finds the
    // state and the dialog in place.
    ViewerDialog() {
        controls.state = &state;
        controls.dialog = this;
        state.OnInitDialog();
    }
    void SetDocument(CKeldanDoc* pDoc, bool bForce) override {
        state.SetDocument(pDoc, bForce);
        // Taken from the state, not from pDoc, so applies go to the document the state really
        // holds. During the call above, the controls still have the previous document.
        controls.doc = state.GetDocument();
    }
    void OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed) override {
        state.OnDocumentFreed(pDoc, bDestroyed);
        // Follows the state here too, so that the controls do not keep a document the state has
        // let go.
        controls.doc = state.GetDocument();
    }
    void AutoStretch() override { state.AutoStretch(); }
    const TransferTable& GetTransferTable() const override { return state.GetTransferTable(); }
    bool GetNegative() const override { return state.GetNegative(); }
    DisplaySettings GetDefaultSettings() const override { return CBCState::GetDefaultSettings(); }

    ViewerControls controls;
    // Must stay below controls: the state is built with a reference to them and has to be
    // destroyed first.
    CBCState state{controls};
};

// One set of options, used for both ways. A nullptr, nullopt or false leaves that change out;
// brightness and contrast are texts because they are typed into the fields.
struct ExportCase {
    const char* file; // a sample, or a generated image (see below)
    bool bAuto;
    const char* palette; // under samples/palettes, or nullptr
    std::optional<std::pair<int, int>> ends;
    const char* brightness;
    const char* contrast;
    bool negative;
};

class ExportMatchesViewer : public ::testing::TestWithParam<ExportCase> {
protected:
    // Generated names are written afresh into the temporary folder; other names are taken as
    // samples. The odd widths leave the last byte of a 4-bit or 1-bit line partly unused.
    std::string Input(const std::string& name) {
        if (name == "gen16.img")
            return WriteImage(dir, name, 16, 37, 23, "SAMPLE_TYPE = MSB_INTEGER\r\n");
        if (name == "gen4.img")
            return WriteImage(dir, name, 4, 13, 9, "");
        if (name == "gen1.img")
            return WriteImage(dir, name, 1, 21, 5, "");
        return Sample(name);
    }

    // Open, then the user's changes in the order the program applies its options, then Save As.
    std::string ViewerBitmap(const ExportCase& c, const std::string& in) {
        FakeUI ui;
        FakeFrame frame;
        ViewerApp app;
        ViewerDialog dialog;
        frame.autoBright = c.bAuto;
        frame.bcDialog = &dialog;
        ScopedServices services(&ui, &frame, &app);
        // Declared last, so the document is destroyed first, while the dialog, frame and services
        // it was opened with still exist.
        std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(in).docClass);
        EXPECT_TRUE(doc->OnOpenDocument(in));
        if (c.palette) {
            // The answer is queued before the command, which asks for a file while it runs.
            ui.fileChoices.push_back({Sample(std::string("palettes/") + c.palette), 2});
            doc->OnLoadPalette();
            EXPECT_TRUE(doc->IsPaletteLoaded());
        }
        if (c.ends) {
            dialog.controls.GraphSetEnds(c.ends->first, c.ends->second);
            dialog.state.Apply();
        }
        if (c.brightness)
            dialog.controls.Type(IDC_BRIGHTNESS, c.brightness);
        if (c.contrast)
            dialog.controls.Type(IDC_CONTRAST, c.contrast);
        if (c.negative) {
            // The box is set before its handler is called, the order in which a click on a
            // self-toggling check box would do it.
            dialog.controls.negativeCheck = true;
            dialog.state.OnNegative();
        }
        // front() is evaluated just when the check fails, that is, when there is a message to
        // show. A refused entry would otherwise pass unnoticed and leave its change out.
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
        const std::string out = dir / "viewer.bmp";
        // A second call overwrites this file, which does no harm because the first result was
        // returned as bytes.
        EXPECT_TRUE(doc->OnSaveDocument(out));
        return ReadAll(out);
    }

    ScopedProfile profile; // Load Palette remembers its folder
    TempDir dir;
};

TEST_P(ExportMatchesViewer, SameBitmapAsSaveAs) {
    const ExportCase& c = GetParam();
    const std::string in = Input(c.file);
    const std::string expected = ViewerBitmap(c, in);
    ASSERT_FALSE(expected.empty());

    std::vector<std::string> args{"export", in, dir / "cli.bmp"};
    if (!c.bAuto)
        args.push_back("--no-auto");
    if (c.palette)
        args.insert(args.end(), {"--palette", Sample(std::string("palettes/") + c.palette)});
    if (c.ends)
        args.insert(args.end(), {"--ends", std::to_string(c.ends->first), std::to_string(c.ends->second)});
    if (c.brightness)
        args.insert(args.end(), {"--brightness", c.brightness});
    if (c.contrast)
        args.insert(args.end(), {"--contrast", c.contrast});
    if (c.negative)
        args.push_back("--negative");
    // Stops here on failure, since there may be no bitmap to compare.
    ASSERT_EQ(RunCli(args), 0);
    const std::string actual = ReadAll(dir / "cli.bmp");
    ASSERT_EQ(actual.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole bitmaps.
    EXPECT_TRUE(actual == expected);

    // The options must have changed what is shown, or the comparison proves little.
    if (c.palette || c.ends || c.brightness || c.contrast || c.negative) {
        // Keeps the file and the auto setting, so a difference can come from the other options
        // alone.
        ExportCase plain{c.file, c.bAuto, nullptr, std::nullopt, nullptr, nullptr, false};
        EXPECT_NE(ViewerBitmap(plain, in), expected);
    }
}

// Covers options alone and combined, on samples and on generated 16-, 4- and 1-bit images. The
// blanks in " 85 " check that both ways accept them and read the same number.
INSTANTIATE_TEST_SUITE_P(
    cli, ExportMatchesViewer,
    ::testing::Values(ExportCase{"C2064910.IMQ", true, nullptr, std::nullopt, nullptr, nullptr, false},
                      ExportCase{"C2064910.IMQ", false, nullptr, std::nullopt, nullptr, nullptr, false},
                      ExportCase{"C2064910.IMQ", true, "default.map", std::nullopt, nullptr, nullptr, false},
                      ExportCase{"C2064910.IMQ", false, "chroma.map", std::nullopt, nullptr, nullptr, true},
                      ExportCase{"C2064910.IMQ", true, nullptr, std::pair{30, 200}, nullptr, nullptr, false},
                      ExportCase{"C2064910.IMQ", true, nullptr, std::nullopt, "60", "70", false},
                      ExportCase{"C2064910.IMQ", true, nullptr, std::nullopt, "35", nullptr, false},
                      ExportCase{"C2064910.IMQ", false, nullptr, std::nullopt, nullptr, " 85 ", true},
                      ExportCase{"C2064910.IMG", true, nullptr, std::nullopt, "0", "100", false},
                      ExportCase{"F427A03.IMQ", true, "altern.map", std::pair{10, 240}, "55", "45", true},
                      ExportCase{"FF17.IMG", true, nullptr, std::nullopt, nullptr, nullptr, true},
                      ExportCase{"gen16.img", true, nullptr, std::nullopt, nullptr, nullptr, false},
                      ExportCase{"gen16.img", false, nullptr, std::nullopt, nullptr, nullptr, false},
                      ExportCase{"gen16.img", true, "default.map", std::pair{20, 100}, nullptr, "65", true},
                      ExportCase{"gen4.img", true, "16.map", std::nullopt, "40", nullptr, false},
                      ExportCase{"gen4.img", false, nullptr, std::pair{0, 128}, nullptr, nullptr, true},
                      ExportCase{"gen1.img", true, nullptr, std::nullopt, "70", "90", true}));

} // namespace
