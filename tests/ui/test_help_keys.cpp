// F1 opens the help page of the window the user is in: the tool windows and the dialogs each have
// theirs, the main window its index.
#include "brightness/ui/BCDialog.h"
#include "brightness/ui/OptionsDlg.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/Profile.h"
#include "platform/ui/FrameworkDialogs.h"
#include "platform/ui/HelpWindow.h"
#include "shell/ui/ShellDialogs.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void Activate(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The topic the help window shows after F1 in this window; empty when none opened.
QString TopicAfterF1(QWidget* w) {
    if (CHelpWindow* help = AfxGetHelpWindow())
        delete help;
    Activate(w);
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, Qt::Key_F1);
    CHelpWindow* help = AfxGetHelpWindow();
    return help && help->isVisible() ? help->CurrentTopic() : QString();
}

class HelpKeys : public ::testing::Test {
protected:
    HelpKeys() : services(&ui, &frame) {
        // The main window's F1, as the frame's accelerator table gives it.
        auto* index = new QAction(&main);
        index->setShortcut(Qt::Key_F1);
        index->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(index, &QAction::triggered, [] { AfxWinHelp("index"); });
        main.addAction(index);
        main.resize(400, 300);
        AfxSetHelpOwner(&main);
    }
    ~HelpKeys() override {
        delete AfxGetHelpWindow();
        AfxSetHelpOwner(nullptr);
    }

    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services;
    QMainWindow main;
};

} // namespace

TEST_F(HelpKeys, ToolWindowsOpenTheirOwnPage) {
    EXPECT_EQ(TopicAfterF1(&main), "index");

    CBCDialog bright(&main);
    EXPECT_EQ(TopicAfterF1(&bright), "brightness");
    bright.findChild<QLineEdit*>()->setFocus(); // from a field as well
    EXPECT_EQ(TopicAfterF1(&bright), "brightness");
    // Also as a tool window of the main window, which keeps the main window's keys alive.
    bright.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EXPECT_EQ(TopicAfterF1(&bright), "brightness");
    bright.hide();

    CImageInfoDlg info(&main);
    EXPECT_EQ(TopicAfterF1(&info), "info");
    info.hide();
    EXPECT_EQ(TopicAfterF1(&main), "index");
}

TEST_F(HelpKeys, ModalDialogsOpenTheirOwnPage) {
    struct Case {
        const char* topic;
        std::function<QDialog*()> make;
    } cases[] = {
        {"scanpause", [this] { return new CScanPauseDlg(&main); }},
        {"nextfile", [this] { return new CNextFileDlg(&main); }},
        {"brightness", [this] { return new COptionsDlg(&main); }}, // the graph's Options
    };
    for (const auto& c : cases) {
        std::unique_ptr<QDialog> dlg(c.make());
        QString topic;
        QTimer::singleShot(0, [&] {
            topic = TopicAfterF1(dlg.get());
            dlg->reject();
        });
        dlg->exec();
        EXPECT_EQ(topic, c.topic);
    }
}
