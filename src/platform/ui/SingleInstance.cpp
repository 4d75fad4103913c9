#include "platform/ui/SingleInstance.h"

#include "platform/Profile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>
#include <unistd.h>

// A request: "open-bytes N\n" and the N bytes of the path as the file system names it (any bytes, a
// line feed too), answered by "ok". The older form, one line "open PATH", is still understood.
namespace {
const QByteArray kOpen = "open ";
const QByteArray kOpenBytes = "open-bytes ";
const QByteArray kAck = "ok\n";
// No path is longer; a request that claims more is dropped unanswered.
constexpr qsizetype kMaxPathBytes = 1 << 16;
} // namespace

CSingleInstance::CSingleInstance(QObject* pParent) : QObject(pParent) {}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::ServerName() {
    const QByteArray profile = QFile::encodeName(QString::fromStdString(AfxGetProfilePath()));
    // The hash keeps the name short and free of path separators whatever the profile path is.
    const QByteArray hash = QCryptographicHash::hash(profile, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("keldan-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool CSingleInstance::SendOpenRequest(const QString& path, int nTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(nTimeoutMs))
        return false;
    const QByteArray bytes = QFile::encodeName(path);
    socket.write(kOpenBytes + QByteArray::number(bytes.size()) + '\n' + bytes);
    if (!socket.waitForBytesWritten(nTimeoutMs))
        return false;
    // The answer says the running instance has the request; without it this instance opens the file.
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(nTimeoutMs))
        answer += socket.readAll();
    return answer == kAck;
}

bool CSingleInstance::Listen() {
    if (IsListening())
        return true;
    {
        // The probe has to come before removeServer, which would otherwise take the name away from
        // a running instance.
        QLocalSocket probe;
        probe.connectToServer(ServerName());
        if (probe.waitForConnected(200))
            return false; // another instance answers
    }
    QLocalServer::removeServer(ServerName()); // what a crashed instance left behind
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(ServerName())) {
        delete m_pServer;
        // Clearing the pointer keeps IsListening false and lets a later Listen try again.
        m_pServer = nullptr;
        return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

bool CSingleInstance::IsListening() const {
    return m_pServer && m_pServer->isListening();
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        // What has come so far; a request may arrive in pieces.
        auto pending = std::make_shared<QByteArray>();
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket, pending] {
            *pending += pSocket->readAll();
            const qsizetype eol = pending->indexOf('\n');
            if (eol < 0) {
                if (pending->size() > kMaxPathBytes + 64)
                    pSocket->abort();
                return;
            }
            const QByteArray head = pending->left(eol);
            QString path;
            if (head.startsWith(kOpenBytes)) {
                bool ok = false;
                const qsizetype n = head.mid(kOpenBytes.size()).toLongLong(&ok);
                if (!ok || n < 0 || n > kMaxPathBytes) {
                    pSocket->abort();
                    return;
                }
                if (pending->size() - eol - 1 < n)
                    return; // the rest of the name is still on its way
                path = QFile::decodeName(pending->mid(eol + 1, n));
            } else if (head.startsWith(kOpen)) {
                path = QString::fromUtf8(head.mid(kOpen.size()));
            }
            pending->clear();
            pSocket->write(kAck);
            pSocket->flush();
            if (!path.isEmpty())
                emit openRequested(path);
        });
    }
}
