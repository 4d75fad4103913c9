#include "app/cli/CliServices.h"

#include "display/PaletteFiles.h"
#include "shell/Path.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>

int CCliUI::MessageBox(const std::string& text, unsigned type, const std::string&) {
    m_messages.push_back({text, type});
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "keldan-cli: %s\n", line.c_str());
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

const CPalette* CCliApp::LoadPaletteFile(int nColors) {
    if (m_strPaletteFile.empty())
        return nullptr;
    // As the prompt hands over its choice: a full path, which the reader's messages show.
    std::string path = m_strPaletteFile;
    std::error_code ec;
    if (auto full = std::filesystem::absolute(path, ec); !ec)
        path = full.string();
    auto* cache = m_store.CacheFor(nColors);
    std::unique_ptr<CPalette> palette = strcasecmp(PathExtension(path).c_str(), "PAL") == 0
                                            ? ReadImdispPalette(path, nColors)
                                            : ReadFractintPalette(path, nColors);
    if (!palette || !cache)
        return nullptr;
    const CPalette* result = palette.get();
    (*cache)[path] = std::move(palette);
    return result;
}

CCliServices::CCliServices() {
    AfxServices() = CServices{&m_ui, &m_frame, &m_app};
}
CCliServices::~CCliServices() {
    AfxServices() = CServices{};
}

const char* IconName(unsigned type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        return "stop";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "exclamation";
    case MB_ICONINFORMATION:
        return "information";
    default:
        return "none";
    }
}
