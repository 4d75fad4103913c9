/*
 * Turns the document templates into what the framework's document manager needs: a factory for
 * each document, a factory for its command target, and a lookup from path to template. The command
 * target passes menu commands on to its document and, when constructed, gives that document the
 * function that writes TIFF files.
 */
#include "shell/ui/KeldanDocClass.h"

#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "info/DocumentTiff.h"
#include "platform/Services.h"
#include "resources/CommandIds.h"

CKeldanDocCommands::CKeldanDocCommands(CKeldanDoc& doc) : m_doc(doc) {
    m_doc.SetTiffWriter([](const CKeldanDoc& shown, std::FILE* out) {
        const CDocumentTiffResult result = WriteDocumentTiff(shown, out, CDocumentTiffOptions{});
        // What the file lacks (a map GeoTIFF cannot hold) is told; the file is written all the same.
        if (result.error.empty())
            for (const std::string& note : result.notes)
                AfxMessageBox(note, MB_OK | MB_ICONINFORMATION);
        // An empty string means success, so notes are shown only for a file that was written.
        return result.error;
    });
}

// A non-null pCmdUI asks for the command's state and must not run it; null runs it. Both answer
// true, which marks the command as handled; false leaves it to other targets.
bool CKeldanDocCommands::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    switch (nID) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        if (!pCmdUI)
            m_doc.OnSaveAsBitmap();
        return true;
    case ID_COLOR_LOADPALETTE:
        if (!pCmdUI)
            m_doc.OnLoadPalette();
        return true;
    case ID_VIEW_BAND:
        if (pCmdUI)
            pCmdUI->Enable(m_doc.CanChooseBand());
        else
            m_doc.OnChooseBand();
        return true;
    case ID_VIEW_ARRAY:
        if (pCmdUI)
            pCmdUI->Enable(m_doc.CanChooseArray());
        else
            m_doc.OnChooseArray();
        return true;
    case ID_COLOR_RESETPALETTE:
        if (pCmdUI)
            pCmdUI->Enable(m_doc.CanResetPalette());
        else
            m_doc.OnResetPalette();
        return true;
    default:
        return false;
    }
}

std::vector<CDocTemplate> MakeDocTemplates() {
    std::vector<CDocTemplate> templates;
    for (const CDocTemplateInfo& info : GetDocTemplates()) {
        // Copied so that the factory, which runs long after this loop, captures a value and not a
        // reference into it.
        const DocClass docClass = info.docClass;
        templates.push_back({info.nIDResource,
                             [docClass]() -> std::unique_ptr<IDocument> { return CreateDocument(docClass); },
                             [](IDocument& doc) -> std::unique_ptr<CCmdTarget> {
                                 return std::make_unique<CKeldanDocCommands>(*AsKeldanDoc(&doc));
                             }});
    }
    return templates;
}

unsigned FindDocTemplate(const std::string& path) {
    return FindTemplateForPath(path).nIDResource;
}

// Answers null for a null pointer or a document of another class.
CKeldanDoc* AsKeldanDoc(IDocument* pDoc) {
    return dynamic_cast<CKeldanDoc*>(pDoc);
}
