// A whole application started on a temporary KELDAN.INI, with recording fakes for message boxes and
// dialogs, and helpers that run the event loop and idle processing by hand.
#pragma once

#include "support/FakeServices.h"

#include "document/KeldanDoc.h"
#include "platform/Profile.h"
#include "platform/ui/CommandRegistry.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/IdleProcessor.h"
#include "resources/CommandIds.h"
#include "shell/ui/FrameNavigation.h"
#include "shell/ui/KeldanApp.h"
#include "shell/ui/KeldanDocClass.h"
#include "shell/ui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

inline std::string SamplePath(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/" + name;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    void TearDown() override {
        app.reset();
        QCoreApplication::processEvents();
    }

    void Profile(const char* section, const char* key, const char* value) {
        AfxWriteProfileString(section, key, value);
    }
    std::string ProfileValue(const char* section, const char* key) {
        return AfxGetProfileString(section, key, "<missing>", 300);
    }

    bool Start(const QStringList& args = {}) {
        app = std::make_unique<CKeldanApp>();
        app->SetUserInterface(&ui);
        const bool bOk = app->InitInstance(args);
        Pump();
        return bOk;
    }

    CMainFrame& Frame() { return *app->GetMainFrame(); }
    CDocManager& Docs() { return *app->GetDocManager(); }
    CKeldanDoc* ActiveDoc() { return AsKeldanDoc(Docs().GetActiveDocument()); }

    // The event loop and idle processing, as the running application would give them.
    void Pump(int nRounds = 10) {
        for (int i = 0; i < nRounds; ++i) {
            QCoreApplication::processEvents();
            if (app && app->GetIdleProcessor().IsPending())
                app->GetIdleProcessor().RunUntilDone();
        }
    }
    // Runs until the condition holds or the rounds run out; answers the condition.
    bool PumpUntil(const std::function<bool()>& done, int nRounds = 2000) {
        for (int i = 0; i < nRounds && !done(); ++i)
            Pump(1);
        return done();
    }

    bool Execute(unsigned nID) {
        const bool bHandled = app->GetRouter().Execute(nID);
        Pump();
        return bHandled;
    }
    // The command's update handler as its menu item shows it: (enabled, checked).
    std::pair<bool, int> State(unsigned nID) {
        CCmdUI cmdUI(nID);
        const bool bHandled = app->GetRouter().Update(cmdUI);
        return {bHandled && cmdUI.m_bEnabled, cmdUI.m_nCheck.value_or(-1)};
    }
    QAction* ActionOf(unsigned nID) { return Frame().GetRegistry().Find(nID); }

    // Runs a command that opens a modal dialog; onDialog gets the dialog once it runs and must end it.
    void ExecuteWithDialog(unsigned nID, const std::function<void(QDialog*)>& onDialog) {
        auto seen = std::make_shared<bool>(false);
        auto running = std::make_shared<bool>(true);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [seen, running, poll, onDialog] {
            if (!*running)
                return;
            if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                *seen = true;
                onDialog(pDialog);
                return;
            }
            QTimer::singleShot(0, *poll);
        };
        QTimer::singleShot(0, *poll);
        app->GetRouter().Execute(nID);
        *running = false;
        *poll = nullptr; // breaks the cycle
        EXPECT_TRUE(*seen);
        Pump();
    }

    ScopedProfile profile;
    FakeUI ui;
    std::unique_ptr<CKeldanApp> app;
};

// A directory of copies of a sample under new names.
inline void CopySample(const std::string& sample, const std::string& target) {
    std::filesystem::copy_file(SamplePath(sample), target, std::filesystem::copy_options::overwrite_existing);
}
