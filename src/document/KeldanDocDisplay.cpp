#include "document/KeldanDoc.h"

// Placeholder bodies; the display mapping is written next.
void CKeldanDoc::ApplyTransfer(const uint8_t*, bool) {}
void CKeldanDoc::ApplyDialog(IBCDialog*) {}
void CKeldanDoc::OnLoadPalette() {}
void CKeldanDoc::OnResetPalette() {}
