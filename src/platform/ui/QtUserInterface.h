// The user-interface services on Qt: message boxes, the wait cursor, the common file dialogs and the
// "Couldn't open next file" dialog.
#pragma once

#include "platform/Services.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

class CQtUserInterface : public IUserInterface {
public:
    // Message boxes and dialogs belong to the active window, else to this one (the main frame).
    void SetMainWindow(QWidget* pMain) { m_pMain = pMain; }

    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool RunFileDialog(CFileDialogSpec& spec) override;
    int RunNextFileDialog() override;
    int RunBandDialog(int nBands, int nCurrent) override;
    int RunArrayDialog(const std::vector<std::string>& images, int nCurrent) override;

    // A file dialog set up from the request, not yet run.
    static void PrepareFileDialog(QFileDialog& dialog, const CFileDialogSpec& spec);
    // The dialog's "name (pattern)" filters: "*.*" means every file here.
    static QStringList NameFilters(const CFileDialogSpec& spec);
    // The 1-based index of the filter the user left selected.
    static int SelectedFilterIndex(const QFileDialog& dialog, const CFileDialogSpec& spec);

private:
    QWidget* Owner() const;

    QWidget* m_pMain = nullptr;
    int m_nWaitDepth = 0;
};
