/*
 * Feeds labels of several missions to the Image Info dialog and checks that its text is the
 * label's summary and its height follows the text. Each test gets a new, hidden dialog on its own
 * main window and drives it through UpdateInfo, then reads back the field. The height rule has two
 * parts: the field is as high as its lines need, and the dialog adds a constant remainder measured
 * before the first update. One test bounds its own running time with a second thread.
 */
#include "info/LabelSummary.h"
#include "info/SampleLabels.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/ui/DialogUnits.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace sample_labels;

namespace {

struct InfoCase {
    const char* name;
    std::unique_ptr<CPDSLabel> (*make)();
};

// The last entry makes a null label. The hidden test skips it, while the shown test passes it on
// to UpdateInfo.
const InfoCase kCases[] = {
    {"voyager", [] { return TextLabel("C2064910.IMG"); }},
    {"viking", [] { return RecordLabel("F427A03.IMQ"); }},
    {"galileo",
     [] {
         return LabelOf({"DATA_SET_ID = GO-V/E-SSI-2-REDR-V1.0", "SPACECRAFT_NAME = GALILEO_ORBITER",
                         "TARGET_NAME = VENUS", "FILTER_NAME = VIOLET", "IMAGE_TIME = 1990-02-10T05:58:16Z",
                         "TIME_FROM_CLOSEST_APPROACH = 0T17:59:00Z", "LINES = 800", "LINE_SAMPLES = 800",
                         "SAMPLE_BITS = 8"});
     }},
    {"magellan", [] { return TextLabel("FF17.LBL"); }},
    {"no label", [] { return std::unique_ptr<CPDSLabel>(); }},
};

class ImageInfoDlgTest : public ::testing::Test {
protected:
    // The order of these members matters: dlg is built with the frame and rest is measured from
    // dlg before any update. Destruction runs in reverse, so the dialog goes before the frame it
    // was given.
    QMainWindow frame;
    std::unique_ptr<CImageInfoDlg> dlg = std::make_unique<CImageInfoDlg>(&frame);
    // Height the dialog keeps besides its field: 100 - 99 dialog units.
    int rest = dlg->height() - dlg->GetInfoField()->height();
};

TEST_F(ImageInfoDlgTest, CreatedHiddenAtDialogSize) {
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Image Info");
    EXPECT_TRUE(dlg->testAttribute(Qt::WA_ShowWithoutActivating));
    QFontMetrics fm(dlg->font());
    EXPECT_EQ(dlg->size(), CDialogUnits(dlg->font()).Size(171, 100));
    // A vertical dialog unit is an eighth of the font height, and the + 4 rounds to the nearest
    // pixel: with a height of 15, (99 * 15 + 4) / 8 = 186.
    EXPECT_EQ(dlg->GetInfoField()->geometry(), QRect(0, 0, dlg->width(), (99 * fm.height() + 4) / 8));
    EXPECT_TRUE(dlg->GetInfoField()->isReadOnly());
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dlg->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(ImageInfoDlgTest, TextAndHeightFitTheSummary) {
    QPlainTextEdit* field = dlg->GetInfoField();
    const int width = dlg->width();
    // What the field needs besides its lines: the frame around contentsRect and the document
    // margin above and below the text.
    const int frameAndMargins = field->height() - field->contentsRect().height() +
                                static_cast<int>(std::ceil(2 * field->document()->documentMargin()));
    const qreal lineHeight = QFontMetricsF(field->font()).lineSpacing();
    dlg->move(40, 30);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto label = c.make();
        if (!label)
            continue; // no image: the next case
        dlg->UpdateInfo(label.get());

        // The summary ends its lines with \r\n, but toPlainText gives \n alone.
        QString expected = QString::fromStdString(BuildLabelSummary(label.get())).replace("\r\n", "\n");
        EXPECT_EQ(field->toPlainText(), expected);
        int lines = dlg->GetFieldLineCount();
        // At least as many, since a summary line too long for the field wraps into several.
        EXPECT_GE(lines, SummaryLineCount(BuildLabelSummary(label.get())));
        // The total is rounded up once, not line by line: 7 lines of 14.5 pixels take 102, not
        // 105.
        EXPECT_EQ(field->height(), frameAndMargins + static_cast<int>(std::ceil(lines * lineHeight)));
        EXPECT_EQ(dlg->height(), rest + field->height());
        EXPECT_EQ(dlg->width(), width);
        EXPECT_EQ(field->width(), width);
        EXPECT_EQ(dlg->pos(), QPoint(40, 30));
        EXPECT_FALSE(dlg->isVisible()); // rebuilt while hidden, never shown by the update
    }
}

// A value of 3 MB (an unterminated quote that swallowed the rest of a label) is shown cut with an
// ellipsis, a few lines high: wrapping and measuring the whole froze the open for minutes.
TEST_F(ImageInfoDlgTest, ALongValueIsShownCut) {
    auto label = LabelOf({"TARGET_NAME = \"" + std::string(3 << 20, 'x'), "LINES = 8", "LINE_SAMPLES = 8"});
    // Bounded here: a freeze fails the test after a minute instead of holding the suite.
    std::atomic<bool> bDone{false};
    // Polls 600 times at 100 ms, so it gives up after a minute but ends soon after bDone is set.
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !bDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!bDone) {
            std::fputs("Image Info froze on a long value\n", stderr);
            // The test's thread would still be inside the dialog's code and could not return, so
            // the whole process ends here, without destructors.
            std::_Exit(1);
        }
    });
    dlg->show();
    dlg->UpdateInfo(label.get());
    QCoreApplication::processEvents();
    // Must come before join, or the watchdog would run out its minute and end the process.
    bDone = true;
    watchdog.join();
    const QString text = dlg->GetInfoField()->toPlainText();
    EXPECT_LT(text.size(), 2000);
    EXPECT_TRUE(text.contains(QString::fromUtf8("x\xE2\x80\xA6"))) << text.left(300).toStdString();
    EXPECT_LE(dlg->GetFieldLineCount(), 20);
}

