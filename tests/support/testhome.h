#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Keys committed under tests/data (made with gpg --quick-gen-key, no expiry).
namespace TestKeys {
inline const QString alice = QStringLiteral("DF9E24CBCA57EA47"); // secret, password alicePass
inline const QString alicePass = QStringLiteral("alice-pass");
inline const QString bob = QStringLiteral("148551B379FD0A9A"); // secret, no password
inline const QString bobFingerprint = QStringLiteral("DCBAA72890B207F34EB3F170148551B379FD0A9A");
inline const QString carol = QStringLiteral("6D3D14D1ACC18450");   // public only
inline const QString dave = QStringLiteral("CF18B41B4BBB675A");    // public only, sign-only
inline const QString juergen = QStringLiteral("353C1A405402A216"); // public only, "Jürgen Müller"
inline const QString mallory = QStringLiteral("13F05486B0AE8624"); // secret, user id "<b>Mallory</b>"
inline const QString malloryPass = QStringLiteral("mallory-pass");
inline const QString erin = QStringLiteral("6E1C0031E175D69D"); // secret, "Erin Ünicode", non-ASCII password
inline const QString erinPass = QStringLiteral("pässwörd-Ωμέγα-пароль");
inline const QString dora = QStringLiteral("91B2B6975BE93AC4"); // secret, password doraPass, DSA 1024 (SHA-1)
inline const QString doraPass = QStringLiteral("dora-pass");
inline const QString aliceFingerprint = QStringLiteral("3674EE09F7BA5D8E6CBA89ADDF9E24CBCA57EA47");
// Secret, no password: primary user id "Your Bank Security <security@bank.example>", which nobody
// certified, and "Mallory Real <mal@example.org>", certified by Alice.
inline const QString banker = QStringLiteral("19773B990CDD5E11");
inline const QString bankerFingerprint = QStringLiteral("50458A73C00BCCF8F097187419773B990CDD5E11");

inline const QString aliceFile = QStringLiteral("alice.sec.asc");
inline const QString bobFile = QStringLiteral("bob.sec.asc");
inline const QString carolFile = QStringLiteral("carol.pub.asc");
inline const QString daveFile = QStringLiteral("dave-signonly.pub.asc");
inline const QString juergenFile = QStringLiteral("juergen.pub.asc");
inline const QString malloryFile = QStringLiteral("mallory.sec.asc");
inline const QString erinFile = QStringLiteral("erin.sec.asc");
inline const QString doraFile = QStringLiteral("dora-dsa.sec.asc");
inline const QString bankerFile = QStringLiteral("banker.sec.asc");
} // namespace TestKeys

// A throw-away portable layout under /tmp: APP/bin/gpg (a link to the real engine),
// APP/keydb (the GnuPG home) and APP/icons. Short paths keep the agent's socket usable.
// The home's agent is stopped and everything removed on destruction.
class TestHome
{
public:
    struct Options
    {
        QString appSubdir; // a sub-directory of the temporary folder to use as application directory
        bool withEngine = true;
        bool withIcons = true;
        bool withKeydb = true;
    };

    TestHome();
    explicit TestHome(const Options &options);
    ~TestHome();

    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    bool isValid() const { return m_valid; }
    QString appDir() const { return m_appDir; }
    QString homeDir() const { return m_appDir + QStringLiteral("/keydb"); }

    // Puts the keys of key files from tests/data into the keyring. A set that
    // tests/data/make-keyrings has made ready is copied (its secret keys open at once); any
    // other is imported with the gpg command, and the agent stopped so that its next start
    // reads the keyring's agent configuration.
    [[nodiscard]] bool importKeys(const QStringList &dataFiles);
    // Copies the ready-made keyring tests/data/keyrings/NAME into the keyring, still empty.
    [[nodiscard]] bool useKeyring(const QString &name) const;

    // Runs the gpg command on this keyring in batch mode; returns its exit code (-1 if it did not run).
    int gpg(const QStringList &args, const QByteArray &input = QByteArray(), QByteArray *out = nullptr,
            QByteArray *err = nullptr) const;

    // The gpg command's arguments that encrypt to keyIds, armored and trusting every key.
    static QStringList encryptArgs(const QStringList &keyIds);
    // A message for keyIds made by the gpg command on this keyring; empty if that failed.
    QByteArray encryptFor(const QStringList &keyIds, const QByteArray &plain) const;

    enum class KeyringFault {
        PlainFile,   // a file where the keyring folder should be
        Uncreatable, // a link into a path below a plain file: no one, root included, can make it
    };
    // Puts something unusable where the keyring should be; for a home made without keydb.
    [[nodiscard]] bool breakKeyring(KeyringFault fault) const;

    // Key ids of the public (or secret) keys, in the engine's order.
    QStringList keyIds(bool secret = false) const;

    void stopAgent() const;

    // A key file from tests/data in the engine's binary form; empty if that failed.
    QByteArray dearmored(const QString &name) const;
    // keys (binary), then the primary key of the binary key stranger with a user id packet of
    // 1 MiB, then 4 MiB more: the engine stops reading at that packet.
    static QByteArray withOversizedUserId(const QByteArray &keys, const QByteArray &stranger);

    static QString dataFile(const QString &name);
    static QByteArray readData(const QString &name);

    // Whole files, for the tests' documents.
    static bool writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path); // "<unreadable>" if it cannot be read

private:
    // The ready-made keyring of exactly dataFiles, in their order, into a keyring still empty.
    bool copyReadyKeyring(const QStringList &dataFiles) const;

    QTemporaryDir m_tmp;
    QString m_appDir;
    bool m_valid = false;
};

// The fingerprint of the first key the gpg command lists in home for who (a user id, key id or
// fingerprint); empty when it lists none.
QString fingerprintOf(const TestHome &home, const QString &who);
// A fingerprint in groups of four, as the window shows it.
QString spacedFingerprint(const QString &fingerprint);
// size bytes that no compression shortens, the same ones for the same size.
QByteArray randomBytes(qsizetype size);
