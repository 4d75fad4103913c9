// KELDAN, the PDS image viewer.
#include "shell/ui/KeldanApp.h"
#include "shell/ui/MainFrame.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KELDAN"));
    QApplication::setApplicationDisplayName(QStringLiteral("KELDAN"));
    QApplication::setDesktopFileName(QStringLiteral("keldan"));
    // The run ends when the main frame closes, not when its last window does.
    QApplication::setQuitOnLastWindowClosed(false);

    CKeldanApp theApp;
    if (!theApp.InitInstance(app.arguments().mid(1)))
        return theApp.ExitInstance(0);
    QObject::connect(theApp.GetMainFrame(), &CMainFrame::closed, &app, &QApplication::quit);
    const int nExitCode = app.exec();
    return theApp.ExitInstance(nExitCode);
}
