// The file-name prompt: the platform's open and save dialogs with the filter lists their callers give
// (the document templates for opening, the bitmap type for saving), remembering the last directory (and
// for opening the last file and filter) in KELDAN.INI.
#pragma once

#include "platform/Services.h"

#include <string>
#include <utility>
#include <vector>

// What a prompt offers before "All Files (*.*)": the (display name, pattern) pairs, the one selected
// first (1-based; 0 selects the first pair) and the default extension without its dot (empty: none).
struct CFileFilters {
    std::vector<std::pair<std::string, std::string>> filters;
    int nFilterIndex = 0;
    std::string strDefExt;
};

// Runs the prompt; TRUE when confirmed, fileName then holding the chosen path. A save prompt starts
// with the proposed name in fileName; an open prompt starts with the last file chosen (and the last
// filter, whatever filters selects).
bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool bOpen,
                    const CFileFilters& filters);

// The directory text remembered for a chosen path: the path up to the separator before its file
// name. A file in the root gives "/" (an empty text would mean no directory at all).
std::string PromptDirectoryText(const std::string& path);
