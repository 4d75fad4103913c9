#include "shell/ui/Grab.h"

#include "brightness/ui/BCDialog.h"
#include "display/ui/KeldanView.h"
#include "document/KeldanDoc.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/IdleProcessor.h"
#include "shell/CommandLine.h"
#include "shell/ui/KeldanApp.h"
#include "shell/ui/MainFrame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <set>

namespace {

// Generous: a large image on a slow machine still draws in far less.
constexpr int kDrawingTimeoutMs = 60000;

std::string ToLocal(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Every document window has finished a drawing pass; one whose document has no picture has nothing
// to draw and counts as done.
bool AllDrawn(QMdiArea* pArea, const std::set<QWidget*>& drawn) {
    for (QMdiSubWindow* pWindow : pArea->subWindowList()) {
        auto* pFrame = qobject_cast<CChildFrame*>(pWindow);
        auto* pView = pFrame ? qobject_cast<CKeldanView*>(pFrame->GetView()) : nullptr;
        if (pView && (!pView->GetDocument() || !pView->GetDocument()->GetDIB()))
            continue;
        if (!drawn.count(pWindow))
            return false;
    }
    return true;
}

} // namespace

std::optional<CGrabRequest> ParseGrabRequest(const QStringList& args) {
    if (args.isEmpty() || args.front() != QLatin1String("--grab"))
        return std::nullopt;
    CGrabRequest request;
    if (args.size() > 1)
        request.outPath = args[1];
    std::vector<std::string> rest;
    for (const QString& a : args.mid(2))
        rest.push_back(a.toStdString());
    for (size_t i = 0; i < rest.size(); ++i) {
        const size_t at = i;
        if (const int taken = ParseViewPlacement(rest, i, request.placement)) {
            if (taken < 0 && request.badOption.isEmpty())
                request.badOption = args[int(at) + 2];
            continue;
        }
        request.files.push_back(args[int(i) + 2]);
    }
    return request;
}

QImage ComposeMainWindow(CMainFrame& frame) {
    QImage image = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    const QPoint origin = frame.mapToGlobal(QPoint(0, 0));
    // In the order they were made, so the later one lies on top where they overlap.
    const QList<QWidget*> tools = {frame.GetInfoDialog(), frame.GetBrightnessDialog()};
    for (QWidget* pTool : tools)
        if (pTool && pTool->isVisible())
            painter.drawPixmap(pTool->mapToGlobal(QPoint(0, 0)) - origin, pTool->grab());
    painter.end();
    return image;
}

int RunGrab(const CGrabRequest& request, CSilentUserInterface& ui) {
    if (request.outPath.isEmpty()) {
        ui.Report("--grab needs the PNG to write: keldan --grab OUT.png [FILE...]");
        return 1;
    }
    if (!request.badOption.isEmpty()) {
        ui.Report(
            request.badOption.toStdString() +
            ": --zoom takes a factor above 0 and at most 64 or \"fit\", --at a LINE and a SAMPLE from 1");
        return 2;
    }
    CKeldanApp app;
    app.SetUserInterface(&ui);
    app.SetListenForShell(false);
    if (!app.InitInstance({}))
        return 1;
    // No ExitInstance: it would write the recent-file list and the preview page count back.
    return GrabWindows(app, request, ui);
}

int GrabWindows(CKeldanApp& app, const CGrabRequest& request, CSilentUserInterface& ui) {
    CMainFrame& frame = *app.GetMainFrame();

    // Connected before anything opens: every pass a view finishes reaches the frame afterwards.
    std::set<QWidget*> drawn;
    QEventLoop loop;
    QObject::connect(&frame, &CMainFrame::viewDrawn, &loop, [&](QWidget* pChildFrame) {
        drawn.insert(pChildFrame);
        if (AllDrawn(frame.GetMdiArea(), drawn))
            loop.quit();
    });

    bool bFailed = false;
    for (const QString& file : request.files) {
        const size_t nMessages = ui.m_messages.size();
        if (!app.GetDocManager()->OpenDocumentFile(ToLocal(file))) {
            if (ui.m_messages.size() == nMessages)
                ui.Report(ToLocal(file) + ": the file did not open.");
            bFailed = true;
            continue;
        }
        frame.ApplyPlacementToActiveView(request.placement);
    }
    if (bFailed)
        return 1;

    bool bTimedOut = false;
    if (!AllDrawn(frame.GetMdiArea(), drawn)) {
        QTimer::singleShot(kDrawingTimeoutMs, &loop, [&] {
            bTimedOut = true;
            loop.quit();
        });
        loop.exec();
    }
    if (bTimedOut) {
        ui.Report("the document windows did not finish drawing.");
        return 1;
    }
    // What the running viewer shows once it is idle: command states, status panes, tool windows.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        app.GetIdleProcessor().RunUntilDone();
    }

    const QImage image = ComposeMainWindow(frame);
    if (image.isNull() || !image.save(request.outPath, "PNG")) {
        ui.Report("cannot write " + ToLocal(request.outPath) + ".");
        return 1;
    }
    return 0;
}
