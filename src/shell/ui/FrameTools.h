// The main frame's tools for looking at pixels and labels: the readout pane in the status bar (what
// the pixel under the pointer is), the Label window (View > Label, Ctrl+L) that follows the active
// image, and the Color > Stretch commands, which the brightness/contrast dialog carries out.
#pragma once

#include "platform/ui/CmdTarget.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CBCDialog;
class CKeldanDoc;
class CKeldanView;
class CLabelWindow;
class CPixelProbe;
class CPDSLabel;
class QLabel;
class QStatusBar;
class QWidget;

class CFrameTools : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // The pane goes into the status bar left of its permanent panes; the Label window is owned by
    // pFrame and starts hidden.
    CFrameTools(QWidget* pFrame, QStatusBar* pStatusBar, CBCDialog* pBCDialog,
                std::function<CKeldanDoc*()> activeDocument);
    ~CFrameTools() override;

    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;
    // Idle time: the Label window shows the active image's label (rebuilt only when that changes), and
    // the readout tells again about the pixel under a pointer that has not moved (its level follows a
    // change of brightness, contrast or stretch).
    void OnIdleUpdate();
    // A view reports the picture's pixel under the pointer (row, column from 0; -1 when none).
    void OnPointerPixel(CKeldanView* pView, int row, int column);

    // The Label window's open state, place and column widths, kept in KELDAN.INI ("LabelWindow"): given
    // back once the frame is on the screen, written as the frame closes.
    void RestoreLabelWindow();
    void SaveLabelWindow() const;

    QLabel* GetReadoutPane() const { return m_pReadout; }
    CLabelWindow* GetLabelWindow() const { return m_pLabelWindow; }

private:
    // The probe of this document as it stands now (made again when its image or band changed).
    const CPixelProbe* ProbeFor(const CKeldanDoc* pDoc);
    void ShowLabelOf(const CKeldanDoc* pDoc);

    CBCDialog* m_pBCDialog;
    std::function<CKeldanDoc*()> m_activeDocument;
    QLabel* m_pReadout = nullptr;
    CLabelWindow* m_pLabelWindow = nullptr;

    // The pixel the pointer is over: its view, shown row and column (-1: none).
    QPointer<CKeldanView> m_pPointerView;
    int m_nPointerRow = -1, m_nPointerColumn = -1;

    std::unique_ptr<CPixelProbe> m_pProbe;
    // The document content the probe was made for (its content serial: image and band).
    uint64_t m_nProbeContent = 0;

    // What the Label window shows: the image serial of the document, and its path.
    uint64_t m_nShownImage = 0;
    std::string m_strShownPath;
    bool m_bShownOnce = false;
};
