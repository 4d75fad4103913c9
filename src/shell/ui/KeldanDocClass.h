// The document side of every template: the framework's templates made from the document templates, the
// document's own commands, and the way back from the framework's documents to CKeldanDoc.
#pragma once

#include "platform/ui/CmdTarget.h"
#include "platform/ui/DocManager.h"

class CKeldanDoc;

// Save 57603 and Save As 57604 (both save a bitmap), Load Palette 32781, Reset Palette 32782.
class CKeldanDocCommands : public CCmdTarget {
public:
    // Gives the document the TIFF writer of keldan-cli export for its Save As.
    explicit CKeldanDocCommands(CKeldanDoc& doc);
    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;

private:
    CKeldanDoc& m_doc;
};

// The seven templates in registration order, each making its document class.
std::vector<CDocTemplate> MakeDocTemplates();
// The template by the path's extension (the first registered one when none matches).
unsigned FindDocTemplate(const std::string& path);

// Every document the templates make is a CKeldanDoc; none for none.
CKeldanDoc* AsKeldanDoc(IDocument* pDoc);
