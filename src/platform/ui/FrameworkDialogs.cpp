#include "platform/ui/FrameworkDialogs.h"

#include "platform/Services.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"
#include "resources/CommandIds.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CNewTypeDlg::CNewTypeDlg(const std::vector<std::string>& names, QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("New"));
    const CDialogUnits du(font());
    auto* pLabel = new QLabel(QStringLiteral("&New"), this);
    du.Place(pLabel, 0, 6, 5, 88, 8);
    m_pList = new QListWidget(this);
    pLabel->setBuddy(m_pList);
    du.Place(m_pList, 0, 6, 15, 88, 40);
    for (const std::string& name : names)
        m_pList->addItem(QString::fromStdString(name));
    m_pList->setCurrentRow(0);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CNewTypeDlg::accept);
    QPushButton* pOk = du.AddButton(this, QStringLiteral("OK"), IDOK, 100, 6, 40, 14);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &CNewTypeDlg::accept);
    connect(du.AddButton(this, QStringLiteral("Cancel"), IDCANCEL, 100, 24, 40, 14), &QPushButton::clicked,
            this, &CNewTypeDlg::reject);
    connect(du.AddButton(this, QStringLiteral("&Help"), ID_HELP, 100, 42, 40, 14), &QPushButton::clicked,
            this, [] { AfxWinHelp("new"); });
    setFixedSize(du.X(146), du.Y(62));
}

void CNewTypeDlg::accept() {
    m_nSelection = m_pList->currentRow();
    QDialog::accept();
}

CNextFileDlg::CNextFileDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("KELDAN"));
    const CDialogUnits du(font());
    du.Place(new QLabel(QStringLiteral("Couldn't open next file"), this), 0, 10, 8, 160, 8);
    struct ButtonDef {
        const char* text;
        int nID;
        int nResult;
    };
    const ButtonDef defs[] = {
        {"Skiip to next file", IDC_SKIP_FILE_BUTTON, IDC_SKIP_FILE},
        {"Skip to next directory", IDC_SKIP_DIR_BUTTON, IDC_SKIP_DIRECTORY},
        {"Return to last file", IDC_RETURN_BUTTON, IDC_RETURN_LAST},
        {"Cancel", IDCANCEL, IDCANCEL},
    };
    int y = 24;
    for (const ButtonDef& def : defs) {
        QPushButton* pButton = du.AddButton(this, QString::fromUtf8(def.text), def.nID, 10, y, 90, 14);
        const int nResult = def.nResult;
        connect(pButton, &QPushButton::clicked, this, [this, nResult] { done(nResult); });
        if (def.nID == IDC_SKIP_FILE_BUTTON) {
            pButton->setDefault(true);
            pButton->setFocus();
        }
        y += 18;
    }
    connect(du.AddButton(this, QStringLiteral("Help"), ID_HELP, 110, 24, 50, 14), &QPushButton::clicked, this,
            [] { AfxWinHelp("nextfile"); });
    AfxSetHelpKey(this, "nextfile");
    setFixedSize(du.X(170), du.Y(y + 4));
}

QPushButton* CNextFileDlg::Button(int nIDControl) const {
    return qobject_cast<QPushButton*>(FindDlgItem(this, nIDControl));
}

void CNextFileDlg::reject() {
    done(IDCANCEL);
}
