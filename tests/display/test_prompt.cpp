// The file-name prompt: filter lists, the remembered directory, file and filter in KELDAN.INI.
#include "display/BitmapFile.h"
#include "display/FilePrompt.h"
#include "document/DocTemplates.h"
#include "platform/Strings.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Puts a fake UI behind the file-name prompt, so each dialog is recorded as a specification and
// answered from a queue of choices. A test seeds the scratch profile and perhaps one choice, calls
// PromptFileName, then checks the recorded dialog, the returned name and the profile keys. With no
// choice queued the dialog counts as cancelled and the call returns false. The filter lists come
// from the document templates or from the bitmap writer, and AddTemplateFilter is also checked
// directly.
class Prompt : public ::testing::Test {
protected:
    // Members are built in declaration order, so the profile and the UI exist before services
    // takes the UI's address, and services is torn down before either of them.
    Prompt() : services(&ui, nullptr) {}
    ScopedProfile profile;
    FakeUI ui;
    ScopedServices services;
};

TEST_F(Prompt, OpenListsEveryTemplateInRegistrationOrder) {
    std::string name;
    EXPECT_FALSE(PromptFileName(name, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST, true, TemplateFilters()));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const CFileDialogSpec& spec = ui.fileDialogs[0];
    EXPECT_TRUE(spec.bOpen);
    EXPECT_EQ(spec.strTitle, "File Open");
    // The caller passes only OFN_FILEMUSTEXIST; the prompt adds the other two flags itself.
    EXPECT_EQ(spec.nFlags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    // The joined pair's pattern holds each extension in both cases, while its label and the single
    // pairs show lower case only.
    EXPECT_EQ(
        spec.filters,
        (Pairs{
            {"All PDS images (*.imq, *.ibg, *.img, *.red, *.grn, *.sgr, *.vio, *.lbl, *.vic, *.xml, *.lblx, "
             "*.jp2, *.j2k, *.cub, *.fits, *.fit, *.fts, *.fz)",
             "*.imq *.IMQ *.ibg *.IBG *.img *.IMG *.red *.RED *.grn *.GRN *.sgr *.SGR *.vio *.VIO "
             "*.lbl *.LBL "
             "*.vic *.VIC *.xml *.XML *.lblx *.LBLX *.jp2 *.JP2 *.j2k *.J2K *.cub *.CUB *.fits *.FITS *.fit "
             "*.FIT *.fts *.FTS *.fz *.FZ"},
            {"Compressed Files (*.imq)", "*.imq"},
            {"Browse Files (*.ibg)", "*.ibg"},
            {"Image Files (*.img)", "*.img"},
            {"Red Files (*.red)", "*.red"},
            {"Green Files (*.grn)", "*.grn"},
            {"Synth. Green Files (*.sgr)", "*.sgr"},
            {"Violet Files (*.vio)", "*.vio"},
            {"PDS3 Labels (*.lbl)", "*.lbl"},
            {"VICAR Files (*.vic)", "*.vic"},
            {"PDS4 label (*.xml)", "*.xml"},
            {"PDS4 label (*.lblx)", "*.lblx"},
            {"JPEG2000 Files (*.jp2)", "*.jp2"},
            {"JPEG2000 Codestreams (*.j2k)", "*.j2k"},
            {"ISIS3 Cubes (*.cub)", "*.cub"},
            {"FITS Files (*.fits)", "*.fits"},
            {"FITS Files (*.fit)", "*.fit"},
            {"FITS Files (*.fts)", "*.fts"},
            {"Compressed FITS Files (*.fz)", "*.fz"},
            {"All Files (*.*)", "*.*"}}));
    // Several templates give no single default extension, unlike the one-template prompt further
    // down.
    EXPECT_EQ(spec.strDefExt, "");
    EXPECT_EQ(spec.nFilterIndex, 1) << "the joined filter, first";
    EXPECT_FALSE(std::filesystem::exists(profile.Path())) << "cancelled: nothing written";
}

TEST_F(Prompt, OpenStartsFromAndRemembersTheLastChoice) {
    AfxWriteProfileString("FileOpen", "Path", "/old/dir/OLD.IMQ");
    AfxWriteProfileString("FileOpen", "Dir", "/old/dir");
    AfxWriteProfileString("FileOpen", "Filter", "3");
    // The second value is the dialog's filter index, counted from 1 with the joined filter first.
    // Index 4 is therefore stored as 3, and a stored 3 opens the dialog at 4.
    ui.fileChoices.push_back({"/cd/VG1/C1234567.IMG", 4});
    std::string name = "ignored";
    ASSERT_TRUE(PromptFileName(name, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST, true, TemplateFilters()));
    EXPECT_EQ(name, "/cd/VG1/C1234567.IMG");
    const CFileDialogSpec& spec = ui.fileDialogs[0];
    // The remembered path replaces the caller's text: "ignored" does not reach the dialog.
    EXPECT_EQ(spec.strFileName, "/old/dir/OLD.IMQ");
    EXPECT_EQ(spec.strInitialDir, "/old/dir");
    EXPECT_EQ(spec.nFilterIndex, 4) << "the stored 3 still names Image Files, after the joined filter";
    EXPECT_EQ(AfxGetProfileString("FileOpen", "Path", "", 260), "/cd/VG1/C1234567.IMG");
    EXPECT_EQ(AfxGetProfileString("FileOpen", "Dir", "", 260), "/cd/VG1");
    EXPECT_EQ(AfxGetProfileString("FileOpen", "Filter", "", 260), "3");
    // Getting the fallback "none" back shows that the open prompt wrote no save key.
    EXPECT_EQ(AfxGetProfileString("FileSaveAs", "Dir", "none", 260), "none");
}

TEST_F(Prompt, DirectoryTextOfTheChosenPath) {
    struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/cd/VG1/C1234567.IMG", "/cd/VG1"},
        {"/A.IMG", "/"}, // the root stands where a drive stood
        {"A.IMG", ""},
        {"/cd/VG1/", "/cd/VG1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PromptDirectoryText(c.path), c.dir) << c.path;
        ui.fileChoices.push_back({c.path, 1});
        std::string name;
        ASSERT_TRUE(PromptFileName(name, AFX_IDS_OPENFILE, 0, true, TemplateFilters()));
        // The fallback "x" tells a missing key from one stored empty: for "A.IMG" the directory
        // must be written as an empty text, replacing the "/" left by the case before.
        EXPECT_EQ(AfxGetProfileString("FileOpen", "Dir", "x", 260), c.dir) << c.path;
    }
}

TEST_F(Prompt, SaveOffersBitmapsAndKeepsOnlyTheDirectory) {
    AfxWriteProfileString("FileSaveAs", "Dir", "/pictures");
    AfxWriteProfileString("FileOpen", "Filter", "5");
    ui.fileChoices.push_back({"/pictures/new/C1.BMP", 2});
    std::string name = "C1.BMP";
    ASSERT_TRUE(PromptFileName(name, AFX_IDS_SAVEFILE, OFN_PATHMUSTEXIST, false, BitmapFileFilters()));
    const CFileDialogSpec& spec = ui.fileDialogs[0];
    EXPECT_FALSE(spec.bOpen);
    // A save prompt starts from the caller's name; only its directory comes from the profile.
    EXPECT_EQ(spec.strFileName, "C1.BMP");
    EXPECT_EQ(spec.strInitialDir, "/pictures");
    EXPECT_EQ(spec.nFilterIndex, 0) << "the first pair";
    EXPECT_EQ(spec.filters, (Pairs{{"Windows Bitmap (BMP)", "*.BMP"}, {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(AfxGetProfileString("FileSaveAs", "Dir", "", 260), "/pictures/new");
    EXPECT_EQ(AfxGetProfileString("FileOpen", "Filter", "", 260), "5") << "open keys untouched";
    EXPECT_EQ(AfxGetProfileString("FileOpen", "Path", "none", 260), "none");
}

TEST_F(Prompt, OneTemplateBecomesTheDefaultExtensionAndSelectedPair) {
    const CDocTemplateInfo& img = GetDocTemplates()[2];
    std::string name = "X";
    EXPECT_FALSE(PromptFileName(name, AFX_IDS_SAVEFILE, 0, false, TemplateFilters(img)));
    const CFileDialogSpec& spec = ui.fileDialogs[0];
    EXPECT_EQ(spec.filters, (Pairs{{"Image Files (*.img)", "*.img"}, {"All Files (*.*)", "*.*"}}));
    // The extension is stored without its dot, and the index is 1 here where the bitmap filters
    // leave it at 0.
    EXPECT_EQ(spec.strDefExt, "img");
    EXPECT_EQ(spec.nFilterIndex, 1);
}

TEST(AddTemplateFilter, TemplateWithoutFilterTextsAddsNothing) {
    CFileFilters spec;
    spec.filters.emplace_back("first", "*.1");
    std::string defExt = "keep";
    // This template has a number and a class but no filter texts, so neither the list nor the
    // extension may change.
    AddTemplateFilter(spec, CDocTemplateInfo{1, DocClass::Img}, &defExt);
    EXPECT_EQ(spec.filters.size(), 1u);
    EXPECT_EQ(defExt, "keep");
    AddTemplateFilter(spec, GetDocTemplates()[0], &defExt);
    EXPECT_EQ(defExt, "imq");
    // One pair was there before, so the added pair is number 1 + 1 = 2.
    EXPECT_EQ(spec.nFilterIndex, 2) << "pairs so far + 1";
}

} // namespace