TEST_F(ImageInfoDlgTest, NoLabelLeavesTheFieldEmptyAndDisabledAndTheWindowAtItsSize) {
    auto label = TextLabel("C2064910.IMG");
    dlg->UpdateInfo(label.get());
    // The size fitted to this label, which the null label must leave as it is.
    const QSize full = dlg->size();
    dlg->UpdateInfo(nullptr);
    EXPECT_EQ(dlg->GetInfoField()->toPlainText(), "");
    EXPECT_FALSE(dlg->GetInfoField()->isEnabled());
    EXPECT_EQ(dlg->size(), full);
    // The next image enables it again.
    dlg->UpdateInfo(label.get());
    EXPECT_TRUE(dlg->GetInfoField()->isEnabled());
    EXPECT_NE(dlg->GetInfoField()->toPlainText(), "");
}

// Shown, the field lays out its own text: every line it holds must be inside it, as counted.
TEST_F(ImageInfoDlgTest, ShownFieldShowsEveryLine) {
    QPlainTextEdit* field = dlg->GetInfoField();
    dlg->show();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto label = c.make();
        dlg->UpdateInfo(label.get());
        // Lets the pending paint and layout events run before the lines are counted.
        QCoreApplication::processEvents();

        int laidOut = 0;
        // A block is one paragraph, so its layout's lines are summed: a paragraph wrapped over
        // three rows counts as 3.
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next())
            laidOut += block.layout()->lineCount();
        EXPECT_EQ(laidOut, dlg->GetFieldLineCount());
        QTextCursor cursor(field->document());
        // A new cursor stands at the start of the text, and cursorRect is in viewport coordinates:
        // a negative top would mean the first line is scrolled out.
        EXPECT_GE(field->cursorRect(cursor).top(), 0);
        cursor.movePosition(QTextCursor::End);
        EXPECT_LE(field->cursorRect(cursor).bottom(), field->viewport()->height());

        // Saves a picture of each case only when the variable is set; the space in "no label"
        // becomes a hyphen in the file name.
        if (const char* dir = std::getenv("KELDAN_GRAB_DIR"))
            dlg->grab().save(QString("%1/imageinfo-%2.png").arg(dir, c.name).replace(' ', '-'));
    }
}

} // namespace
