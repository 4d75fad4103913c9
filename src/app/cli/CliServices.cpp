/*
 * Answers the viewer's service calls without windows: constructing CCliServices points
 * AfxServices() at its own members and destroying it empties them again, so the object must
 * outlive the documents that use it.
 */
#include "app/cli/CliServices.h"

#include "display/PaletteFiles.h"

const CPalette* CCliApp::LoadPaletteFile(int nColors) {
    if (m_strPaletteFile.empty())
        return nullptr;
    // As the prompt hands over its choice: a full path, which the reader's messages show.
    std::string path = m_strPaletteFile;
    return LoadPaletteFromPath(m_store, path, nColors);
}

CCliServices::CCliServices() {
    AfxServices() = CServices{&m_ui, &m_frame, &m_app};
}
CCliServices::~CCliServices() {
    AfxServices() = CServices{};
}

const char* IconName(unsigned type) {
    // The mask drops the button bits of the style.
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
