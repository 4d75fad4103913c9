// The running viewer driven as a user drives it: files opened through the document manager, commands
// through the router, the tool windows' own controls, and what the windows then show.
#pragma once

#include "FrameTestSupport.h"

#include "brightness/BCState.h"
#include "brightness/ui/BCDialog.h"
#include "brightness/ui/LumGraph.h"
#include "display/ui/KeldanView.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/Dib.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <fstream>
#include <iterator>
#include <vector>

class E2ETest : public AppTest {
protected:
    // Starts with the tool windows shown and the automatic stretch off, so the pixels are the file's.
    bool StartViewer() {
        Profile("Options", "AutoBright", "FALSE");
        Profile("Control", "LabelDialog", "TRUE");
        Profile("Control", "BrightDialog", "TRUE");
        return Start();
    }

    CKeldanDoc* Open(const std::string& path) {
        CKeldanDoc* pDoc = AsKeldanDoc(Docs().OpenDocumentFile(path));
        Pump();
        return pDoc;
    }

    CKeldanView* ViewOf(const CKeldanDoc* pDoc) {
        for (QWidget* pWidget : Docs().GetAllViews())
            if (auto* pView = qobject_cast<CKeldanView*>(pWidget); pView && pView->GetDocument() == pDoc)
                return pView;
        return nullptr;
    }
    CChildFrame* FrameOf(const CKeldanDoc* pDoc) {
        for (const auto& pHost : Docs().GetDocuments())
            if (pHost->GetDocument() == pDoc && !pHost->GetFrames().empty())
                return pHost->GetFrames().front();
        return nullptr;
    }
    void Activate(const CKeldanDoc* pDoc) {
        Docs().ActivateFrame(FrameOf(pDoc));
        Pump();
    }
    int WindowCount() { return static_cast<int>(Frame().GetMdiArea()->subWindowList().size()); }

    // What the view paints at a point of its client area.
    QRgb Painted(CKeldanView* pView, QPoint at = QPoint(0, 0)) {
        return pView->viewport()->grab().toImage().pixel(at);
    }
    // The colour the display buffer gives the pixel of image column x, line y (0 = top).
    static QRgb BufferColour(const CKeldanDoc* pDoc, int x, int y) {
        const BITMAPINFOHEADER* lpbi = pDoc->GetDIB();
        const int bits = lpbi->biBitCount;
        const uint8_t* row =
            DIBPixels(lpbi) + size_t(lpbi->biHeight - 1 - y) * DIBStride(lpbi->biWidth, bits);
        int index = bits == 8   ? row[x]
                    : bits == 4 ? (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15
                                : (row[x / 8] >> (7 - (x & 7))) & 1;
        const RGBQUAD& q = DIBColors(lpbi)[index];
        return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }

    CBCDialog& Bright() { return *Frame().GetBrightnessDialog(); }
    QLineEdit* Field(unsigned nID) { return qobject_cast<QLineEdit*>(Bright().GetDlgItem(nID)); }
    QAbstractButton* Button(unsigned nID) { return qobject_cast<QAbstractButton*>(Bright().GetDlgItem(nID)); }
    // Keystrokes replacing a field's text in the Brightness/Contrast window, finished with Enter.
    void Type(unsigned nID, const QString& text) {
        QLineEdit* pEdit = Field(nID);
        pEdit->setFocus();
        pEdit->selectAll();
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(pEdit, &press);
        }
        // The value is taken when the user finishes the field.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(pEdit, &enter);
        Pump();
    }
    QString InfoText() {
        auto* pField = Frame().GetInfoDialog()->findChild<QPlainTextEdit*>();
        return pField ? pField->toPlainText() : QString();
    }
    // Both tool windows repaint now, as they do when uncovered: a stale document pointer shows here.
    void RepaintToolWindows() {
        Bright().repaint();
        Frame().GetInfoDialog()->repaint();
        Pump();
    }
    static std::vector<RGBQUAD> ColourTable(const CKeldanDoc* pDoc) {
        const BITMAPINFOHEADER* lpbi = pDoc->GetDIB();
        return std::vector<RGBQUAD>(DIBColors(lpbi), DIBColors(lpbi) + DIBNumColors(lpbi));
    }
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An uncompressed image with an attached label: the label padded to whole records, the lines after it.
inline std::string AttachedImage(int nRecordBytes, int nLines, int nSamples, int nBits,
                                 const std::string& data, const std::string& extra = {}) {
    auto label = [&](int nImageRecord) {
        std::string s = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\n"
                        "RECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = " +
                        std::to_string(nRecordBytes) + "\r\n^IMAGE = " + std::to_string(nImageRecord) +
                        "\r\nSPACECRAFT_NAME = VOYAGER_2\r\nTARGET_NAME = IO\r\n" + extra +
                        "OBJECT = IMAGE\r\n LINES = " + std::to_string(nLines) +
                        "\r\n LINE_SAMPLES = " + std::to_string(nSamples) +
                        "\r\n SAMPLE_BITS = " + std::to_string(nBits) + "\r\nEND_OBJECT\r\nEND\r\n";
        return s;
    };
    const size_t rb = static_cast<size_t>(nRecordBytes);
    // The record number's width may change the label's length: settle it.
    int nRecord = 2;
    std::string text = label(nRecord);
    while (static_cast<int>((text.size() + rb - 1) / rb) + 1 != nRecord) {
        nRecord = static_cast<int>((text.size() + rb - 1) / rb) + 1;
        text = label(nRecord);
    }
    text.resize(static_cast<size_t>(nRecord - 1) * rb, ' ');
    return text + data;
}
