/*
 * Carries a Unix signal from its handler into Qt's event loop. The handler writes the signal's
 * number as one byte to a socket pair, a socket notifier wakes the event loop when the byte
 * arrives, and the reading slot emits it as a Qt signal. The pair must exist before a handler is
 * installed, and it outlives the object. Outside Unix the object does nothing.
 */
#include "endingsignals.h"

#include <QSocketNotifier>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};
// [0] is written by the handler, [1] read on the GUI thread. One pair for the process.
int signalPair[2] = {-1, -1};

extern "C" void onEndingSignal(int number)
{
    // write() may change errno, and the code that was interrupted may be about to read its own.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full buffer already holds a signal that will be read.
    [[maybe_unused]] const ssize_t written = ::write(signalPair[0], &byte, 1);
    errno = saved;
}

void setHandler(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}
#endif

} // namespace

EndingSignals::EndingSignals(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (signalPair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPair) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndingSignals::readSignal);
    for (const int number : endingSignals) {
        struct sigaction current = {};
        // With a null new action this only asks for the present one.
        if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        setHandler(number, onEndingSignal);
        m_handled.append(number);
    }
#endif
}

EndingSignals::~EndingSignals()
{
#ifdef Q_OS_UNIX
    for (const int number : std::as_const(m_handled))
        setHandler(number, SIG_DFL);
#endif
}

void EndingSignals::readSignal()
{
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    if (::read(signalPair[1], &byte, 1) != 1)
        return;
    emit received(byte);
#endif
}
