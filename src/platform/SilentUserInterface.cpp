/*
 * Answers message boxes without a user: each text is recorded first, then passed to Tell, which
 * prints only when a program name was given.
 */
#include "platform/SilentUserInterface.h"

#include <cstdio>

int CSilentUserInterface::MessageBox(const std::string& text, unsigned type, const std::string&) {
    m_messages.push_back({text, type});
    Tell(text);
    // The mask drops the icon bits: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0x0F leaves
    // MB_YESNO.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

void CSilentUserInterface::Report(const std::string& text) {
    m_messages.push_back({text, MB_OK});
    Tell(text);
}

void CSilentUserInterface::Tell(const std::string& text) const {
    if (m_strProgram.empty())
        return;
    // One line per message, so scripts can read standard error line by line.
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "%s: %s\n", m_strProgram.c_str(), line.c_str());
    std::fflush(stderr);
}
