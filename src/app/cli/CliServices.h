// Console stand-ins for the windows: the silent user interface (every message box kept in order and
// told on standard error, dialogs answered "cancel"), the status bar's texts kept, and the one palette
// file named on the command line as the answer to Load Palette.
#pragma once

#include "display/PaletteStore.h"
#include "document/ToolWindows.h"
#include "platform/Services.h"
#include "platform/SilentUserInterface.h"

#include <string>
#include <vector>

// The main frame without windows: auto-bright as asked, the brightness/contrast dialog when there is
// one, and no document window (so nothing is ever active).
class CCliFrame : public IMainFrame, public IToolWindows {
public:
    void SetStatusText(const std::string& text) override { m_statusTexts.push_back(text); }
    bool GetAutoBright() const override { return m_bAutoBright; }
    int GetZoomMode() const override { return 0; }
    void StopScan() override {}
    bool HasActiveDocument() const override { return false; }
    IBCDialog* GetBCDialog() override { return m_pBCDialog; }
    IInfoWindow* GetInfoWindow() override { return nullptr; }
    void PostRealizeToActiveView() override {}

    bool m_bAutoBright = false;
    IBCDialog* m_pBCDialog = nullptr;
    std::vector<std::string> m_statusTexts;
};

class CCliApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    // The file in m_strPaletteFile, read as Load Palette reads the file chosen in its prompt; none
    // (after the reader's message) when it is refused.
    const CPalette* LoadPaletteFile(int nColors) override;
    CPaletteStore m_store;
    std::string m_strPaletteFile;
};

// Installs the console services on the calling thread for the life of the object. program: the name
// that starts each message told on standard error; empty: messages are only kept (a worker of a batch,
// whose messages are told in the order of the files).
class CCliServices {
public:
    explicit CCliServices(std::string program = "keldan-cli");
    ~CCliServices();
    CCliServices(const CCliServices&) = delete;
    CCliServices& operator=(const CCliServices&) = delete;
    CSilentUserInterface m_ui;
    CCliFrame m_frame;
    CCliApp m_app;
};

// The icon of a message box style as a word: "stop", "question", "exclamation", "information" or "none".
const char* IconName(unsigned type);
