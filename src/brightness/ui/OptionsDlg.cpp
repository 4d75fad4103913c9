#include "brightness/ui/OptionsDlg.h"

#include "brightness/BCState.h"
#include "platform/Services.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"

#include <QCheckBox>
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
    // The indicators take more room than the template allowed for: the check boxes may grow to
    // their texts' width in the free space left of the buttons.
    for (QCheckBox* box : {m_pHistogram, m_pGrid, m_pDN})
        if (int want = box->sizeHint().width(); want > box->width())
            box->resize(std::min(want, ok->x() - box->x()), box->height());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QSize size = du.Size(84, 52);
    size.setWidth(std::max(size.width(), m_pLive->x() + m_pLive->sizeHint().width() + du.X(3)));
    m_pLive->resize(std::max(m_pLive->width(), m_pLive->sizeHint().width()), m_pLive->height());
    setFixedSize(size);
}

int COptionsDlg::exec() {
    m_pDN->setChecked(m_bShowDN != 0);
    m_pGrid->setChecked(m_bShowGrid != 0);
    m_pHistogram->setChecked(m_bShowHistogram != 0);
    m_pLive->setChecked(m_bLive != 0);
    return QDialog::exec();
}

void COptionsDlg::accept() {
    m_bShowDN = m_pDN->isChecked() ? 1 : 0;
    m_bShowGrid = m_pGrid->isChecked() ? 1 : 0;
    m_bShowHistogram = m_pHistogram->isChecked() ? 1 : 0;
    m_bLive = m_pLive->isChecked() ? 1 : 0;
    QDialog::accept();
}
