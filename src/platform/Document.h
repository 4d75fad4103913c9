// What the application framework knows of a document, and what a document knows of the windows that
// show it. The framework makes documents through its templates and never sees their kind.
#pragma once

#include <string>

class IDocument;

// The framework's side of one document: its views and its title.
class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    // Every view of the document redrawn with the hint.
    virtual void UpdateAllViews(IDocument* pDoc, long lHint) = 0;
    // The document's path changed: the title follows it.
    virtual void OnPathNameChanged(IDocument* pDoc) = 0;
};

class IDocument {
public:
    virtual ~IDocument() = default;
    // Reads the file; FALSE (after telling the user why) when it cannot be shown. A successful open
    // records the path it was given through SetPathName, so the framework finds the document by it.
    virtual bool OnOpenDocument(const std::string& pathName) = 0;
    // Frees what the document holds; it stays usable as an empty document.
    virtual void DeleteContents() = 0;
    virtual const std::string& GetPathName() const = 0;
    virtual void SetModifiedFlag(bool bModified) = 0;
    virtual void SetHost(IDocumentHost* pHost) = 0;
};
