// The contact sheet window over a folder of the real samples: thumbnails arrive in the walk order from
// the worker threads, a file that does not open keeps its crossed cell, and a double click (activation)
// opens the file it shows. Closing the window while thumbnails are still being made is safe.
#include "shell/ui/ContactSheetWindow.h"
#include "support/TreeSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kSamples = std::string(KELDAN_SOURCE_DIR) + "/samples/";

TEST(ContactSheetWindow, ThumbnailsInWalkOrderOpenTheirFile) {
    TempDir tmp;
    fs::create_directories(tmp / "sub");
    fs::copy_file(kSamples + "F427A03.IMQ", tmp / "b.IMQ");
    fs::copy_file(kSamples + "C2064910.IMG", tmp / "A.IMG");
    fs::copy_file(kSamples + "ff17_cropped.img", tmp / "sub/c.img");
    fs::copy_file(kSamples + "ff17_cropped.lbl", tmp / "sub/c.lbl");
    std::vector<std::string> opened;
    auto* pWindow = new CContactSheetWindow(
        tmp.Path(), [&](const std::string& p) { opened.push_back(p); }, 64);
    ASSERT_EQ(pWindow->GetFiles(),
              (std::vector<std::string>{tmp / "A.IMG", tmp / "b.IMQ", tmp / "sub/c.img"}));
    QElapsedTimer timer;
    timer.start();
    while (pWindow->GetThumbnailCount() < 3 && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(pWindow->GetThumbnailCount(), 3);
    QListWidget* pList = pWindow->GetList();
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(pList->item(1)->text(), "b.IMQ");
    EXPECT_NE(pList->item(2)->toolTip().indexOf("Unexpected End Of File"), -1);
    // Three files: the window fits three thumbnails side by side, none hidden, no scroll bar.
    pWindow->show();
    QApplication::processEvents();
    const QRect row0 = pList->visualItemRect(pList->item(0));
    for (int i = 0; i < 3; ++i) {
        const QRect r = pList->visualItemRect(pList->item(i));
        EXPECT_EQ(r.top(), row0.top()) << i;
        EXPECT_TRUE(pList->viewport()->rect().contains(r)) << i;
    }
    EXPECT_FALSE(pList->verticalScrollBar()->isVisible());
    emit pList->itemActivated(pList->item(1));
    EXPECT_EQ(opened, std::vector<std::string>{tmp / "b.IMQ"});
    delete pWindow;
}

TEST(ContactSheetWindow, ClosedWhileThumbnailsAreMade) {
    TempDir tmp;
    for (int i = 0; i < 40; ++i)
        fs::copy_file(kSamples + "F427A03.IMQ", tmp / ("f" + std::to_string(i) + ".IMQ"));
    auto* pWindow = new CContactSheetWindow(tmp.Path(), {}, 64);
    QApplication::processEvents();
    delete pWindow; // stops the workers and drops what they still hand back
    QApplication::processEvents();
}

} // namespace
