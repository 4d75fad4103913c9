// Opens arbitrary bytes with each document class, with silent services. An input holding the line
// "--IMAGE--" is split there: the part before becomes the detached label F.LBL of the image F.IMG.
#include "display/PaletteStore.h"
#include "document/KeldanDoc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Stands in for the user interface so that an open runs through without a person. Every file
// dialog counts as cancelled, and wait cursors do nothing.
class SilentUI : public IUserInterface {
public:
    int MessageBox(const std::string&, unsigned type, const std::string&) override {
        // Only the button set decides the answer, since the mask drops icon and default-button
        // flags. A yes/no question gets No, everything else OK.
        return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool RunFileDialog(CFileDialogSpec&) override { return false; }
    int RunNextFileDialog() override { return IDCANCEL; }
};

// Automatic brightness is off and there are no dialog or info windows, so code reached from an
// open has to cope with null for both.
class SilentFrame : public IMainFrame {
public:
    void SetStatusText(const std::string&) override {}
    bool GetAutoBright() const override { return false; }
    int GetZoomMode() const override { return 0; }
    void StopScan() override {}
    bool HasActiveDocument() const override { return false; }
    IBCDialog* GetBCDialog() override { return nullptr; }
    IInfoWindow* GetInfoWindow() override { return nullptr; }
    void PostRealizeToActiveView() override {}
};

class GreyApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    // Owns the grey palettes handed out above, so the application object has to outlive their
    // users.
    CPaletteStore m_store;
};

std::string g_dir;

// The files go first because rmdir removes only an empty directory.
void RemoveWorkDir() {
    std::remove((g_dir + "/F.IMG").c_str());
    std::remove((g_dir + "/F.LBL").c_str());
    rmdir(g_dir.c_str());
}

const std::string& WorkDir() {
    if (g_dir.empty()) {
        // A writable array is needed, as mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/keldan-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d)
            std::abort();
        g_dir = d;
        // Registered once, because g_dir is no longer empty on later calls.
        std::atexit(RemoveWorkDir);
    }
    return g_dir;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentUI ui;
    static SilentFrame frame;
    static GreyApp app;
    AfxServices() = CServices{&ui, &frame, &app};

    const std::string image = WorkDir() + "/F.IMG";
    const std::string label = WorkDir() + "/F.LBL";
    // Otherwise a label left by the previous input would sit beside an image that has none.
    std::remove(label.c_str());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string mark = "--IMAGE--\n";
    // The first mark splits the input, and its newline belongs to neither part. With 14 bytes
    // "AB", mark, "CD", p is 2 and the image gets 14 - 2 - 10 = 2 bytes.
    if (size_t p = bytes.find(mark); p != std::string::npos) {
        WriteFile(label, data, p);
        WriteFile(image, data + p + mark.size(), size - p - mark.size());
    } else {
        WriteFile(image, data, size);
    }

    {
        CPDSImgDoc doc;
        doc.OnOpenDocument(image);
    }
    {
        CPDSBrowseDoc doc;
        doc.OnOpenDocument(image);
    }
    {
        // A document re-opened in place, as Next and Previous do.
        CPDSCmprsDoc doc;
        doc.OnOpenDocument(image);
        doc.OnOpenDocument(image);
    }
    // Comes after the inner blocks, so each document is destroyed while the services are still
    // set.
    AfxServices() = CServices{};
    return 0;
}
