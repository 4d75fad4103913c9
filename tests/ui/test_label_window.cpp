// The Label window as a user meets it: the rows of a label, typing a filter, copying rows.
#include "info/ui/LabelWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// Sends a key press for each character straight to the widget, so the window needs neither focus
// nor to be shown. The key code comes from the upper-case letter, as Qt's letter keys do, while
// the event's text keeps the case typed.
void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// OBJECT and END_OBJECT enclose LINES and LINE_SAMPLES, so the six entries make three top-level
// rows: PDS_VERSION_ID, the IMAGE branch and TARGET_NAME.
const std::vector<CLabelEntry> kLabel = {{"PDS_VERSION_ID", "PDS3", ""}, {"OBJECT", "IMAGE", ""},
                                         {"LINES", "10", "rows"},        {"LINE_SAMPLES", "12", ""},
                                         {"END_OBJECT", "IMAGE", ""},    {"TARGET_NAME", "MARS", ""}};
} // namespace

TEST(LabelWindow, ShowsTheLabelAsATreeAndFiltersAsTheUserTypes) {
    CLabelWindow window(nullptr);
    window.SetEntries(kLabel);
    QTreeWidget* tree = window.GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* image = tree->topLevelItem(1);
    EXPECT_EQ(image->text(0), "IMAGE");
    ASSERT_EQ(image->childCount(), 2);
    EXPECT_EQ(image->child(0)->text(1), "10");
    EXPECT_EQ(image->child(0)->text(2), "rows");

    // Matches inside LINE_SAMPLES whatever the case. The row's branch stays as its parent, but
    // LINES and the other top-level rows leave the tree.
    Type(window.GetFilterField(), "samp");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "IMAGE");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "LINE_SAMPLES");
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // A new label keeps the filter.
    window.SetEntries({{"TARGET_NAME", "IO", ""}, {"LINE_SAMPLES", "5", ""}});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "5");
}

TEST(LabelWindow, CopiesTheSelectedRowsOrAll) {
    CLabelWindow window(nullptr);
    window.SetEntries(kLabel);
    // With nothing selected the whole label is copied, with the object's rows indented by two
    // spaces and a unit written as a comment.
    EXPECT_EQ(window.CopyText().toStdString(),
              "PDS_VERSION_ID = PDS3\nOBJECT = IMAGE\n  LINES = 10 /* rows */\n"
              "  LINE_SAMPLES = 12\nEND_OBJECT = IMAGE\nTARGET_NAME = MARS\n");
    QTreeWidget* tree = window.GetTree();
    tree->topLevelItem(2)->setSelected(true);
    tree->topLevelItem(1)->child(1)->setSelected(true);
    // The rows come in label order although TARGET_NAME was selected first, and a row copied
    // without its branch keeps its indent.
    EXPECT_EQ(window.CopyText().toStdString(), "  LINE_SAMPLES = 12\nTARGET_NAME = MARS\n");
    // A selected branch brings what it holds, once.
    tree->clearSelection();
    // LINES is now selected both by itself and through its branch.
    tree->topLevelItem(1)->setSelected(true);
    tree->topLevelItem(1)->child(0)->setSelected(true);
    EXPECT_EQ(window.CopyText().toStdString(),
              "OBJECT = IMAGE\n  LINES = 10 /* rows */\n  LINE_SAMPLES = 12\nEND_OBJECT = IMAGE\n");
}
