// The tool windows that follow the documents: the brightness/contrast dialog and Image Info. They name
// documents and labels, so they stand on the document floor rather than with the frame's services in
// platform/; a frame that has them implements IToolWindows beside IMainFrame.
#pragma once

#include "platform/Services.h"
#include "platform/Types.h"

class CKeldanDoc;
class CPDSLabel;

// The brightness/contrast dialog as documents and the main frame use it.
class IBCDialog {
public:
    virtual ~IBCDialog() = default;
    virtual void SetDocument(CKeldanDoc* pDoc, bool bForce) = 0;
    virtual void AutoStretch() = 0;
    virtual const TransferTable& GetTransferTable() const = 0;
    virtual bool GetNegative() const = 0;
    virtual DisplaySettings GetDefaultSettings() const = 0;
    // TRUE while the table is a curve (equalisation, log, square root) rather than the straight line: a
    // 16-bit image then maps its samples' high bytes through the table.
    virtual bool IsCurveTable() const { return false; }
    // The document's buffers are freed (bDestroyed: the document itself is going too); the dialog must
    // stop referring to them before anything repaints.
    virtual void OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed) {
        (void)pDoc;
        (void)bDestroyed;
    }
};

// The Image Info window.
class IInfoWindow {
public:
    virtual ~IInfoWindow() = default;
    virtual void UpdateInfo(const CPDSLabel* pLabel) = 0;
};

// The tool windows of a frame.
class IToolWindows {
public:
    virtual ~IToolWindows() = default;
    virtual IBCDialog* GetBCDialog() = 0;
    virtual IInfoWindow* GetInfoWindow() = 0;
};

// The tool windows of the installed main frame; none when there is no frame or it has none.
IToolWindows* AfxGetToolWindows();
IBCDialog* AfxGetBCDialog();
IInfoWindow* AfxGetInfoWindow();
