#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestHome;

// The suite's own key servers (tests/support/netservers.py) on 127.0.0.1 inside a private mount
// and network namespace, which the test program enters first thing in main (see
// VELMORA_NETWORK_TEST_MAIN): its /etc/hosts names the test domains, its resolver is the servers'
// own (every other name does not exist) and its CA bundle holds only the test CA that signed the
// WKD's certificate. Nothing leaves the loopback device, which is the namespace's only one.
//
//   example.org   WKD, advanced method (openpgpkey.example.org resolves)
//   example.net   WKD, direct method (openpgpkey.example.net does not)
//   badtls.example.org  resolves, but the certificate does not name it
//   keys.example.org:11371  HKP key server; down.example.org:11372 nothing listens
class LocalServers
{
public:
    // Enters the namespace; call before anything starts a thread. Afterwards skipReason() says
    // why the network tests cannot run here (empty when they can).
    static void enterNamespace();
    static QString skipReason();

    LocalServers();
    ~LocalServers();
    LocalServers(const LocalServers &) = delete;
    LocalServers &operator=(const LocalServers &) = delete;

    // Starts the servers; false when they did not come up.
    [[nodiscard]] bool start();
    QString dir() const { return m_dir.path(); }

    static QString keyServerUrl() { return QStringLiteral("hkp://keys.example.org:11371"); }
    // Points the keyring's dirmngr at a key server and the system's resolver (the namespace's).
    static bool configure(const QString &homeDir, const QString &keyServer = keyServerUrl());

    // The key for local@domain in the domain's WKD (binary or armored).
    void putWkdKey(const QString &address, const QByteArray &key);
    // A key of source's keyring on the key server, under its fingerprint, with its index lines.
    [[nodiscard]] bool putHkpKey(const TestHome &source, const QString &fingerprint);
    // Sent after every key the key server is asked for.
    void setExtraKey(const QByteArray &key);
    // "garbage", "silent" or "" (answers as they should be).
    void setMode(const QString &mode);
    // What /pks/add received, in order.
    QList<QByteArray> received() const;
    // Every request as "METHOD HOST PATH".
    QStringList requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Generates an Ed25519 key pair without a password in home; its fingerprint, empty on failure.
QString makeTestKey(const TestHome &home, const QString &userId, const QString &expires = QStringLiteral("never"));

// A QtTest main that enters the network namespace before the application starts.
#define VELMORA_NETWORK_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        LocalServers::enterNamespace();                                                                                \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
