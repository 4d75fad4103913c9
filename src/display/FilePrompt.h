// The file-name prompt: the platform's open and save dialogs with the filter lists their callers give
// (the document templates for opening, the bitmap type for saving), remembering the last directory (and
// for opening the last file and filter) in KELDAN.INI.
#pragma once

#include "platform/Services.h"

#include <string>
#include <utility>
#include <vector>

// The name of the open prompt's first filter, which joins every template's pattern.
inline constexpr const char* kAllImagesFilter = "All PDS images";

// What a prompt offers before "All Files (*.*)": the (display name, pattern) pairs, the one selected
// first (1-based; 0 selects the first pair) and the default extension without its dot (empty: none).
// With strJoinedName, a first filter of that name joins all the others (see JoinedFilter); the index
// then counts the list without it, and so does the filter an open prompt stores, so that a stored
// index keeps naming the filter it named (0, or none stored: the joined filter).
struct CFileFilters {
    std::vector<std::pair<std::string, std::string>> filters;
    int nFilterIndex = 0;
    std::string strDefExt;
    std::string strJoinedName;
};

// One filter for all the given ones: "NAME (*.a, *.b)" with the patterns "*.a *.A *.b *.B" ("*.*" and
// empty patterns left out).
std::pair<std::string, std::string>
JoinedFilter(const std::string& name, const std::vector<std::pair<std::string, std::string>>& filters);

// Runs the prompt; TRUE when confirmed, fileName then holding the chosen path. A save prompt starts
// with the proposed name in fileName, in its folder when it has one (else the last save folder); an
// open prompt starts in the folder of the path given in fileName (the active image), or, given none,
// with the last file chosen (and the last filter, whatever filters selects).
// pFilterIndex, when given, receives the filter chosen (1-based, counting as filters.filters does);
// pChosen every file chosen (with OFN_ALLOWMULTISELECT several; fileName is then the first).
bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool bOpen,
                    const CFileFilters& filters, int* pFilterIndex = nullptr,
                    std::vector<std::string>* pChosen = nullptr);

// The directory text remembered for a chosen path: the path up to the separator before its file
// name. A file in the root gives "/" (an empty text would mean no directory at all).
std::string PromptDirectoryText(const std::string& path);
