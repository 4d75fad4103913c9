#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

// The help pages live in the ui library's resources; a static library needs them registered by hand.
static void InitHelpResources() {
    Q_INIT_RESOURCE(keldan);
}

namespace {
QPointer<QWidget>& HelpOwner() {
    static QPointer<QWidget> owner;
    return owner;
}
QPointer<CHelpWindow>& HelpWindow() {
    static QPointer<CHelpWindow> window;
    return window;
}
} // namespace

CHelpWindow::CHelpWindow(QWidget* pOwner) : QWidget(pOwner, Qt::Window) {
    InitHelpResources();
    setWindowTitle(QStringLiteral("KELDAN Help"));
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setOpenExternalLinks(false);
    m_pBrowser->setSearchPaths({QStringLiteral(":/help")});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pBrowser);
    resize(560, 480);
}

void CHelpWindow::PlaceBesideOwner() {
    // Beside the main window where the screen has room (right, else left), else over its right part;
    // never left where the window manager would put a new window, at a corner of the screen.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!owner || !screen || !owner->isVisible())
        return;
    const QRect avail = screen->availableGeometry();
    const QRect frame = owner->frameGeometry();
    const QSize size = this->size().boundedTo(avail.size());
    QPoint at;
    if (frame.right() + 1 + size.width() <= avail.right() + 1)
        at = QPoint(frame.right() + 1, frame.top());
    else if (frame.left() - size.width() >= avail.left())
        at = QPoint(frame.left() - size.width(), frame.top());
    else
        at = QPoint(frame.right() + 1 - size.width() - 24, frame.top() + 48);
    at.setX(std::clamp(at.x(), avail.left(), avail.right() + 1 - size.width()));
    at.setY(std::clamp(at.y(), avail.top(), avail.bottom() + 1 - size.height()));
    move(at);
}

QString CHelpWindow::PageOf(const QString& topic) {
    InitHelpResources();
    const QString page = QStringLiteral(":/help/%1.html").arg(topic);
    return QFile::exists(page) ? page : QStringLiteral(":/help/index.html");
}

void CHelpWindow::ShowTopic(const QString& topic) {
    m_pBrowser->setSource(QUrl(QStringLiteral("qrc") + PageOf(topic)));
    if (!isVisible())
        PlaceBesideOwner();
    show();
    raise();
    activateWindow();
}

QString CHelpWindow::CurrentTopic() const {
    const QString path = m_pBrowser->source().path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString name = path.mid(slash + 1);
    name.chop(name.endsWith(QStringLiteral(".html")) ? 5 : 0);
    return name;
}

void AfxSetHelpOwner(QWidget* pOwner) {
    HelpOwner() = pOwner;
}

void AfxWinHelp(const std::string& topic) {
    // A modal dialog's Help belongs to the dialog: any other window would be blocked while it runs.
    QWidget* pOwner = QApplication::activeModalWidget();
    if (!pOwner)
        pOwner = HelpOwner();
    QPointer<CHelpWindow>& window = HelpWindow();
    if (!window || window->parentWidget() != pOwner) {
        delete window.data();
        window = new CHelpWindow(pOwner);
    }
    window->ShowTopic(QString::fromStdString(topic));
}

namespace {

// F1 anywhere in one window. A tool window shares its owner's window shortcuts, so a shortcut of its
// own would make F1 ambiguous there and neither would fire: the key is claimed as a plain key press
// (shortcut override) and answered before the owner's accelerator can see it.
class CHelpKey : public QObject {
public:
    CHelpKey(QWidget* pWindow, std::string topic)
        : QObject(pWindow), m_pWindow(pWindow), m_topic(std::move(topic)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* pObject, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* pKey = static_cast<QKeyEvent*>(e);
        auto* pWidget = qobject_cast<QWidget*>(pObject);
        if (pKey->key() != Qt::Key_F1 || pKey->modifiers() != Qt::NoModifier || !pWidget ||
            pWidget->window() != m_pWindow)
            return false;
        e->accept();
        if (e->type() == QEvent::KeyPress)
            AfxWinHelp(m_topic);
        return true;
    }

private:
    QWidget* m_pWindow;
    std::string m_topic;
};

} // namespace

void AfxSetHelpKey(QWidget* pWindow, const std::string& topic) {
    new CHelpKey(pWindow, topic);
}

CHelpWindow* AfxGetHelpWindow() {
    return HelpWindow();
}
