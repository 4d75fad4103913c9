/*
 * Builds a fixed-size dialog of choices and turns each choice into a result code. The buttons are
 * placed in dialog units, and each choice ends the dialog through done(), so the caller reads the
 * answer from exec().
 */
#include "platform/ui/FrameworkDialogs.h"

#include "platform/Services.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"
#include "resources/CommandIds.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CNextFileDlg::CNextFileDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("KELDAN"));
    const CDialogUnits du(font());
    du.Place(new QLabel(QStringLiteral("Couldn't open next file"), this), 0, 10, 8, 160, 8);
    struct ButtonDef {
        const char* text;
        int nID;
        int nResult;
    };
    // The control identifier and the result differ for the first three buttons; Cancel uses
    // IDCANCEL for both.
    const ButtonDef defs[] = {
        {"Skip to next file", IDC_SKIP_FILE_BUTTON, IDC_SKIP_FILE},
        {"Skip to next directory", IDC_SKIP_DIR_BUTTON, IDC_SKIP_DIRECTORY},
        {"Return to last file", IDC_RETURN_BUTTON, IDC_RETURN_LAST},
        {"Cancel", IDCANCEL, IDCANCEL},
    };
    // The rows start at 24, 42, 60 and 78; y ends at 96, which makes the dialog 100 units high.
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

// Escape and closing the window arrive here; QDialog's own reject() would return 0 instead of
// IDCANCEL.
void CNextFileDlg::reject() {
    done(IDCANCEL);
}
