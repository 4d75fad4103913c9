/*
 * Passes the path of a file to open from one process to another over a local socket named after
 * the user id and the profile path. The sender connects, writes one line and waits for the
 * acknowledgement. The listener probes for a running instance, claims the name, and turns each
 * complete request line into the openRequested signal.
 */
#include "platform/ui/SingleInstance.h"

#include "platform/Profile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

// One line: "open " and the path (UTF-8), answered by "ok".
namespace {
const QByteArray kOpen = "open ";
const QByteArray kAck = "ok\n";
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
    socket.write(kOpen + path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(nTimeoutMs))
        return false;
    // The answer says the running instance has the request; without it this instance opens the file.
    QByteArray answer;
    // The timeout holds for each wait, not for the whole exchange, and a closed connection ends
    // the loop as well.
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
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] {
            // A request may arrive in pieces; an incomplete line stays in the socket's buffer
            // until a later readyRead completes it.
            if (!pSocket->canReadLine())
                return;
            QByteArray line = pSocket->readLine();
            line.chop(line.endsWith('\n') ? 1 : 0);
            // The acknowledgement is sent before the signal, so the sender does not wait while a
            // slot opens the file.
            pSocket->write(kAck);
            pSocket->flush();
            if (line.startsWith(kOpen))
                emit openRequested(QString::fromUtf8(line.mid(kOpen.size())));
        });
    }
}
