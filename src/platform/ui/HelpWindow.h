// The application's own help: its pages (compiled into the program) shown in one help window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

class QTextBrowser;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* pOwner);
    // Shows the page of a topic ("index", "using", "scanpause", ...); the index when there is none.
    // A window not yet shown stands beside its owner (the main window) where the screen has room.
    void PlaceBesideOwner();
    void ShowTopic(const QString& topic);
    QString CurrentTopic() const;
    QTextBrowser* Browser() const { return m_pBrowser; }

    // The resource path of a topic's page, or the index's when the topic has none.
    static QString PageOf(const QString& topic);

private:
    QTextBrowser* m_pBrowser;
};

// The window help windows belong to (the main frame).
void AfxSetHelpOwner(QWidget* pOwner);
// Opens the help window on the topic, making it when there is none yet.
void AfxWinHelp(const std::string& topic);
// F1 in this window (a dialog or tool window) opens the topic's page, as its Help button does.
void AfxSetHelpKey(QWidget* pWindow, const std::string& topic);
// The help window, or none before the first help request.
CHelpWindow* AfxGetHelpWindow();
