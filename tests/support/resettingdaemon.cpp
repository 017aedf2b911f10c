/*
 * Binds a Unix socket at the path the configuration tool reports and serves it from one background
 * thread. Every failure in the constructor returns early with m_listener still -1. The thread
 * starts only once listen() has succeeded, so that one field also tells the destructor whether
 * there is a thread to join.
 */
#include "resettingdaemon.h"

#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

ResettingDaemon::ResettingDaemon(const TestHome &home, const QString &socketName)
{
    QProcess dirs;
    dirs.start(QStringLiteral(VELMORA_TEST_GPGCONF),
               {QStringLiteral("--homedir"), home.homeDir(), QStringLiteral("--list-dirs"), socketName});
    if (!dirs.waitForFinished())
        return;
    const QByteArray path = dirs.readAllStandardOutput().trimmed();
    sockaddr_un address{};
    // A path as long as sun_path is refused too, which leaves room for the NUL that the zeroed
    // struct provides.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return;
    // The folder a daemon makes for its sockets where none has run yet.
    const QString folder = QFileInfo(QFile::decodeName(path)).absolutePath();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
        close(listener);
        return;
    }
    m_listener = listener;
    m_thread = std::thread([listener] {
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0)
                return;
            // The greeting, then the question left unread: closing then resets the connection.
            char byte = 0;
            // MSG_PEEK waits until the question has arrived but leaves it in the buffer.
            if (write(peer, "OK\n", 3) == 3)
                recv(peer, &byte, 1, MSG_PEEK);
            close(peer);
        }
    });
}

ResettingDaemon::~ResettingDaemon()
{
    if (m_listener < 0)
        return;
    // shutdown() makes the blocked accept() fail, which ends the thread's loop; without it join()
    // would wait forever. The descriptor is closed last, so its number cannot be reused while the
    // thread still has it.
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}
