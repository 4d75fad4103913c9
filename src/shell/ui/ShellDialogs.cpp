/*
 * Builds three small dialogs and moves their values between plain data and the widgets. The About
 * box and the pause dialog are laid out by hand in font-based dialog units, while the folder
 * dialog leaves placement to Qt layouts. The pause dialog copies its member into the field on each
 * run and back on OK. The folder dialog keeps no copy of its value: the radio buttons and the
 * folder field are the state, set by SetValue and read by Value.
 */
#include "shell/ui/ShellDialogs.h"

#include "files/Navigation.h"
#include "platform/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"
#include "resources/CommandIds.h"
#include "shell/ui/ToolbarImages.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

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
    // The icon is a fixed 32 pixels while dialog units follow the font, so with a small font 55
    // units could cut it off. The second term keeps room for the icon plus 8 pixels below it.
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

// Null when the id belongs to a control that is not a push button, as with IDC_SECONDS.
QPushButton* CScanPauseDlg::Button(int nIDControl) const {
    return qobject_cast<QPushButton*>(FindDlgItem(this, nIDControl));
}

// Works on a local copy, so a rejected entry leaves m_nSeconds as it was. The limit of 99 means
// the narrowing cast loses nothing.
bool CScanPauseDlg::UpdateData(bool bSaveAndValidate) {
    unsigned value = m_nSeconds;
    if (!DDX_UInt(m_pSeconds, bSaveAndValidate, value, 0, 99))
        return false;
    m_nSeconds = static_cast<uint16_t>(value);
    return true;
}

// Refilling here drops text left from a cancelled run and picks up a member changed since.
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

CWalkTopDlg::CWalkTopDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Walk Top"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Next and Previous walk through the folders below:"), this));
    m_pChoices[0] = new QRadioButton(QStringLiteral("&The whole file system"), this);
    m_pChoices[1] = new QRadioButton(QStringLiteral("The folder the image was &opened from"), this);
    m_pChoices[2] = new QRadioButton(QStringLiteral("This &folder:"), this);
    for (QRadioButton* p : m_pChoices)
        layout->addWidget(p);
    auto* row = new QHBoxLayout;
    m_pFolder = new QLineEdit(this);
    m_pFolder->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    row->addWidget(m_pFolder);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A cancelled folder picker returns an empty string and changes nothing. The third choice is
    // checked by hand because setText does not emit textEdited.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), m_pFolder->text());
        if (!folder.isEmpty()) {
            m_pFolder->setText(folder);
            m_pChoices[2]->setChecked(true);
        }
    });
    // textEdited fires for the user's typing only; with textChanged, SetValue clearing an old
    // folder would jump to the third choice.
    connect(m_pFolder, &QLineEdit::textEdited, this, [this] { m_pChoices[2]->setChecked(true); });
    SetValue({});
}

// Any text that is neither empty nor kWalkTopOpened counts as a folder: "/data" gives n = 2 and
// fills the field.
void CWalkTopDlg::SetValue(const std::string& value) {
    const int n = value.empty() ? 0 : value == kWalkTopOpened ? 1 : 2;
    m_pChoices[n]->setChecked(true);
    m_pFolder->setText(n == 2 ? QString::fromLocal8Bit(value.c_str()) : QString());
}

// Outer blanks are dropped, so " /data " returns "/data". A blank folder field returns an empty
// string, the same as the first choice.
std::string CWalkTopDlg::Value() const {
    if (m_pChoices[1]->isChecked())
        return kWalkTopOpened;
    if (m_pChoices[2]->isChecked())
        return m_pFolder->text().trimmed().toLocal8Bit().toStdString();
    return {};
}
