// The Image Info tool window (dialog 108): the label summary of the active image.
#pragma once

#include "document/ToolWindows.h"
#include "platform/Services.h"

#include <QDialog>

class QPlainTextEdit;

class CImageInfoDlg : public QDialog, public IInfoWindow {
    Q_OBJECT
public:
    enum { IDD = 108, IDC_INFO_TEXT = 102 };

    // Creates the window at once, modeless and hidden, owned by the main frame.
    explicit CImageInfoDlg(QWidget* pParent);
    ~CImageInfoDlg() override;

    // Rebuilds the summary (empty without a label) and fits the window's height to its lines.
    void UpdateInfo(const CPDSLabel* pLabel) override;

    // Field 102, the read-only text.
    QPlainTextEdit* GetInfoField() const { return m_pInfoField; }
    // Lines the field shows, wrapped lines counted, as laid out at its present width.
    int GetFieldLineCount() const;

private:
    // The field's text as laid out at its present width: line count and total line height.
    QSize MeasureFieldText() const;

    QPlainTextEdit* m_pInfoField = nullptr; // child widget, owned by the dialog
    int m_nBottomMargin = 0;                // below the field, as the dialog's template has it
};
