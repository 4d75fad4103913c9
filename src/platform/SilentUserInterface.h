// The user interface when nobody sits in front of the program: keldan-cli, a --grab run of the viewer,
// the fuzz targets. Every message is kept in order and, when the program gives its name, told on
// standard error as one line "NAME: text"; a question gets the answer that changes nothing (No, Cancel),
// every dialog is cancelled, and there is no cursor to change.
#pragma once

#include "platform/Services.h"

#include <string>
#include <vector>

struct CSilentMessage {
    std::string text; // as the program gave it, line breaks and all
    unsigned type;    // the message box style
};

class CSilentUserInterface : public IUserInterface {
public:
    // program: the name that starts each line on standard error; empty: nothing is told.
    explicit CSilentUserInterface(std::string program = {}) : m_strProgram(std::move(program)) {}

    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool RunFileDialog(CFileDialogSpec&) override { return false; }
    int RunNextFileDialog() override { return IDCANCEL; }

    // A message of the run itself (no message box of the system's), kept and told the same way.
    void Report(const std::string& text);

    std::vector<CSilentMessage> m_messages;

private:
    void Tell(const std::string& text) const;

    std::string m_strProgram;
};
