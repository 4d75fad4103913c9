// Hostile files through the viewer's File Open: every fuzz corpus input under both a compressed and an
// uncompressed name, and cut or garbled copies of the real samples. Each either opens into a window
// with an image, or says why with the file's name and leaves no window and no document behind.
#include "E2ESupport.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class HostileTest : public E2ETest {
protected:
    // Opens the file and checks the viewer's state afterwards; answers whether it opened.
    bool OpenAndCheck(const std::string& path) {
        const size_t nBefore = ui.messages.size();
        CKeldanDoc* pDoc = Open(path);
        RepaintToolWindows();
        if (pDoc) {
            EXPECT_NE(pDoc->GetDIB(), nullptr);
            EXPECT_EQ(WindowCount(), 1);
            EXPECT_EQ(ActiveDoc(), pDoc);
            if (CKeldanView* pView = ViewOf(pDoc)) {
                pView->viewport()->repaint();
                EXPECT_FALSE(pView->GetImage().isNull());
            }
            Docs().CloseAllDocuments();
            Pump();
            return true;
        }
        EXPECT_GT(ui.messages.size(), nBefore) << "no message";
        if (ui.messages.size() > nBefore) {
            // The file's name, or the framework's own text for a file it could not read or seek in.
            const std::string& text = ui.messages.back().text;
            EXPECT_TRUE(text.find(fs::path(path).filename().string()) != std::string::npos ||
                        text == "Failed to open document.")
                << text;
        }
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_TRUE(Docs().GetDocuments().empty());
        EXPECT_EQ(Bright().GetGraph()->GetLine().GetHistogram(), nullptr);
        EXPECT_FALSE(Frame().GetMessageText().startsWith("Reading"))
            << Frame().GetMessageText().toStdString();
        return false;
    }
};

} // namespace

TEST_F(HostileTest, EveryCorpusInputOpensOrIsRefusedCleanly) {
    ASSERT_TRUE(StartViewer());
    TempDir dir;
    int nInputs = 0, nOpened = 0;
    const fs::path corpus = fs::path(KELDAN_SOURCE_DIR) / "fuzz" / "corpus";
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        ++nInputs;
        const std::string bytes = ReadBytes(entry.path().string());
        // Under both readers, whatever the input's own name says.
        for (const char* ext : {".IMG", ".IMQ"}) {
            const std::string name = entry.path().stem().string() + ext;
            SCOPED_TRACE(entry.path().string() + " as " + name);
            WriteBytes(dir / name, bytes);
            nOpened += OpenAndCheck(dir / name);
            fs::remove(dir / name);
        }
    }
    EXPECT_GT(nInputs, 10);
    EXPECT_GT(nOpened, 0); // the corpus holds good images too
}

TEST_F(HostileTest, CutAndGarbledSamplesNeverLeaveAWindow) {
    ASSERT_TRUE(StartViewer());
    TempDir dir;
    for (const char* sample : {"C2064910.IMQ", "F427A03.IMQ", "C2064910.IMG", "FF17.IMG"}) {
        const std::string bytes = ReadBytes(SamplePath(sample));
        const std::string ext = fs::path(sample).extension().string();
        if (std::string(sample) == "FF17.IMG")
            CopySample("FF17.LBL", dir / "CUT.LBL");
        // Cut anywhere: in the first line, inside the label, at half, into the last record (its last byte
        // is a pad byte, which a file may well lack). A compressed image
        // cut short is refused; an uncompressed one shows what it has, the missing lines black.
        const bool bDetached = std::string(sample) == "FF17.IMG";
        for (size_t nKeep : {size_t(10), size_t(300), bytes.size() / 2, bytes.size() - 2}) {
            SCOPED_TRACE(std::string(sample) + " cut to " + std::to_string(nKeep));
            WriteBytes(dir / ("CUT" + ext), bytes.substr(0, nKeep));
            const bool bLabelWhole = bDetached || nKeep > 3000;
            EXPECT_EQ(OpenAndCheck(dir / ("CUT" + ext)), ext == ".IMG" && bLabelWhole);
        }
        fs::remove(dir / "CUT.LBL");
        // Garbled: a byte in every few changed, from the label's end or from the start.
        for (size_t nFrom : {bytes.size() / 8, size_t(0)})
            for (size_t nStep : {size_t(7), size_t(501)}) {
                SCOPED_TRACE(std::string(sample) + " garbled from " + std::to_string(nFrom) + " every " +
                             std::to_string(nStep));
                std::string garbled = bytes;
                for (size_t i = nFrom; i < garbled.size(); i += nStep)
                    garbled[i] = static_cast<char>(garbled[i] ^ 0xA5);
                WriteBytes(dir / ("BAD" + ext), garbled);
                OpenAndCheck(dir / ("BAD" + ext));
            }
    }
    // A damaged detached label: the image beside it is refused.
    CopySample("FF17.IMG", dir / "LBLCUT.IMG");
    WriteBytes(dir / "LBLCUT.LBL", ReadBytes(SamplePath("FF17.LBL")).substr(0, 400));
    EXPECT_FALSE(OpenAndCheck(dir / "LBLCUT.IMG"));
}
