// The frame's tools follow a document by its content serials, never by the address of its label store:
// a document that reads another image into the very storage of the old label store (as the allocator
// may well hand it out again) still has the new label shown.
#include "document/KeldanDoc.h"
#include "info/ui/LabelWindow.h"
#include "resources/CommandIds.h"
#include "shell/ui/FrameTools.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

class CInPlaceDoc : public CKeldanDoc {
public:
    // "Another image": the contents freed as every read frees them, then the label store made again, from
    // these lines, in the storage of the one before.
    void ReadInPlace(const std::vector<std::string>& lines, const std::string& path) {
        CPDSLabel* at = m_pLabel.release();
        FreeContents();
        if (at) {
            at->~CPDSLabel();
            new (at) CPDSLabel();
        } else {
            at = new CPDSLabel();
        }
        for (const std::string& line : lines)
            at->AddLine(line.c_str());
        m_pLabel.reset(at);
        m_strPathName = path;
    }
};

QString Shown(CLabelWindow* window) {
    QStringList rows;
    QTreeWidget* tree = window->GetTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i)->text(0) + " = " + tree->topLevelItem(i)->text(1);
    return rows.join('\n');
}

} // namespace

TEST(FrameTools, TheLabelWindowShowsTheNewLabelStoredWhereTheOldOneWas) {
    QMainWindow frame;
    CInPlaceDoc doc;
    CFrameTools tools(&frame, frame.statusBar(), nullptr, [&doc] { return &doc; });
    doc.ReadInPlace({"TARGET_NAME = VENUS", "LINES = 1"}, "/data/FIRST.IMG");
    const CPDSLabel* first = doc.GetLabel();
    const uint64_t image = doc.GetImageSerial();
    ASSERT_TRUE(tools.OnCmdMsg(ID_VIEW_LABEL, nullptr));
    CLabelWindow* window = tools.GetLabelWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(Shown(window).contains("VENUS")) << Shown(window).toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith("FIRST.IMG"));

    doc.ReadInPlace({"TARGET_NAME = MARS", "LINES = 2"}, "/data/SECOND.IMG");
    ASSERT_EQ(doc.GetLabel(), first) << "the new label store stands where the old one stood";
    EXPECT_NE(doc.GetImageSerial(), image);
    tools.OnIdleUpdate();
    EXPECT_TRUE(Shown(window).contains("MARS")) << Shown(window).toStdString();
    EXPECT_FALSE(Shown(window).contains("VENUS"));
    EXPECT_TRUE(window->windowTitle().endsWith("SECOND.IMG")) << window->windowTitle().toStdString();
}
