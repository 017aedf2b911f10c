#include "singleinstance.h"

#include "zidiva.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QByteArray greeting = "velmora-open\n";
const QByteArray answer = "ok\n";
// A path is at most a few KiB; anything longer is not a request of ours.
constexpr qint64 maxRequest = 64 * 1024;
constexpr int connectMs = 1000;
constexpr int answerMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString &keyringDir, QObject *parent)
    : QObject(parent), m_name(serverName(keyringDir))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &keyringDir)
{
    const QFileInfo info(keyringDir);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_WIN
    // A pipe name; the pipe is the user's own (UserAccessOption).
    return QStringLiteral("velmora-") + hash;
#else
    // Qt makes sure the runtime folder is the user's alone (mode 0700) or gives none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/velmora-") + hash;
    return canonical + QStringLiteral("/S.velmora");
#endif
}

bool SingleInstance::handOver(const QString &fileName)
{
    // Two starts at once: the second waits until the first listens, then hands over.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(3000);

    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(connectMs)) {
        socket.write(greeting + fileName.toUtf8() + '\n');
        socket.flush();
        QByteArray reply;
        while (reply.size() < answer.size() && socket.waitForReadyRead(answerMs))
            reply += socket.readAll();
        if (reply.startsWith(answer))
            return true;
        // A window that does not answer: this start runs on its own, as it would have anyway.
        return false;
    }
    if (!locked)
        return false;
    // Nobody listens: what is there was left by a window that did not end cleanly.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
            readRequest(client);
        }
    });
    return false;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (socket->property("velmoraDone").toBool())
        return;
    QByteArray request = socket->property("velmoraRequest").toByteArray() + socket->readAll();
    if (request.size() > maxRequest || (request.size() >= greeting.size() && !request.startsWith(greeting)) ||
        (request.size() < greeting.size() && !greeting.startsWith(request))) {
        socket->setProperty("velmoraDone", true);
        socket->abort();
        return;
    }
    const qsizetype end = request.indexOf('\n', greeting.size());
    if (end < 0) {
        socket->setProperty("velmoraRequest", request);
        return;
    }
    socket->setProperty("velmoraDone", true);
    const QString fileName = QString::fromUtf8(request.mid(greeting.size(), end - greeting.size()));
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
    emit requested(fileName);
    if (!m_window)
        return;
    // The request is taken at once; the window opens the file once it is free to.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (!fileName.isEmpty()) {
        m_pending.append(fileName);
        openPending();
    }
}

void SingleInstance::serve(ZidIva *window)
{
    m_window = window;
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setInterval(250);
        connect(m_retry, &QTimer::timeout, this, &SingleInstance::openPending);
    }
}

void SingleInstance::openPending()
{
    while (m_window && !m_pending.isEmpty()) {
        // Not over a dialog or a running operation: the request waits for them.
        if (QApplication::activeModalWidget() || !m_window->openRequested(m_pending.constFirst())) {
            m_retry->start();
            return;
        }
        m_pending.removeFirst();
    }
    m_retry->stop();
}
