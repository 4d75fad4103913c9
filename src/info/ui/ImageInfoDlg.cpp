#include "info/ui/ImageInfoDlg.h"

#include "info/LabelSummary.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <new>

namespace {
// About six lines of the field's width.
constexpr size_t kMaxShownLineBytes = 240;
} // namespace

CImageInfoDlg::CImageInfoDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle("Image Info");
    AfxSetHelpKey(this, "info");
    // A tool window stays above its frame; showing it must not take the focus from the image.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_pInfoField = new QPlainTextEdit(this);
    m_pInfoField->setObjectName("102");
    m_pInfoField->setReadOnly(true);
    m_pInfoField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pInfoField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pInfoField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab stops every 32 dialog units, so the bounds table lines up in columns.
    const CDialogUnits du(font());
    m_pInfoField->setTabStopDistance(du.X(32));
    du.Place(m_pInfoField, IDC_INFO_TEXT, 0, 0, 171, 99);

    const QSize size = du.Size(171, 100);
    m_nBottomMargin = size.height() - m_pInfoField->geometry().bottom() - 1;
    setFixedSize(size);
}

CImageInfoDlg::~CImageInfoDlg() = default;

QSize CImageInfoDlg::MeasureFieldText() const {
    // Laid out here the way the field lays out its text, rather than read from the field: a hidden
    // field has not laid out its text yet.
    const QTextDocument* doc = m_pInfoField->document();
    qreal width = m_pInfoField->contentsRect().width() - 2 * doc->documentMargin();
    int lines = 0;
    qreal height = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), m_pInfoField->font());
        layout.setTextOption(doc->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += line.height();
            ++lines;
        }
        layout.endLayout();
    }
    return QSize(lines, static_cast<int>(std::ceil(height)));
}

int CImageInfoDlg::GetFieldLineCount() const {
    return MeasureFieldText().width();
}

void CImageInfoDlg::UpdateInfo(const CPDSLabel* pLabel) {
    QString text;
    try {
        // A value of megabytes is shown as its first few lines' worth (the Label window has it whole):
        // wrapping and measuring it all froze the open for minutes.
        text = QString::fromStdString(CutLongLines(BuildLabelSummary(pLabel), kMaxShownLineBytes));
    } catch (const std::bad_alloc&) {
        return; // the window keeps what it showed
    }
    // The field breaks lines at "\n"; the summary's "\r\n" would leave a stray "\r" on each line.
    text.replace("\r\n", "\n");
    // No image: the field empty and disabled, the window at the size it had.
    m_pInfoField->setEnabled(pLabel != nullptr);
    if (!pLabel) {
        if (!m_pInfoField->toPlainText().isEmpty())
            m_pInfoField->clear();
        return;
    }
    // The frame refreshes an empty summary at every idle while no image is active: leave an
    // unchanged text alone, so a selection in it survives.
    if (m_pInfoField->toPlainText() != text)
        m_pInfoField->setPlainText(text);

    // Tall enough for every line the field holds, wrapped ones included: the lines' own heights
    // (a font's ascent alone is shorter than a line and would cut the last lines off), plus the
    // field's frame and margins.
    int frame = m_pInfoField->height() - m_pInfoField->contentsRect().height();
    int margins = static_cast<int>(std::ceil(2 * m_pInfoField->document()->documentMargin()));
    int fieldHeight = frame + margins + MeasureFieldText().height();
    // From the field's place, not from the window's present height: a shown window's height follows
    // a resize only when the window manager has answered, so a second update before that would add
    // to a stale height and leave the window tall.
    int windowHeight = m_pInfoField->y() + fieldHeight + m_nBottomMargin;
    m_pInfoField->resize(m_pInfoField->width(), fieldHeight);
    setFixedSize(width(), windowHeight);
}
