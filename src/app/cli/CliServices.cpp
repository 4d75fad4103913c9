#include "app/cli/CliServices.h"

#include <cstdio>

int CCliUI::MessageBox(const std::string& text, unsigned type, const std::string&) {
    ++m_nMessages;
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "keldan-cli: %s\n", line.c_str());
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

CCliServices::CCliServices() { AfxServices() = CServices{&m_ui, nullptr, &m_app}; }
CCliServices::~CCliServices() { AfxServices() = CServices{}; }
