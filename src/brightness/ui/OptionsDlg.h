// The graph Options dialog (dialog 131): which parts of the luminance graph are drawn, and whether a
// drag re-maps the image while it goes on.
#pragma once

#include "platform/Types.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* pParent);
    // The flags are shown when the dialog runs and read back on OK.
    int exec() override;
    void accept() override;

    BOOL16 m_bShowDN = 0;
    BOOL16 m_bShowGrid = 0;
    BOOL16 m_bShowHistogram = 0;
    BOOL16 m_bLive = 0;
    BOOL16 m_bLogCounts = 0; // the histogram's bars of log(1 + count)
    // The percent clip of Color > Stretch > Percent: 0 <= low < high <= 100.
    double m_fPercentLow = 0.5;
    double m_fPercentHigh = 99.5;
    QLineEdit* GetPercentField(bool bHigh) const { return bHigh ? m_pPercentHigh : m_pPercentLow; }

private:
    QCheckBox* m_pHistogram;
    QCheckBox* m_pGrid;
    QCheckBox* m_pDN;
    QCheckBox* m_pLive;
    QCheckBox* m_pLog;
    QLineEdit* m_pPercentLow;
    QLineEdit* m_pPercentHigh;
};
