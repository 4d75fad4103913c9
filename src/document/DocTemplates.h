// The seven document templates in registration order: which document class reads which extension.
#pragma once

#include "display/FilePrompt.h"

#include <memory>
#include <string>
#include <vector>

class CKeldanDoc;

enum class DocClass { Cmprs, Browse, Img };

struct CDocTemplateInfo {
    unsigned nIDResource; // menu and string resource
    DocClass docClass;
    // The seven newline-separated fields of the template string.
    std::string GetDocString(int index) const;
    std::string GetFilterName() const { return GetDocString(3); }
    std::string GetFilterExt() const { return GetDocString(4); }
    std::string GetFileNewName() const { return GetDocString(2); }
};

// Registration order: 4 (.imq), 5 (.ibg), 3 (.img), 6 (.red), 7 (.grn), 8 (.sgr), 9 (.vio).
const std::vector<CDocTemplateInfo>& GetDocTemplates();

// The template whose extension equals the file's, without regard to case; the first registered one
// when none does.
// The template of the path's extension; for a detached SFDU label (NAME.LBL beginning with the SFDU
// marker) the template of its image.
const CDocTemplateInfo& FindTemplateForPath(const std::string& path);
// The image a detached SFDU label describes (NAME.IMG or another of the seven extensions, beside it),
// or empty when the path is no such label or no image is there.
std::string FindSfduImageOfLabel(const std::string& path);

// TRUE when the file's extension is one that File Open offers (the templates' and the modern labels'),
// without regard to case: the files a walk over several extensions takes.
bool IsRegisteredExtension(const std::string& path);

std::unique_ptr<CKeldanDoc> CreateDocument(DocClass docClass);

// What the open prompt offers: every template's pair, in registration order, none selected.
CFileFilters TemplateFilters();
// One template's pair, selected, its extension the default.
CFileFilters TemplateFilters(const CDocTemplateInfo& tmpl);

// Appends the template's (filter name, "*" + extension) pair, when the template has both. With
// pDefaultExt given, the extension without its dot becomes the dialog's default and the new pair the
// selected one.
void AddTemplateFilter(CFileFilters& filters, const CDocTemplateInfo& tmpl, std::string* pDefaultExt);
