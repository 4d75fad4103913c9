// The framework's own small dialog: dialog 134, which a failed Next or Previous step shows.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

// Dialog 134, "Couldn't open next file": its result is 11 (skip the file), 13 (skip the directory),
// 12 (return to the last file) or 2 (cancel). Help leaves it open.
class CNextFileDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 134, IDC_SKIP_FILE_BUTTON = 217, IDC_SKIP_DIR_BUTTON = 218, IDC_RETURN_BUTTON = 203 };
    explicit CNextFileDlg(QWidget* pParent);
    // The push button with a control identifier (217, 218, 203, 2, 57669), or none.
    QPushButton* Button(int nIDControl) const;

    void reject() override;
};
