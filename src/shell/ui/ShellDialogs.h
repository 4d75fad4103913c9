// The application's own small dialogs: the About box (dialog 100) and Scan Pause (dialog 133).
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* pParent);
    QLabel* Text() const { return m_pText; }
    QPushButton* OkButton() const { return m_pOk; }

private:
    QLabel* m_pText;
    QPushButton* m_pOk;
};

class CScanPauseDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 133, IDC_SECONDS = 115 };
    explicit CScanPauseDlg(QWidget* pParent);

    // The pause in seconds, 0 to 99: put in before running, read after OK.
    uint16_t m_nSeconds = 0;

    int exec() override;
    // OK takes the field only when it holds an integer from 0 to 99; the dialog stays open otherwise.
    void accept() override;
    QLineEdit* SecondsField() const { return m_pSeconds; }
    QPushButton* Button(int nIDControl) const;

private:
    // Field and member in step: TRUE reads and checks the field.
    bool UpdateData(bool bSaveAndValidate);

    QLineEdit* m_pSeconds;
};

class QRadioButton;

// Options > Walk Top: where Next and Previous stop climbing (KELDAN_WALK_TOP, when set, still wins).
class CWalkTopDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWalkTopDlg(QWidget* pParent);
    // "" (the whole tree), kWalkTopOpened, or a folder: shown when the dialog is made, read after OK.
    void SetValue(const std::string& value);
    std::string Value() const;
    QRadioButton* Choice(int n) const { return m_pChoices[n]; }
    QLineEdit* FolderField() const { return m_pFolder; }

private:
    QRadioButton* m_pChoices[3];
    QLineEdit* m_pFolder;
};
