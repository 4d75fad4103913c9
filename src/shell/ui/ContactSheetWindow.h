// File > Contact Sheet of Folder...: the folder's images (its whole tree, in the walk order of
// keldan-cli sheet) as thumbnails with their names, made on worker threads while the window is open; a
// double click opens the image.
#pragma once

#include "shell/ContactSheet.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QListWidget;
class QListWidgetItem;

class CContactSheetWindow : public QWidget {
    Q_OBJECT
public:
    // open: what a double click on a thumbnail does with its file.
    CContactSheetWindow(const std::string& folder, std::function<void(const std::string&)> open, int px = 160,
                        QWidget* pParent = nullptr);
    ~CContactSheetWindow() override;

    // The files in sheet order, and how many thumbnails have arrived so far.
    const std::vector<std::string>& GetFiles() const { return m_files; }
    int GetThumbnailCount() const { return m_nArrived; }
    QListWidget* GetList() const { return m_pList; }

private:
    void OnThumbnail(size_t index, const CThumbnail& thumb);
    void OnActivated(QListWidgetItem* pItem);

    std::vector<std::string> m_files;
    std::function<void(const std::string&)> m_open;
    QListWidget* m_pList;
    int m_nPx;
    int m_nArrived = 0;
    std::atomic<bool> m_bCancel{false};
    std::thread m_worker;
};
