/*
 * Puts message boxes, file choosers and small prompts on screen with Qt widgets and turns the
 * user's answers into the caller's codes. Every dialog here gets its parent from Owner and runs
 * modally under an arrow cursor. A file request goes from the spec through PrepareFileDialog into
 * the widget and, once accepted, back into the same spec; a cancelled one leaves the spec as it
 * was. NameFilters builds the filter strings for both directions, so a selection can be matched
 * back to its index. Wait cursors and arrows share Qt's one stack of override cursors, so pushes
 * and pops must nest.
 */
#include "platform/ui/QtUserInterface.h"

#include "platform/ui/FrameworkDialogs.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

// A file-system path as the host spells it.
QString FromLocal(const std::string& path) {
    // File names go through Qt's file-name codec, while captions and filter texts go through
    // fromStdString, which expects UTF-8. ToLocal is the inverse and must keep using the same
    // codec.
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToLocal(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Dialogs show the arrow even while a long operation has the wait cursor up.
class CArrowWhileModal {
public:
    // Pushes an arrow on top of any wait cursor. The pop sits in the destructor, so it happens on
    // each way out of the calling method and uncovers the wait cursor again.
    CArrowWhileModal() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~CArrowWhileModal() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QWidget* CQtUserInterface::Owner() const {
    // A running modal dialog comes before the active window, so that a box asked for from inside a
    // dialog belongs to that dialog.
    if (QWidget* pModal = QApplication::activeModalWidget())
        return pModal;
    if (QWidget* pActive = QApplication::activeWindow())
        return pActive;
    // Null until SetMainWindow has been called; a dialog is then made without a parent.
    return m_pMain;
}

int CQtUserInterface::MessageBox(const std::string& text, unsigned type, const std::string& caption) {
    QMessageBox box(Owner());
    box.setWindowTitle(QString::fromStdString(caption.empty() ? std::string("KELDAN") : caption));
    box.setText(QString::fromStdString(text));
    // The type packs an icon and a button set into separate bit fields, so each is masked out and
    // chosen on its own. An unlisted icon value shows no icon, and an unlisted button set shows a
    // single OK.
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    CArrowWhileModal arrow;
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closing a Yes/No box by its window answers No; any other box, OK.
        return (type & MB_TYPEMASK) == MB_YESNO && box.clickedButton() == nullptr ? IDNO : IDOK;
    }
}

void CQtUserInterface::BeginWaitCursor() {
    // Counts the wait cursors pushed here, so that EndWaitCursor pops no more than that: after two
    // begins and three ends, the third end does nothing.
    ++m_nWaitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtUserInterface::EndWaitCursor() {
    if (m_nWaitDepth == 0)
        return; // an end without a begin leaves the cursor alone
    --m_nWaitDepth;
    QApplication::restoreOverrideCursor();
}

QStringList CQtUserInterface::NameFilters(const CFileDialogSpec& spec) {
    QStringList filters;
    // List order follows spec.filters, and the callers rely on position i being the spec's filter
    // i. A name "Image Files (*.img)" with pattern "*.img" becomes "Image Files (*.img) (*.img)",
    // of which the dialog hides the last part.
    for (const auto& [name, pattern] : spec.filters) {
        QString qPattern = QString::fromStdString(pattern).trimmed();
        if (qPattern == QStringLiteral("*.*"))
            qPattern = QStringLiteral("*"); // every file, with an extension or without
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(name).trimmed(), qPattern);
    }
    return filters;
}

void CQtUserInterface::PrepareFileDialog(QFileDialog& dialog, const CFileDialogSpec& spec) {
    // Set first, because Qt wants this choice settled before the dialog's other properties change.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The names already show their patterns: "Image Files (*.img)".
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!spec.strTitle.empty()) // otherwise the dialog's own title ("Open", "Save As")
        dialog.setWindowTitle(QString::fromStdString(spec.strTitle));
    dialog.setAcceptMode(spec.bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A save may name a file that does not exist yet; opening accepts existing files, several of
    // them when the request allows it.
    dialog.setFileMode(!spec.bOpen                            ? QFileDialog::AnyFile
                       : (spec.nFlags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
    // Wide and tall enough that the name, size, type and date columns show.
    if (QScreen* screen =
            dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        // On an available 800 by 600 screen this gives 720 by 540; on 1920 by 1080 the caps of 960
        // and 600 apply.
        const QSize room = screen->availableSize();
        dialog.resize(std::min(960, room.width() * 9 / 10), std::min(600, room.height() * 9 / 10));
    }
    // Qt's option is the negative of the request's flag: the overwrite question is left on for a
    // save with OFN_OVERWRITEPROMPT and off otherwise.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, spec.bOpen || !(spec.nFlags & OFN_OVERWRITEPROMPT));
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = NameFilters(spec);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        // The spec counts filters from 1. With three filters, 2 selects filters[1], while 0 or 9
        // falls back to filters[0].
        const int nIndex =
            spec.nFilterIndex >= 1 && spec.nFilterIndex <= filters.size() ? spec.nFilterIndex - 1 : 0;
        dialog.selectNameFilter(filters[nIndex]);
    }
    if (!spec.strDefExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(spec.strDefExt));
    if (!spec.bOpen) {
        // A name typed without an extension takes the chosen filter's, so that the overwrite question
        // is asked about the file that will be written.
        auto suffixOf = [spec](int nIndex) {
            // The lambda holds its own copy of spec, because the slot connected below runs after
            // this function has returned.
            if (nIndex < 0 || nIndex >= static_cast<int>(spec.filters.size()))
                return QString();
            const QString pattern = QString::fromStdString(spec.filters[size_t(nIndex)].second).trimmed();
            // The first pattern of a blank-separated list decides: "*.img *.dat" gives "img",
            // while "*" and "*.*" give no suffix.
            const QString first = pattern.section(QLatin1Char(' '), 0, 0);
            return first.startsWith(QStringLiteral("*.")) && first != QStringLiteral("*.*") ? first.mid(2)
                                                                                            : QString();
        };
        const int nFirst = spec.nFilterIndex >= 1 ? spec.nFilterIndex - 1 : 0;
        // An explicit default extension, set above, wins over the starting filter's.
        if (spec.strDefExt.empty())
            dialog.setDefaultSuffix(suffixOf(nFirst));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, filters, suffixOf](const QString& f) {
                             const int nIndex = static_cast<int>(filters.indexOf(f));
                             if (nIndex >= 0)
                                 dialog.setDefaultSuffix(suffixOf(nIndex));
                         });
    }
    // The directory is set before the file is selected, so that a bare file name is looked for in
    // it.
    if (!spec.strInitialDir.empty())
        dialog.setDirectory(FromLocal(spec.strInitialDir));
    if (!spec.strFileName.empty())
        dialog.selectFile(FromLocal(spec.strFileName));
}

int CQtUserInterface::SelectedFilterIndex(const QFileDialog& dialog, const CFileDialogSpec& spec) {
    // The dialog answers with the filter as shown, which hides the pattern it added.
    const QStringList filters = NameFilters(spec);
    const QString selected = dialog.selectedNameFilter();
    // A shown "Image Files (*.img)" matches the built "Image Files (*.img) (*.img)" by its
    // beginning. Asking for " (" after it keeps a name from matching a longer one that merely
    // starts alike.
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i] == selected || filters[i].startsWith(selected + QStringLiteral(" (")))
            return i + 1;
    // Reached when nothing matches, as with an empty filter list.
    return 1;
}

