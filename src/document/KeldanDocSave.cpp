#include "document/KeldanDoc.h"

// Placeholder bodies; saving as a bitmap is written next.
bool CKeldanDoc::OnSaveDocument(const std::string&) { return false; }
bool CKeldanDoc::DoSave(const std::string&, bool) { return false; }
void CKeldanDoc::OnSaveAsBitmap() {}
