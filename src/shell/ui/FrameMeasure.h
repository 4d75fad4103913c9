// The main frame's measuring tools: Tools > Spectrum, Profile and Statistics. Their windows follow the
// active image as the Label window does; the Spectrum window follows the pointer (or the pixel
// clicked), the Profile window takes the line and the Statistics window the box dragged on the image
// (the view draws them while the tool's window is shown).
#pragma once

#include "platform/ui/CmdTarget.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CKeldanDoc;
class CKeldanView;
class CMeasureSource;
class CPixelProbe;
class CPDSLabel;
class CProfileWindow;
class CSpectrumWindow;
class CStatsWindow;
class QWidget;

class CFrameMeasure : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // The windows are owned by pFrame and start hidden.
    CFrameMeasure(QWidget* pFrame, std::function<CKeldanDoc*()> activeDocument);
    ~CFrameMeasure() override;

    // ID_TOOLS_SPECTRUM, ID_TOOLS_PROFILE, ID_TOOLS_STATISTICS: show or hide (checked while shown).
    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;
    // Idle time: the shown windows take the active image (its shown band) when that changed.
    void OnIdleUpdate();
    // From the views: the pointer's pixel (-1 when none), a click, a finished drag (shown rows and
    // columns, 0-based).
    void OnPointerPixel(CKeldanView* pView, int row, int column);
    void OnPixelClicked(CKeldanView* pView, int row, int column);
    void OnDragFinished(CKeldanView* pView, int shape, int row0, int column0, int row1, int column1);

    CSpectrumWindow* GetSpectrumWindow() const { return m_pSpectrum; }
    CProfileWindow* GetProfileWindow() const { return m_pProfile; }
    CStatsWindow* GetStatsWindow() const { return m_pStats; }

private:
    // The source and probe of the active image, made again when its image or band changed; the
    // windows take it. pDoc none: nothing to measure.
    void Follow(CKeldanDoc* pDoc);
    // The drag the views draw: the line while the Profile window is the last one shown, the box
    // for Statistics.
    int DragShape() const;
    // The stored pixel (1-based) drawn at a shown row and column of the view's document.
    bool Stored(CKeldanView* pView, int row, int column, int64_t& line, int64_t& sample);

    std::function<CKeldanDoc*()> m_activeDocument;
    CSpectrumWindow* m_pSpectrum = nullptr;
    CProfileWindow* m_pProfile = nullptr;
    CStatsWindow* m_pStats = nullptr;
    unsigned m_nLastTool = 0; // the drawing tool last shown (ID_TOOLS_PROFILE or ID_TOOLS_STATISTICS)

    std::unique_ptr<CMeasureSource> m_pSource;
    std::unique_ptr<CPixelProbe> m_pProbe;
    // What the windows follow: the document's image and content serials (the image, and its band) and
    // its path.
    uint64_t m_nImage = 0, m_nContent = 0;
    std::string m_strPath;
    bool m_bFollowedOnce = false;
    QPointer<CKeldanView> m_pMarkedView;
};