bool CQtUserInterface::RunFileDialog(CFileDialogSpec& spec) {
    QFileDialog dialog(Owner());
    PrepareFileDialog(dialog, spec);
    CArrowWhileModal arrow;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The first chosen file becomes strFileName; chosenFiles holds the whole selection, that first
    // one included.
    spec.strFileName = ToLocal(dialog.selectedFiles().front());
    spec.chosenFiles.clear();
    for (const QString& file : dialog.selectedFiles())
        spec.chosenFiles.push_back(ToLocal(file));
    spec.nFilterIndex = SelectedFilterIndex(dialog, spec);
    return true;
}

int CQtUserInterface::RunNextFileDialog() {
    CNextFileDlg dialog(Owner());
    CArrowWhileModal arrow;
    return dialog.exec();
}

int CQtUserInterface::RunBandDialog(int nBands, int nCurrent) {
    bool ok = false;
    CArrowWhileModal arrow;
    const int band = QInputDialog::getInt(Owner(), QStringLiteral("Band"),
                                          QStringLiteral("Band to show (1 to %1):").arg(nBands), nCurrent, 1,
                                          nBands, 1, &ok);
    // The prompt's lowest value is 1, so 0 is free to mean cancelled.
    return ok ? band : 0;
}

int CQtUserInterface::RunArrayDialog(const std::vector<std::string>& images, int nCurrent) {
    QStringList items;
    for (const std::string& text : images)
        items.push_back(QString::fromStdString(text));
    bool ok = false;
    CArrowWhileModal arrow;
    // nCurrent counts from 1 and getItem from 0. The list is not editable, so an accepted text is
    // one of the items.
    const QString chosen = QInputDialog::getItem(
        Owner(), QStringLiteral("Array"), QStringLiteral("Array to show:"), items, nCurrent - 1, false, &ok);
    return ok ? static_cast<int>(items.indexOf(chosen)) + 1 : 0;
}
