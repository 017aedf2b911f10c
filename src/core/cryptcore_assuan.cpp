#include "cryptcore_p.h"

#include <QScopeGuard>

#include <assuan.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace velmora {

namespace {

// Ends the connection's reads and writes at once: a read that waits for the daemon returns.
void endConnection(assuan_fd_t fd)
{
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(fd), SD_BOTH);
#else
    ::shutdown(fd, SHUT_RDWR);
#endif
}

} // namespace

gpgme_error_t askAssuan(const QByteArray &socket, const char *command, AssuanData data, AssuanStatus status, void *hook,
                        const Cancellation *cancel)
{
    static const gpg_error_t socketsReady = assuan_sock_init();
    if (socketsReady)
        return socketsReady;
    if (cancel && cancel->isCancelled())
        return gpgme_error(GPG_ERR_CANCELED);
    assuan_context_t raw = nullptr;
#ifdef Q_OS_UNIX
    // A write to a daemon that has gone is to fail with EPIPE, here as on the runner's threads,
    // whichever thread asks: the signal is held, and one it raised taken before it is let go.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const auto release = qScopeGuard([&] {
        if (!sigismember(&before, SIGPIPE)) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    });
#endif
    if (const gpg_error_t err = assuan_new(&raw))
        return err;
    const std::unique_ptr<std::remove_pointer_t<assuan_context_t>, void (*)(assuan_context_t)> ctx(raw,
                                                                                                   &assuan_release);
    if (const gpg_error_t err = assuan_socket_connect(ctx.get(), socket.constData(), ASSUAN_INVALID_PID, 0))
        return err;
    if (!cancel)
        return assuan_transact(ctx.get(), command, data, hook, nullptr, nullptr, status, hook);

    // libassuan's reads block: a watcher ends the connection when the question is cancelled. The
    // socket is only ended while the question runs, under the lock, so never once it is closed.
    // The connection's one socket: the first of its inbound descriptors (libassuan wants room for two).
    assuan_fd_t fds[2] = {ASSUAN_INVALID_FD, ASSUAN_INVALID_FD};
    if (assuan_get_active_fds(ctx.get(), 0, fds, 2) < 1 || fds[0] == ASSUAN_INVALID_FD)
        return gpgme_error(GPG_ERR_ASS_GENERAL);
    const assuan_fd_t fd = fds[0];
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    std::thread watcher([&] {
        std::unique_lock<std::mutex> held(lock);
        while (!done) {
            if (cancel->isCancelled()) {
                endConnection(fd);
                return;
            }
            answered.wait_for(held, std::chrono::milliseconds(20));
        }
    });
    const gpg_error_t err = assuan_transact(ctx.get(), command, data, hook, nullptr, nullptr, status, hook);
    {
        const std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    answered.notify_one();
    watcher.join();
    if (err && cancel->isCancelled())
        return gpgme_error(GPG_ERR_CANCELED);
    return err;
}

} // namespace velmora
