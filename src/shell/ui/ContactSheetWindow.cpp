/*
 * Fills an icon list with the image files found under a folder and swaps the placeholder icons for
 * thumbnails as they are made. The constructor collects the paths, adds one row per path in the
 * same order and starts a worker that runs MakeThumbnails over m_files. Results return as queued
 * calls to OnThumbnail, so the list and m_nArrived are changed on the window's own thread. A
 * path's index in m_files is also its row in the list, so m_files must not change once the worker
 * runs.
 */
#include "shell/ui/ContactSheetWindow.h"

#include "document/DocTemplates.h"
#include "files/Path.h"
#include "files/TreeWalk.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// A square of the thumbnail size with the picture centred on it, so every cell is alike.
QIcon SquareIcon(const QImage& picture, int px) {
    QPixmap square(px, px);
    square.fill(QColor(40, 40, 40));
    if (!picture.isNull()) {
        QPainter painter(&square);
        // For px 160 and a 160 by 120 picture the offsets are 0 and 20, which leaves a band of 20
        // pixels above and below.
        painter.drawImage((px - picture.width()) / 2, (px - picture.height()) / 2, picture);
    } else {
        QPainter painter(&square);
        painter.setPen(QColor(160, 40, 40));
        painter.drawRect(0, 0, px - 1, px - 1);
        painter.drawLine(0, 0, px - 1, px - 1);
        painter.drawLine(0, px - 1, px - 1, 0);
    }
    return QIcon(square);
}

} // namespace

CContactSheetWindow::CContactSheetWindow(const std::string& folder,
                                         std::function<void(const std::string&)> open, int px,
                                         QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_open(std::move(open)), m_nPx(px) {
    // Closing the window deletes it, and the destructor then stops the worker; the window must
    // therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Contact Sheet - %1").arg(QFile::decodeName(folder.c_str())));
    // Entries with an error are dropped before rows are made, so they leave no gap between m_files
    // and the list.
    for (CWalkItem& item : CollectWalk({folder}, IsRegisteredExtension))
        if (item.error.empty())
            m_files.push_back(std::move(item.path));

    m_pList = new QListWidget(this);
    m_pList->setViewMode(QListView::IconMode);
    m_pList->setIconSize(QSize(px, px));
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->setMovement(QListView::Static);
    m_pList->setUniformItemSizes(true);
    m_pList->setSpacing(4);
    const QPixmap empty = [&] {
        QPixmap p(px, px);
        p.fill(QColor(40, 40, 40));
        return p;
    }();
    for (const std::string& path : m_files) {
        auto* pItem =
            new QListWidgetItem(QIcon(empty), QFile::decodeName(PathFileName(path).c_str()), m_pList);
        pItem->setToolTip(QFile::decodeName(path.c_str()));
    }
    connect(m_pList, &QListWidget::itemActivated, this, &CContactSheetWindow::OnActivated);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    if (m_files.empty())
        pLayout->addWidget(new QLabel(tr("No image files in this folder."), this));
    pLayout->addWidget(m_pList);
    // As wide as its thumbnails need, up to eight to a row (three files: three columns), and up to three
    // rows high.
    const int nFiles = static_cast<int>(m_files.size());
    const int nColumns = std::clamp(nFiles, 1, 8);
    // Rounds up: 10 files in 8 columns give (10 + 7) / 8 = 2 rows; 30 files give 4, held to 3, and
    // since 30 > 24 the width then includes a scroll bar.
    const int nRows = std::clamp((nFiles + nColumns - 1) / nColumns, 1, 3);
    const int scrollBar = nFiles > nColumns * nRows ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    resize(nColumns * (px + 24) + 2 * m_pList->frameWidth() + scrollBar + 8,
           nRows * (px + 48) + 2 * m_pList->frameWidth() + 8);

    // The thumbnails are made away from the user-interface thread and handed back to it one by one.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() - 1);
    m_worker = std::thread([this, threads] {
        MakeThumbnails(
            m_files, m_nPx, threads,
            [this](size_t i, CThumbnail&& t) {
                // The queued lambda outlives this callback, so it shares ownership of the
                // thumbnail instead of referring to t.
                auto thumb = std::make_shared<CThumbnail>(std::move(t));
                QMetaObject::invokeMethod(
                    this, [this, i, thumb] { OnThumbnail(i, *thumb); }, Qt::QueuedConnection);
            },
            &m_bCancel);
    });
}

CContactSheetWindow::~CContactSheetWindow() {
    // Set before the join, so that the wait can end early. The join must finish before the members
    // are destroyed, because the worker uses m_files and m_bCancel in place.
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CContactSheetWindow::OnThumbnail(size_t index, const CThumbnail& thumb) {
    QListWidgetItem* pItem = m_pList->item(static_cast<int>(index));
    if (!pItem)
        return;
    QImage picture;
    // The stride is given because the rows are packed: a width of 5 means 15 bytes, where QImage
    // would otherwise expect 16. The QImage merely borrows thumb.rgb, so copy() gives the picture
    // its own pixels.
    if (thumb.Ok())
        picture = QImage(thumb.rgb.data(), thumb.width, thumb.height, thumb.width * 3, QImage::Format_RGB888)
                      .copy();
    pItem->setIcon(SquareIcon(picture, m_nPx));
    if (!thumb.Ok() && !thumb.messages.empty())
        pItem->setToolTip(pItem->toolTip() + "\n" + QString::fromStdString(thumb.messages.front()));
    // Failed thumbnails count as arrived too; their null picture became the crossed square.
    ++m_nArrived;
}

void CContactSheetWindow::OnActivated(QListWidgetItem* pItem) {
    const int row = m_pList->row(pItem);
    if (row >= 0 && static_cast<size_t>(row) < m_files.size() && m_open)
        m_open(m_files[static_cast<size_t>(row)]);
}
