// The Brightness/Contrast tool window (dialog 109).
#pragma once

#include "platform/Services.h"

#include <QDialog>

class CBCDialog : public QDialog, public IBCDialog {
    Q_OBJECT
public:
    // Creates the window at once, modeless and hidden, owned by the main frame.
    explicit CBCDialog(QWidget* pParent);
    ~CBCDialog() override;

    void SetDocument(CKeldanDoc* pDoc, bool bForce) override;
    void AutoStretch() override;
    const TransferTable& GetTransferTable() const override;
    bool GetNegative() const override;
    DisplaySettings GetDefaultSettings() const override;

signals:
    // WMU_APPLYTRANSFER to the main frame, delivered at once: apply the table to the active document.
    void applyTransfer();

private:
    TransferTable m_table{};
};
