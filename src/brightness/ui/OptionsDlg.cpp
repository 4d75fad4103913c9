/*
 * Lays out a fixed-size dialog in dialog units and moves its settings between public fields and
 * widgets. A caller sets the fields and runs exec(), which fills the widgets from them. OK leads
 * to accept(), which checks the two percent numbers before it writes anything back, so after
 * Cancel or a refused entry the fields still hold what they held before.
 */
#include "brightness/ui/OptionsDlg.h"

#include "brightness/BCState.h"
#include "platform/Services.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

COptionsDlg::COptionsDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Options"));
    AfxSetHelpKey(this, "brightness"); // the graph's options are told of on the window's page
    const CDialogUnits du(font());
    auto* ok = du.AddButton(this, QStringLiteral("OK"), IDOK, 52, 6, 29, 14);
    ok->setDefault(true);
    auto* cancel = du.AddButton(this, QStringLiteral("Cancel"), IDCANCEL, 52, 23, 29, 14);
    m_pHistogram = new QCheckBox(QStringLiteral("Histogram"), this);
    du.Place(m_pHistogram, IDC_OPT_HISTOGRAM, 3, 7, 43, 10);
    m_pGrid = new QCheckBox(QStringLiteral("Grid"), this);
    du.Place(m_pGrid, IDC_OPT_GRID, 3, 17, 25, 10);
    m_pDN = new QCheckBox(QStringLiteral("DN Values"), this);
    du.Place(m_pDN, IDC_OPT_DN, 3, 27, 44, 10);
    // Below the others, across the dialog.
    m_pLive = new QCheckBox(QStringLiteral("Apply while dragging"), this);
    du.Place(m_pLive, IDC_OPT_LIVE, 3, 39, 78, 10);
    m_pLog = new QCheckBox(QStringLiteral("Log count scale"), this);
    du.Place(m_pLog, IDC_OPT_LOG, 3, 65, 78, 10);
    // The percent clip's two numbers, on a row of their own.
    auto* percent = new QLabel(QStringLiteral("Percent clip:"), this);
    // Label and fields share one row inside the 84-unit width: the label spans 3 to 43, the low
    // field 44 to 62, the high field 64 to 82.
    du.Place(percent, 0, 3, 53, 40, 10);
    m_pPercentLow = new QLineEdit(this);
    du.Place(m_pPercentLow, IDC_OPT_PERCENT_LOW, 44, 51, 18, 12);
    m_pPercentHigh = new QLineEdit(this);
    du.Place(m_pPercentHigh, IDC_OPT_PERCENT_HIGH, 64, 51, 18, 12);
    m_pPercentLow->setToolTip(
        QStringLiteral("Low percent: the level below which this share of the pixels lies becomes black"));
    m_pPercentHigh->setToolTip(
        QStringLiteral("High percent: the level below which this share of the pixels lies becomes white"));
    // The indicators take more room than the template allowed for: the check boxes may grow to
    // their texts' width in the free space left of the buttons.
    for (QCheckBox* box : {m_pHistogram, m_pGrid, m_pDN})
        if (int want = box->sizeHint().width(); want > box->width())
            box->resize(std::min(want, ok->x() - box->x()), box->height());
    // QDialog::accept is virtual, so this connection reaches the override below and its range
    // check.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // 84 x 78 units is the minimum. The width grows until the longer of the two lower check boxes
    // fits with a 3-unit margin, so this has to come before setFixedSize().
    QSize size = du.Size(84, 78);
    for (QCheckBox* box : {m_pLive, m_pLog}) {
        size.setWidth(std::max(size.width(), box->x() + box->sizeHint().width() + du.X(3)));
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    }
    setFixedSize(size);
}

int COptionsDlg::exec() {
    m_pDN->setChecked(m_bShowDN != 0);
    m_pGrid->setChecked(m_bShowGrid != 0);
    m_pHistogram->setChecked(m_bShowHistogram != 0);
    m_pLive->setChecked(m_bLive != 0);
    m_pLog->setChecked(m_bLogCounts != 0);
    // Six significant digits are shown, and OK reads the text back: 33.3333333 appears as 33.3333
    // and is stored that way.
    m_pPercentLow->setText(QString::number(m_fPercentLow, 'g', 6));
    m_pPercentHigh->setText(QString::number(m_fPercentHigh, 'g', 6));
    return QDialog::exec();
}

void COptionsDlg::accept() {
    bool okLow = false, okHigh = false;
    const double low = m_pPercentLow->text().trimmed().toDouble(&okLow);
    const double high = m_pPercentHigh->text().trimmed().toDouble(&okHigh);
    if (!okLow || !okHigh || !(low >= 0 && low < high && high <= 100)) {
        // The dialog stays open with the typed text. Focus goes to the high field if low is usable
        // by itself (40 and 30), otherwise to the low field (100 and 100).
        AfxMessageBox("The percent clip needs two numbers 0 <= low < high <= 100.",
                      MB_OK | MB_ICONEXCLAMATION);
        (okLow && low >= 0 && low < 100 ? m_pPercentHigh : m_pPercentLow)->setFocus();
        return;
    }
    m_fPercentLow = low;
    m_fPercentHigh = high;
    m_bShowDN = m_pDN->isChecked() ? 1 : 0;
    m_bShowGrid = m_pGrid->isChecked() ? 1 : 0;
    m_bShowHistogram = m_pHistogram->isChecked() ? 1 : 0;
    m_bLive = m_pLive->isChecked() ? 1 : 0;
    m_bLogCounts = m_pLog->isChecked() ? 1 : 0;
    QDialog::accept();
}
