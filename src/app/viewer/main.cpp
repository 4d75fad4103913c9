// KELDAN, the PDS image viewer.
#include "shell/CommandLine.h"
#include "shell/ui/Grab.h"
#include "shell/ui/KeldanApp.h"
#include "shell/ui/MainFrame.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kNoDisplayHelp =
    "  Without a window:         keldan-cli info FILE   (see keldan-cli --help)\n"
    "  A picture of the viewer:  QT_QPA_PLATFORM=offscreen keldan --grab OUT.png FILE\n"
    "  On a virtual display:     xvfb-run keldan FILE\n";

bool HasEnv(const char* name) {
    const char* p = std::getenv(name);
    return p && *p;
}

// Whether Qt's platform can open windows here: the desktop platforms need their display; any other
// platform (offscreen, vnc, eglfs, ...) or a "-platform" argument is taken at its word.
bool DisplayUsable(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "-platform"))
            return true;
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY");
    for (const QByteArray& entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').front().trimmed();
        if (name == "xcb" ? HasEnv("DISPLAY") : name.startsWith("wayland") ? HasEnv("WAYLAND_DISPLAY") : true)
            return true;
    }
    return false;
}

QtMessageHandler g_previousHandler = nullptr;

// Qt ends the run when no platform plugin starts (a display that is set but does not answer): the
// hint follows its own message, and the run ends with status 1 rather than an abort.
void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "keldan: No display could be opened.\n%s", kNoDisplayHelp);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a save fails like one on a full disk instead of killing the viewer.
    std::signal(SIGXFSZ, SIG_IGN);
    // The usage, the version and a mistaken option need no display.
    if (argc < 2 || std::strcmp(argv[1], "--grab") != 0) {
        const CCommandLineRequest request = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        switch (request.nKind) {
        case CCommandLineRequest::Help:
            std::fputs(CommandLineUsage().c_str(), stdout);
            return 0;
        case CCommandLineRequest::Version:
            std::printf("KELDAN %s\n", kKeldanVersion);
            return 0;
        case CCommandLineRequest::BadOption:
            std::fprintf(stderr, "keldan: unknown option %s\n%s", request.strOption.c_str(),
                         CommandLineUsage().c_str());
            return 2;
        default:
            break;
        }
    }
    if (!DisplayUsable(argc, argv)) {
        std::fprintf(stderr,
                     "keldan: No display found: DISPLAY and WAYLAND_DISPLAY are not set, so no window can "
                     "open.\n%s",
                     kNoDisplayHelp);
        return 1;
    }
    g_previousHandler = qInstallMessageHandler(MessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    QApplication::setApplicationName(QStringLiteral("KELDAN"));
    // No display name: Qt would add it to every window's title. The main frame's title names the
    // application itself; the tool windows and dialogs carry their own names only.
    QApplication::setDesktopFileName(QStringLiteral("keldan"));
    // The run ends when the main frame closes, not when its last window does.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList args = app.arguments().mid(1);
    if (const std::optional<CGrabRequest> grab = ParseGrabRequest(args)) {
        CSilentUserInterface ui("keldan");
        return RunGrab(*grab, ui);
    }

    CKeldanApp theApp;
    if (!theApp.InitInstance(args))
        return theApp.ExitInstance(0);
    QObject::connect(theApp.GetMainFrame(), &CMainFrame::closed, &app, &QApplication::quit);
    const int nExitCode = app.exec();
    return theApp.ExitInstance(nExitCode);
}
