// "keldan --grab OUT.png [FILE...]": the viewer starts as usual with the profile in force, opens each
// file in its own window, waits until every document window has finished its first drawing, writes a
// PNG of the main window with its shown tool windows at their places, and ends. Nothing waits for a
// user: messages go to standard error. For screenshots and tests, also on the offscreen platform.
#pragma once

#include "display/Zoom.h"
#include "platform/SilentUserInterface.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class CKeldanApp;
class CMainFrame;

struct CGrabRequest {
    QString outPath; // empty: OUT was not given
    QStringList files;
    CViewPlacement placement; // --zoom, --at: where each window opens
    QString badOption;        // a --zoom or --at that cannot be used
};

// args: the arguments after the program name. None unless the first is "--grab".
std::optional<CGrabRequest> ParseGrabRequest(const QStringList& args);

// The main window's client area with every shown tool window painted over it at its place.
QImage ComposeMainWindow(CMainFrame& frame);

// The whole run inside the running QApplication. Answers the exit code: 0 when OUT was written; 1 when
// OUT is missing, a file did not open, the windows did not finish drawing, or OUT could not be written.
// The run takes no open requests from the shell and writes no settings when it ends: the frame's
// placement and switches as a grab run leaves them (offscreen, at the platform's screen size) are not
// the user's. Opening a file puts it on the recent-file list, as the command line's open does.
// ui is the silent user interface, named "keldan": each message one line on standard error, questions
// answered "no", file dialogs "cancel"; the run's own failures are reported through it too.
int RunGrab(const CGrabRequest& request, CSilentUserInterface& ui);

// The part of the run after start-up: app has started with ui as its user interface. Opens the files,
// waits for their first drawing and writes OUT; answers the exit code as RunGrab does.
int GrabWindows(CKeldanApp& app, const CGrabRequest& request, CSilentUserInterface& ui);
