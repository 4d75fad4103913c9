// Fuzz target: the bytes as a palette file, read by both readers for every colour count.
#include "display/PaletteFiles.h"
#include "platform/Services.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class SilentUI : public IUserInterface {
public:
    // Answers OK whatever buttons were offered, so a reader's message never blocks a run.
    int MessageBox(const std::string&, unsigned, const std::string&) override { return IDOK; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool RunFileDialog(CFileDialogSpec&) override { return false; }
    int RunNextFileDialog() override { return IDCANCEL; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentUI ui;
    AfxServices().pUI = &ui;
    // The process id keeps fuzzing jobs running side by side from overwriting each other's file.
    static const std::string path = "/tmp/keldan-fuzz-palette-" + std::to_string(getpid());
    if (std::FILE* fp = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    } else {
        return 0;
    }
    // These are the colour counts of 1, 4 and 8 bit images. Each reader may refuse the bytes by
    // returning null, but a palette it does return has to hold exactly n entries, or the run
    // traps.
    for (int n : {2, 16, 256}) {
        if (auto p = ReadImdispPalette(path, n); p && p->GetEntryCount() != n)
            __builtin_trap();
        if (auto p = ReadFractintPalette(path, n); p && p->GetEntryCount() != n)
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
