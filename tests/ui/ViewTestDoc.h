// A document whose display buffer the view tests build directly, and the windows around a view.
#pragma once

#include "display/ui/KeldanView.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <cstring>
#include <functional>
#include <memory>

// Builds an uncompressed bitmap straight in a document's own buffer and puts that document in a
// shown MDI window, so that a view can be tested without an image on disk. MakeImage allocates the
// buffer and sets the header pointer and the image size; SetColor and SetPixel8 write through that
// pointer and so need a built image first. MdiHost creates the view on the document and runs the
// events that lay it out before the view's initial update. The fakes record what they are told in
// call order, and SendClick delivers mouse events synchronously.
class CViewTestDoc : public CKeldanDoc {
public:
    // A bottom-up packed bitmap of w x h pixels of the given depth; pixel(x, y) with y = 0 the top line.
    // Colour j is (j, 255 - j, 3 j) unless a table is given.
    void MakeImage(int w, int h, int bits, const std::function<int(int, int)>& pixel,
                   std::vector<RGBQUAD> colors = {}) {
        int n = 1 << bits;
        // The blue part wraps at 256: colour 100 is (100, 155, 44), as 300 & 255 = 44. RGBQUAD
        // stores blue first.
        if (colors.empty())
            for (int j = 0; j < n; ++j)
                colors.push_back(RGBQUAD{uint8_t((3 * j) & 255), uint8_t(255 - j), uint8_t(j), 0});
        uint32_t stride = DIBStride(w, bits);
        m_hDIB.Allocate(sizeof(BITMAPINFOHEADER) + 4 * colors.size() + stride * uint32_t(h));
        m_lpbi = reinterpret_cast<BITMAPINFOHEADER*>(m_hDIB.Data());
        *m_lpbi = BITMAPINFOHEADER{40,
                                   w,
                                   h,
                                   1,
                                   uint16_t(bits),
                                   BI_RGB,
                                   stride * uint32_t(h),
                                   0,
                                   0,
                                   uint32_t(colors.size()),
                                   uint32_t(colors.size())};
        std::memcpy(DIBColors(m_lpbi), colors.data(), 4 * colors.size());
        uint8_t* pixels = DIBPixels(m_lpbi);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = pixels + size_t(h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                int v = pixel(x, y);
                // Depths below 8 are ORed in, so the buffer must start zeroed. The left pixel
                // takes the high bits: at 4 bits, 5 then 9 gives 0x59; at 1 bit, x = 10 is bit 5
                // of byte 1.
                if (bits == 8)
                    row[x] = uint8_t(v);
                else if (bits == 4)
                    row[x / 2] |= uint8_t((v & 15) << ((x & 1) ? 0 : 4));
                else
                    row[x / 8] |= uint8_t((v & 1) << (7 - (x & 7)));
            }
        }
        m_sizeImage = CSize{w, h};
    }
    void MakeGrey(int w, int h) {
        // The values form a diagonal ramp that wraps: (200, 100) holds 300 & 255 = 44.
        MakeImage(w, h, 8, [](int x, int y) { return (x + y) & 255; });
    }
    void SetColor(int j, uint8_t r, uint8_t g, uint8_t b) { DIBColors(m_lpbi)[j] = RGBQUAD{b, g, r, 0}; }
    void SetPixel8(int x, int y, uint8_t v) {
        // The stride is computed for 8 bits, so this fits only an image made at that depth.
        DIBPixels(m_lpbi)[size_t(m_lpbi->biHeight - 1 - y) * DIBStride(m_lpbi->biWidth, 8) + x] = v;
    }
    // The mark is just a non-null pointer to the document itself, so nothing may read or free
    // samples through it.
    void Mark16Bit(bool on) { m_pSamples16 = on ? reinterpret_cast<uint8_t*>(this) : nullptr; }
    void Empty() {
        m_pSamples16 = nullptr;
        FreeContents();
    }
    // Clears the mark before the base destructor runs, which must not find a pointer to no real
    // samples.
    ~CViewTestDoc() override { m_pSamples16 = nullptr; }
};

class FakeBCDialog : public IBCDialog {
public:
    void SetDocument(CKeldanDoc* pDoc, bool bForce) override { calls.push_back({pDoc, bForce}); }
    void AutoStretch() override {}
    const TransferTable& GetTransferTable() const override { return table; }
    bool GetNegative() const override { return false; }
    DisplaySettings GetDefaultSettings() const override { return {}; }
    std::vector<std::pair<CKeldanDoc*, bool>> calls;
    TransferTable table{};
};

class FakeInfoWindow : public IInfoWindow {
public:
    void UpdateInfo(const CPDSLabel* pLabel) override { labels.push_back(pLabel); }
    std::vector<const CPDSLabel*> labels;
};

// A main window's MDI area with one document window holding a view, as the frame builds it.
struct MdiHost {
    QMdiArea area;
    QMdiSubWindow* child = nullptr;
    CKeldanView* view = nullptr;

    explicit MdiHost(CKeldanDoc* doc, QSize childSize = QSize(600, 500), QSize areaSize = QSize(1200, 900)) {
        area.resize(areaSize);
        area.show();
        view = new CKeldanView(doc);
        child = area.addSubWindow(view);
        // Closing the child deletes it together with its view, so neither pointer may be used
        // after that.
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->resize(childSize);
        child->show();
        Settle();
        // Comes after the first settling, when the window is shown and has its size.
        view->OnInitialUpdate();
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

inline void SendClick(QWidget* viewport, Qt::MouseButton button, QPoint pos, bool press = true,
                      bool release = true) {
    if (press) {
        QMouseEvent ev(QEvent::MouseButtonPress, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button,
                       button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &ev);
    }
    if (release) {
        // On a release Qt reports the buttons still held, so the state is NoButton while the press
        // carries the button itself.
        QMouseEvent ev(QEvent::MouseButtonRelease, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &ev);
    }
}
