// The file-name prompt: the platform's open and save dialogs with the filter lists of the document
// templates, remembering the last directory (and for opening the last file and filter) in KELDAN.INI.
#pragma once

#include "document/DocTemplates.h"
#include "platform/Services.h"

#include <string>
#include <utility>
#include <vector>

// The name of the open prompt's first filter, which joins every template's pattern.
inline constexpr const char* kAllImagesFilter = "All PDS images";

// One filter for all the given ones: "NAME (*.a, *.b)" with the patterns "*.a *.A *.b *.B" ("*.*" and
// empty patterns left out).
std::pair<std::string, std::string>
JoinedFilter(const std::string& name, const std::vector<std::pair<std::string, std::string>>& filters);

// Runs the prompt; TRUE when confirmed, fileName then holding the chosen path. A save prompt starts
// with the proposed name in fileName, in its folder when it has one (else the last save folder); an
// open prompt starts in the folder of the path given in fileName (the active image), or, given none,
// with the last file chosen. The open prompt for every template offers first all of them at once.
bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool bOpen,
                    const CDocTemplateInfo* pTemplate);

// Appends the template's (filter name, "*" + extension) pair, when the template has both. With
// pDefaultExt given, the extension without its dot becomes the dialog's default and the new pair the
// selected one.
void AddTemplateFilter(CFileDialogSpec& spec, const CDocTemplateInfo& tmpl, std::string* pDefaultExt);

// The directory text remembered for a chosen path: the path up to the separator before its file
// name. A file in the root gives "/" (an empty text would mean no directory at all).
std::string PromptDirectoryText(const std::string& path);
