// The Image Info tool window (dialog 108): the label summary of the active image.
#pragma once

#include "platform/Services.h"

#include <QDialog>

class CImageInfoDlg : public QDialog, public IInfoWindow {
    Q_OBJECT
public:
    // Creates the window at once, modeless and hidden, owned by the main frame.
    explicit CImageInfoDlg(QWidget* pParent);
    ~CImageInfoDlg() override;

    void UpdateInfo(const CPDSLabel* pLabel) override;
};
