#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace Bench {

// Runs the gpg command on home with stdout to outFile (/dev/null when empty); returns its exit code.
int gpg(const QString &home, const QStringList &args, const QString &outFile = QString());
// Starts several gpg commands at once and waits for all of them; true when all succeeded.
bool gpgParallel(const QList<QPair<QString, QStringList>> &homeAndArgs);
void stopAgent(const QString &home);

double now();
double median(QList<double> values);
// A field of /proc/self/status in kB (VmRSS, VmHWM), or -1.
qint64 statusKb(const QByteArray &field);

// Peak memory growth of this process while fn runs, in bytes: the kernel's high-water mark
// (VmHWM) is reset to the current resident size through /proc/self/clear_refs, so the mark
// after fn minus the resident size before it is what fn added at its worst. Where the reset is
// not available, the growth of the process's lifetime peak is all we can see.
qint64 peakGrowth(const std::function<void()> &fn);

// The user id of the key that encrypt and decrypt use (no password).
inline const QString encryptKeyName = QStringLiteral("Bench Encrypt");
constexpr int secretKeys = 50;
constexpr int publicOnlyKeys = 950;

// A throw-away application directory under /tmp (short, so the agent's sockets fit) with
// bin/gpg, icons and a keydb copied from a cached keyring: secretKeys key pairs and publicKeys
// public keys (1000 keys in all unless asked for more).
class Layout
{
public:
    explicit Layout(int publicKeys = publicOnlyKeys);
    ~Layout();
    // Stops the keyring's agent and removes the folder; also for an early exit.
    void cleanup();
    bool isValid() const { return m_valid; }
    QString appDir() const { return m_tmp.path(); }
    QString homeDir() const { return m_tmp.path() + QStringLiteral("/keydb"); }
    QString path(const QString &name) const { return m_tmp.path() + QLatin1Char('/') + name; }
    QString encryptKeyId() const { return m_keyId; }

private:
    QTemporaryDir m_tmp;
    QString m_keyId;
    bool m_valid = false;
};

// Text of about size bytes in lines of words, the same on every run.
QByteArray makeText(qint64 size);
// size bytes of base64 of random bytes, in lines of 76 characters, the same on every run.
QByteArray makeRandomBase64(qint64 size);

} // namespace Bench
