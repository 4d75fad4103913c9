// Console stand-ins for the windows: messages go to standard error, dialogs are answered "cancel".
#pragma once

#include "display/PaletteStore.h"
#include "platform/Services.h"

class CCliUI : public IUserInterface {
public:
    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool RunFileDialog(CFileDialogSpec&) override { return false; }
    int RunNextFileDialog() override { return IDCANCEL; }
    int m_nMessages = 0;
};

class CCliApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    CPaletteStore m_store;
};

// Installs the console services for the life of the object.
class CCliServices {
public:
    CCliServices();
    ~CCliServices();
    CCliUI m_ui;
    CCliApp m_app;
};
