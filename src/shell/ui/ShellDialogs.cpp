#include "shell/ui/ShellDialogs.h"

#include "platform/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"
#include "resources/CommandIds.h"
#include "shell/ui/ToolbarImages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QPushButton* MakeButton(QDialog* pDialog, const CDialogUnits& du, const char* text, int nID, int x, int y) {
    auto* pButton = new QPushButton(QString::fromUtf8(text), pDialog);
    pButton->setProperty("controlId", nID);
    pButton->setAutoDefault(false);
    du.Place(pButton, x, y, 40, 14);
    return pButton;
}
} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("About KELDAN"));
    const CDialogUnits du(font());
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(AppIconPixmap(32));
    pIcon->setGeometry(du.X(11), du.Y(17), 32, 32);
    m_pText = new QLabel(QStringLiteral("KELDAN Application Version 2.0"), this);
    du.Place(m_pText, 40, 10, 130, 8);
    m_pOk = MakeButton(this, du, "OK", IDOK, 176, 6);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CAboutDlg::accept);
    setFixedSize(du.X(217), qMax(du.Y(55), du.Y(17) + 40));
}

CScanPauseDlg::CScanPauseDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Scan Pause"));
    const CDialogUnits du(font());
    du.Place(new QLabel(QStringLiteral("Seconds to pause"), this), 8, 10, 64, 8);
    m_pSeconds = new QLineEdit(this);
    m_pSeconds->setProperty("controlId", int(IDC_SECONDS));
    du.Place(m_pSeconds, 74, 8, 24, 12);
    QPushButton* pOk = MakeButton(this, du, "OK", IDOK, 110, 6);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &CScanPauseDlg::accept);
    connect(MakeButton(this, du, "Cancel", IDCANCEL, 110, 24), &QPushButton::clicked, this,
            &CScanPauseDlg::reject);
    connect(MakeButton(this, du, "Help", ID_HELP, 110, 42), &QPushButton::clicked, this,
            [] { AfxWinHelp("scanpause"); });
    setFixedSize(du.X(158), du.Y(62));
}

QPushButton* CScanPauseDlg::Button(int nIDControl) const {
    for (QPushButton* pButton : findChildren<QPushButton*>())
        if (pButton->property("controlId").toInt() == nIDControl)
            return pButton;
    return nullptr;
}

bool CScanPauseDlg::UpdateData(bool bSaveAndValidate) {
    unsigned value = m_nSeconds;
    if (!DDX_UInt(m_pSeconds, bSaveAndValidate, value, 0, 99))
        return false;
    m_nSeconds = static_cast<uint16_t>(value);
    return true;
}

int CScanPauseDlg::exec() {
    UpdateData(false);
    m_pSeconds->setFocus();
    m_pSeconds->selectAll();
    return QDialog::exec();
}

void CScanPauseDlg::accept() {
    if (UpdateData(true))
        QDialog::accept();
}
