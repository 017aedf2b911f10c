#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;
class ZidIva;

// One window per keyring: a second start on the same keyring folder hands its file to the
// window already open there, which opens it and comes to the front, and then ends. Two windows
// on one keyring would each write the settings and the keyring behind the other's back.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &keyringDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Where the window of keyringDir listens: a socket in the user's runtime folder (owner only),
    // named by a hash of the folder's canonical path; inside the keyring folder when there is no
    // runtime folder.
    static QString serverName(const QString &keyringDir);

    // Asks the window already open on this keyring to open fileName (an absolute path, or empty
    // to come to the front only). True when it took the request: this start is to end. Otherwise
    // this start becomes the one that listens, if it can.
    [[nodiscard]] bool handOver(const QString &fileName);
    bool isListening() const;

    // The window that takes the requests of later starts.
    void serve(ZidIva *window);

signals:
    // A later start asked for fileName (empty: only to come to the front).
    void requested(const QString &fileName);

private:
    void readRequest(QLocalSocket *socket);
    void openPending();

    QString m_name;
    QLocalServer *m_server = nullptr;
    QPointer<ZidIva> m_window;
    QStringList m_pending;
    QTimer *m_retry = nullptr;
};
