// The shell's open requests: "keldan -e FILE" hands FILE to the user's running instance over a local
// socket, and the running instance opens it. Instances that share a KELDAN.INI share the channel.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(QObject* pParent = nullptr);
    ~CSingleInstance() override;

    // The channel's name for this user and profile file.
    static QString ServerName();
    // Hands the path to a running instance; TRUE when one took it.
    static bool SendOpenRequest(const QString& path, int nTimeoutMs = 2000);

    // Starts answering open requests; FALSE when another instance answers them already.
    bool Listen();
    bool IsListening() const;

signals:
    void openRequested(const QString& path);

private:
    void OnNewConnection();

    QLocalServer* m_pServer = nullptr;
};
