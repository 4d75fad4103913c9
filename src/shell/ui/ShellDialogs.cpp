/*
 * Builds two fixed-size dialogs in dialog units and wires their buttons to accept, reject or help.
 * The pause dialog moves its number through UpdateData in both directions: exec fills the field
 * before the modal loop starts, and accept reads it back and closes only when that succeeds.
 * Cancel goes straight to reject, so the stored pause stays as it was.
 */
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

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("About KELDAN"));
    const CDialogUnits du(font());
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(AppIconPixmap(32));
    pIcon->setGeometry(du.X(11), du.Y(17), 32, 32);
    m_pText = new QLabel(QStringLiteral("KELDAN Application Version 2.0"), this);
    du.Place(m_pText, 0, 40, 10, 130, 8);
    m_pOk = du.AddButton(this, QStringLiteral("OK"), IDOK, 176, 6, 40, 14);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CAboutDlg::accept);
    // The icon is 32 pixels high whatever the font. The lower bound keeps 8 pixels free beneath it
    // when a small font makes 55 units too short.
    setFixedSize(du.X(217), qMax(du.Y(55), du.Y(17) + 40));
}

CScanPauseDlg::CScanPauseDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Scan Pause"));
    const CDialogUnits du(font());
    du.Place(new QLabel(QStringLiteral("Seconds to pause"), this), 0, 8, 10, 64, 8);
    m_pSeconds = new QLineEdit(this);
    du.Place(m_pSeconds, IDC_SECONDS, 74, 8, 24, 12);
    QPushButton* pOk = du.AddButton(this, QStringLiteral("OK"), IDOK, 110, 6, 40, 14);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &CScanPauseDlg::accept);
    connect(du.AddButton(this, QStringLiteral("Cancel"), IDCANCEL, 110, 24, 40, 14), &QPushButton::clicked,
            this, &CScanPauseDlg::reject);
    connect(du.AddButton(this, QStringLiteral("Help"), ID_HELP, 110, 42, 40, 14), &QPushButton::clicked, this,
            [] { AfxWinHelp("scanpause"); });
    AfxSetHelpKey(this, "scanpause");
    setFixedSize(du.X(158), du.Y(62));
}

QPushButton* CScanPauseDlg::Button(int nIDControl) const {
    // Null when the id belongs to another kind of control, such as the seconds field.
    return qobject_cast<QPushButton*>(FindDlgItem(this, nIDControl));
}

bool CScanPauseDlg::UpdateData(bool bSaveAndValidate) {
    unsigned value = m_nSeconds;
    // A rejected entry returns before the assignment, so m_nSeconds keeps its last accepted value.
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
