#pragma once

#include <QString>

#include <thread>

class TestHome;

// Stands in for one of a keyring's GnuPG daemons ("agent-socket", "dirmngr-socket") at the socket
// the configuration tool names for it: it greets each connection with "OK" and then closes it
// with the question unread, which resets the connection, as a daemon that shuts down does.
class ResettingDaemon
{
public:
    ResettingDaemon(const TestHome &home, const QString &socketName);
    ~ResettingDaemon();

    ResettingDaemon(const ResettingDaemon &) = delete;
    ResettingDaemon &operator=(const ResettingDaemon &) = delete;

    bool isListening() const { return m_listener >= 0; }

private:
    int m_listener = -1;
    std::thread m_thread;
};
