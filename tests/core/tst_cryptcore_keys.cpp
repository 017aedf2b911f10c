#include "cryptcontext.h"
#include "cryptcore.h"
#include "cryptnet.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

// Answers every request with one passphrase and counts them.
class FixedAnswer : public velmora::PassphraseProvider
{
public:
    explicit FixedAnswer(const QByteArray &answer) : m_answer(answer) {}
    bool providePassphrase(const Request &, QByteArray &passphrase) override
    {
        ++asked;
        passphrase = m_answer;
        return true;
    }
    int asked = 0;

private:
    QByteArray m_answer;
};

velmora::RunOptions optionsFor(const TestHome &home, velmora::PassphraseProvider *provider = nullptr)
{
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    options.passphrase = provider;
    return options;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<QByteArrayList> colonLines(const TestHome &home, const QString &key, bool secret)
{
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--fixed-list-mode"),
              secret ? QStringLiteral("--list-secret-keys") : QStringLiteral("--list-keys"), key},
             QByteArray(), &out);
    QList<QByteArrayList> lines;
    for (const QByteArray &line : out.split('\n'))
        lines << line.split(':');
    return lines;
}

// A key made with the gpg command, without a password.
bool makeKey(const TestHome &home, const QString &userId, const QString &algo,
             const QString &expiry = QStringLiteral("never"), const QStringList &extra = QStringList())
{
    QStringList args = extra;
    args << QStringLiteral("--passphrase-fd") << QStringLiteral("0") << QStringLiteral("--quick-gen-key") << userId
         << algo << QStringLiteral("default") << expiry;
    return home.gpg(args, "\n") == 0;
}

QChar validityChar(const velmora::UserIdDetails &uid)
{
    if (uid.revoked)
        return QLatin1Char('r');
    if (uid.invalid)
        return QLatin1Char('i');
    switch (uid.validity) {
    case GPGME_VALIDITY_NEVER:
        return QLatin1Char('n');
    case GPGME_VALIDITY_MARGINAL:
        return QLatin1Char('m');
    case GPGME_VALIDITY_FULL:
        return QLatin1Char('f');
    case GPGME_VALIDITY_ULTIMATE:
        return QLatin1Char('u');
    default:
        return QLatin1Char('?');
    }
}

QString seconds(const QDateTime &time)
{
    return time.isValid() ? QString::number(time.toSecsSinceEpoch()) : QString();
}

// The key as the gpg command lists it, in the words of describe(KeyDetails).
QStringList describeColons(const TestHome &home, const QString &fingerprint)
{
    QStringList lines;
    bool afterKey = false;
    for (const QByteArrayList &f : colonLines(home, fingerprint, false)) {
        if (f.size() < 10)
            continue;
        const QByteArray type = f.at(0);
        if ((type == "pub" || type == "sub") && f.size() > 11) {
            QString marks;
            if (f.at(1) == "r")
                marks += QLatin1Char('r');
            if (f.at(1) == "e")
                marks += QLatin1Char('e');
            lines << QStringList{QString::fromLatin1(type),
                                 QString::fromLatin1(f.at(4)),
                                 QString::fromLatin1(f.at(3)),
                                 QString::fromLatin1(f.at(2)),
                                 QString::fromLatin1(f.at(5)),
                                 QString::fromLatin1(f.at(6)),
                                 QString::fromLatin1(f.at(11)).remove(QRegularExpression(QStringLiteral("[A-Z]"))),
                                 marks}
                         .join(QLatin1Char('|'));
            afterKey = type == "pub";
        } else if (type == "fpr" && afterKey) {
            lines << QStringLiteral("fpr|") + QString::fromLatin1(f.at(9));
            afterKey = false;
        } else if (type == "uid") {
            const QByteArray v = f.at(1);
            QChar c = QLatin1Char('?');
            if (v == "r" || v == "i" || v == "n" || v == "m" || v == "f" || v == "u")
                c = QLatin1Char(v.at(0));
            lines << QStringLiteral("uid|") + c + QLatin1Char('|') + QString::fromUtf8(f.at(9));
        }
    }
    const bool secret = colonLines(home, fingerprint, true).size() > 1;
    lines << (secret ? QStringLiteral("secret") : QStringLiteral("public"));
    return lines;
}

// GPGME numbers the elliptic-curve algorithms apart from OpenPGP's.
int openPgpAlgorithm(int gpgmeAlgorithm)
{
    switch (gpgmeAlgorithm) {
    case GPGME_PK_EDDSA:
        return 22;
    case GPGME_PK_ECDH:
        return 18;
    case GPGME_PK_ECDSA:
        return 19;
    default:
        return gpgmeAlgorithm;
    }
}

QStringList describe(const velmora::KeyDetails &d)
{
    QStringList lines;
    bool first = true;
    for (const velmora::SubkeyDetails &s : d.subkeys) {
        QString usage;
        usage += s.canEncrypt ? QStringLiteral("e") : QString();
        usage += s.canSign ? QStringLiteral("s") : QString();
        usage += s.canCertify ? QStringLiteral("c") : QString();
        usage += s.canAuthenticate ? QStringLiteral("a") : QString();
        QString marks;
        if (first ? d.revoked : s.revoked)
            marks += QLatin1Char('r');
        if (!(first ? d.revoked : s.revoked) && (first ? d.expired : s.expired))
            marks += QLatin1Char('e');
        lines << QStringList{first ? QStringLiteral("pub") : QStringLiteral("sub"),
                             s.keyId,
                             QString::number(openPgpAlgorithm(s.algorithmId)),
                             QString::number(s.length),
                             seconds(s.created),
                             seconds(s.expires),
                             usage,
                             marks}
                     .join(QLatin1Char('|'));
        if (first)
            lines << QStringLiteral("fpr|") + d.fingerprint;
        first = false;
    }
    // gpg lists user ids before subkeys.
    int at = 2;
    for (const velmora::UserIdDetails &uid : d.userIds)
        lines.insert(at++, QStringLiteral("uid|") + validityChar(uid) + QLatin1Char('|') + uid.userId);
    lines << (d.hasSecretKey ? QStringLiteral("secret") : QStringLiteral("public"));
    return lines;
}

// The usage letters in gpg's order ("esca" ours, gpg prints e.g. "sc" or "e"): sort both.
QStringList normalised(QStringList lines)
{
    for (QString &line : lines) {
        QStringList f = line.split(QLatin1Char('|'));
        if (f.size() == 8) {
            std::sort(f[6].begin(), f[6].end());
            line = f.join(QLatin1Char('|'));
        }
    }
    return lines;
}

} // namespace

class TestCryptCoreKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedPairWorks_data();
    void generatedPairWorks();
    void failedGenerationLeavesNoKey_data();
    void failedGenerationLeavesNoKey();
    void cancelledAsTheKeyIsStored();
    void importSaysWhatStayed_data();
    void importSaysWhatStayed();
    void restoredBackUp_data();
    void restoredBackUp();
    void importNamesExpiredAndRevoked();
    void exportPublicOnly();
    void secretBackupRestores();
    void backupWithoutSecretKey();
    void detailsAgreeWithGpg_data();
    void detailsAgreeWithGpg();
    void importResults_data();
    void importResults();
    void displaySafe_data();
    void displaySafe();
    void keygripsKeptForTheNextRun();
    void keptKeygripsReadByTheNextRun();
};

void TestCryptCoreKeys::initTestCase()
{
    // The crypt context does this for the program; the core is used here without one.
    velmora::initialiseGpgme();
    QVERIFY(gpgme_check_version(nullptr));
}

void TestCryptCoreKeys::generatedPairWorks_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("expires");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("primaryAlgo"); // gpg's algorithm number
    QTest::addColumn<QString>("subkeyAlgo");

    QTest::newRow("ed25519, three years") << QStringLiteral("future-default") << true << QByteArray("gen-pass")
                                          << QStringLiteral("22") << QStringLiteral("18");
    QTest::newRow("ed25519, never, no password")
        << QStringLiteral("future-default") << false << QByteArray() << QStringLiteral("22") << QStringLiteral("18");
    QTest::newRow("rsa3072, never") << QStringLiteral("rsa3072") << false << QByteArray("rsa-pass")
                                    << QStringLiteral("1") << QStringLiteral("1");
}

void TestCryptCoreKeys::generatedPairWorks()
{
    QFETCH(QString, algorithm);
    QFETCH(bool, expires);
    QFETCH(QByteArray, password);
    QFETCH(QString, primaryAlgo);
    QFETCH(QString, subkeyAlgo);

    TestHome home;
    QVERIFY(home.isValid());
    FixedAnswer answer(password);
    velmora::GenerateKeyParams params;
    params.name = QStringLiteral("Gene Rated");
    params.email = QStringLiteral("gene@example.org");
    params.passphrase = password;
    params.algorithm = algorithm;
    if (expires)
        params.expires = QDate::currentDate().addYears(3).endOfDay();
    // The operation's own provider answers; the one in the options is never asked.
    const velmora::GenerateKeyResult made = velmora::generateKey(optionsFor(home, &answer), params);
    QVERIFY2(made.ok(), qPrintable(velmora::errorString(made.error) + made.detail));
    QCOMPARE(made.fingerprint.size(), 40);
    // This keyring's agent keeps passphrases (velmora's own keeps none): setting the subkey's
    // expiry unlocked the key, and the decryptions below must ask again.
    home.stopAgent();
    QCOMPARE(answer.asked, 0);

    QCOMPARE(fingerprintOf(home, QStringLiteral("gene@example.org")), made.fingerprint);
    QStringList algos;
    bool hasExpiry = false;
    for (const QByteArrayList &f : colonLines(home, made.fingerprint, true)) {
        if (f.size() > 11 && (f.at(0) == "sec" || f.at(0) == "ssb")) {
            algos << QString::fromLatin1(f.at(3)) + QLatin1Char(':') + QString::fromLatin1(f.at(11));
            hasExpiry = hasExpiry || !f.at(6).isEmpty();
        }
    }
    QCOMPARE(algos.size(), 2);
    QVERIFY2(algos.at(0).startsWith(primaryAlgo + QLatin1Char(':')) && algos.at(0).contains(QLatin1Char('s')),
             qPrintable(algos.join(QLatin1Char(' '))));
    QCOMPARE(algos.at(1), subkeyAlgo + QStringLiteral(":e"));
    QCOMPARE(hasExpiry, expires);

    // velmora to itself, velmora to gpg, gpg to velmora.
    const QByteArray text("generated and used at once\n");
    const velmora::EncryptResult sealed = velmora::encrypt(optionsFor(home), {made.fingerprint}, text);
    QVERIFY(sealed.ok());
    const velmora::DecryptResult opened = velmora::decrypt(optionsFor(home, &answer), sealed.output);
    QVERIFY2(opened.ok(), qPrintable(velmora::errorString(opened.error)));
    QCOMPARE(opened.output, text);

    QTemporaryDir tmp;
    const QString messageFile = tmp.filePath(QStringLiteral("m.asc"));
    QVERIFY(writeFile(messageFile, sealed.output));
    QByteArray byGpg;
    QCOMPARE(
        home.gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--decrypt"), messageFile},
                 password + '\n', &byGpg),
        0);
    QCOMPARE(byGpg, text);

    QByteArray fromGpg;
    QCOMPARE(home.gpg({QStringLiteral("--armor"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                       QStringLiteral("--encrypt"), QStringLiteral("-r"), made.fingerprint},
                      text, &fromGpg),
             0);
    const velmora::DecryptResult fromGpgOpened = velmora::decrypt(optionsFor(home, &answer), fromGpg);
    QVERIFY(fromGpgOpened.ok());
    QCOMPARE(fromGpgOpened.output, text);
    QCOMPARE(answer.asked > 0, !password.isEmpty());
}

void TestCryptCoreKeys::failedGenerationLeavesNoKey_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("code");

    QTest::newRow("dry-run in gpg.conf") << QByteArray("dry-run\n") << QStringLiteral("future-default") << false
                                         << int(GPG_ERR_NO_SECKEY);
    // A signing algorithm that cannot make the encryption subkey: the primary key stands alone.
    QTest::newRow("subkey fails") << QByteArray() << QStringLiteral("ed25519") << false << int(GPG_ERR_GENERAL);
    // Cancelled once the primary key is in the keyring, while the subkey is made.
    QTest::newRow("cancelled at the subkey")
        << QByteArray() << QStringLiteral("rsa2048") << true << int(GPG_ERR_CANCELED);
}

void TestCryptCoreKeys::failedGenerationLeavesNoKey()
{
    QFETCH(QByteArray, conf);
    QFETCH(QString, algorithm);
    QFETCH(bool, cancel);
    QFETCH(int, code);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(TestHome::writeFile(home.homeDir() + QStringLiteral("/gpg.conf"), conf));
    velmora::GenerateKeyParams params;
    params.name = QStringLiteral("Half Made");
    params.algorithm = algorithm;
    velmora::RunOptions options = optionsFor(home);
    velmora::Cancellation cancellation;
    // The primary key's secret part is stored when it is done; the subkey's comes after it.
    const QDir secrets(home.homeDir() + QStringLiteral("/private-keys-v1.d"));
    if (cancel) {
        options.cancel = &cancellation;
        options.progress = [&](qint64, qint64) {
            if (secrets.entryList({QStringLiteral("*.key")}, QDir::Files).size() == 1)
                cancellation.cancel();
        };
    }
    const velmora::GenerateKeyResult made = velmora::generateKey(options, params);
    QCOMPARE(int(gpgme_err_code(made.error)), code);
    QVERIFY2(made.fingerprint.isEmpty(), qPrintable(made.detail));
    QVERIFY(home.keyIds().isEmpty());
    QVERIFY(home.keyIds(true).isEmpty());
}

// The engine stores a new key before it names it: a cancellation in between still leaves no key.
// One that comes once the engine is done may leave the finished key, never a half of one.
void TestCryptCoreKeys::cancelledAsTheKeyIsStored()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        TestHome home;
        QVERIFY(home.isValid());
        const QString keyring = home.homeDir() + QStringLiteral("/pubring.kbx");
        // The engine makes an empty keyring on its first run.
        QCOMPARE(home.keyIds(), QStringList());
        const qint64 before = QFileInfo(keyring).size();
        velmora::GenerateKeyParams params;
        params.name = QStringLiteral("Just Stored");
        velmora::RunOptions options = optionsFor(home);
        velmora::Cancellation cancellation;
        options.cancel = &cancellation;
        std::atomic_bool done{false};
        std::thread watcher([&] {
            while (!done.load() && QFileInfo(keyring).size() == before)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            cancellation.cancel();
        });
        const velmora::GenerateKeyResult made = velmora::generateKey(options, params);
        done = true;
        watcher.join();
        if (made.error) {
            QCOMPARE(int(gpgme_err_code(made.error)), int(GPG_ERR_CANCELED));
            QVERIFY2(made.fingerprint.isEmpty(), qPrintable(made.detail));
            QCOMPARE(home.keyIds(), QStringList());
            QCOMPARE(home.keyIds(true), QStringList());
        } else {
            QCOMPARE(home.keyIds(true).size(), 1);
        }
    }
}

void TestCryptCoreKeys::importSaysWhatStayed_data()
{
    QTest::addColumn<bool>("found");
    QTest::newRow("keys of a file") << false;
    // Each with its own packets, as a lookup's preview read them: no listing tells what changed.
    QTest::newRow("keys a lookup found") << true;
}

void TestCryptCoreKeys::importSaysWhatStayed()
{
#if !VELMORA_LINUX_WATCH
    QSKIP("GPGME's own wait waits as long as anything holds the pipes of an engine that stopped reading: "
          "only the engine watch ends it");
#endif
    QFETCH(bool, found);
    TestHome home;
    QVERIFY(home.isValid());
    const QByteArray carol = home.dearmored(TestKeys::carolFile);
    const QByteArray dave = home.dearmored(TestKeys::daveFile);
    const QByteArray juergen = home.dearmored(TestKeys::juergenFile);
    const QByteArray input = TestHome::withOversizedUserId(carol + dave, juergen);
    QVERIFY(input.size() > (5 << 20));
    QList<velmora::FoundKey> keys;
    if (found) {
        const QList<QByteArray> parts{carol, dave, input.mid(carol.size() + dave.size())};
        for (const QByteArray &part : {carol, dave, juergen}) {
            QByteArray listing;
            QCOMPARE(home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--show-keys")}, part, &listing), 0);
            velmora::FoundKey key;
            key.url = QStringLiteral("hkps://keys.example.org");
            key.fingerprint = QString::fromLatin1(listing.mid(listing.indexOf("\nfpr:::::::::") + 13, 40));
            key.data = parts.at(keys.size());
            keys.append(key);
        }
    }

    // As the window's worker does: a write to an engine that stopped reading fails instead.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const velmora::ImportResult result =
        found ? velmora::importFoundKeys(optionsFor(home), keys) : velmora::importKeys(optionsFor(home), input);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    QVERIFY(!result.ok());
    // The engine's words where GPGME still has them (an engine gone early takes them along),
    // never "Broken pipe" or a success.
    QVERIFY2(result.detail == QStringLiteral("packet(13) too large") ||
                 result.detail.startsWith(QStringLiteral("The engine stopped reading the keys")),
             qPrintable(result.detail));
    // What the keyring gained before the engine stopped, whatever the engine's counts said.
    QVERIFY(result.partial);
    QCOMPARE(result.imported, 2);
    QStringList gained;
    for (const velmora::ImportedKey &key : result.keys)
        gained << key.fingerprint.right(16);
    QCOMPARE(gained, (QStringList{TestKeys::dave, TestKeys::carol}));
    QCOMPARE(home.keyIds().size(), 2);
}

void TestCryptCoreKeys::restoredBackUp_data()
{
    QTest::addColumn<bool>("ownCertificate"); // the back-up carries its own key's certificate, or another's
    QTest::newRow("with its own certificate") << true;
    QTest::newRow("with another key's certificate") << false;
}

// A back-up made with its revocation certificate gives it back to Save Revocation Certificate
// when restored; restored, the key is made the user's own again on request.
void TestCryptCoreKeys::restoredBackUp()
{
    QFETCH(bool, ownCertificate);
    TestHome maker;
    QVERIFY(maker.isValid());
    QVERIFY(makeKey(maker, QStringLiteral("Rita Restore <rita@example.org>"), QStringLiteral("future-default")));
    QVERIFY(makeKey(maker, QStringLiteral("Otto Other <otto@example.org>"), QStringLiteral("future-default")));
    const QString rita = fingerprintOf(maker, QStringLiteral("rita@example.org"));
    const QString otto = fingerprintOf(maker, QStringLiteral("otto@example.org"));
    const velmora::ExportResult secret = velmora::exportSecretKey(optionsFor(maker), rita);
    QVERIFY2(secret.ok(), qPrintable(velmora::errorString(secret.error)));
    const velmora::RevocationCertificateResult kept =
        velmora::keptRevocationCertificate(optionsFor(maker), ownCertificate ? rita : otto);
    QVERIFY(kept.ok());
    // As Back Up Secret Key writes it.
    const QByteArray backUp = secret.data + '\n' + kept.data;

    TestHome home;
    QVERIFY(home.isValid());
    const velmora::RunOptions options = optionsFor(home);
    const velmora::ImportResult imported = velmora::importKeys(options, backUp);
    QVERIFY2(imported.ok(), qPrintable(velmora::errorString(imported.error)));
    QCOMPARE(imported.secretImported, 1);
    const velmora::RevocationCertificateResult restored = velmora::keptRevocationCertificate(options, rita);
    if (ownCertificate) {
        QVERIFY(restored.ok());
        QCOMPARE(restored.data, kept.data);
        QVERIFY(velmora::revocationCertificate(options, rita).ok());
    } else {
        QCOMPARE(gpgme_err_code(restored.error), GPG_ERR_NOT_FOUND);
        QCOMPARE(gpgme_err_code(velmora::keptRevocationCertificate(options, otto).error), GPG_ERR_NOT_FOUND);
    }
    // Nothing was revoked by the restoring.
    QVERIFY(!velmora::keyDetails(options, rita).details.revoked);

    // Restored, the key is a stranger's until the user says it is their own.
    QCOMPARE(velmora::keyDetails(options, rita).details.userIds.value(0).validity, GPGME_VALIDITY_UNKNOWN);
    const velmora::OperationResult trusted = velmora::trustAsOwnKey(options, rita);
    QVERIFY2(trusted.ok(), qPrintable(velmora::errorString(trusted.error) + trusted.detail));
    QCOMPARE(velmora::keyDetails(options, rita).details.userIds.value(0).validity, GPGME_VALIDITY_ULTIMATE);
    // Never a key without its secret part.
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    QCOMPARE(gpgme_err_code(
                 velmora::trustAsOwnKey(options, QStringLiteral("D8C1C23D155A23753C668B746D3D14D1ACC18450")).error),
             GPG_ERR_NO_SECKEY);
}

void TestCryptCoreKeys::importNamesExpiredAndRevoked()
{
    TestHome maker;
    QVERIFY(maker.isValid());
    QVERIFY(makeKey(maker, QStringLiteral("Old Timer <old@example.org>"), QStringLiteral("future-default"),
                    QStringLiteral("1y"), {QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000!")}));
    QVERIFY(makeKey(maker, QStringLiteral("Rev Oked <rev@example.org>"), QStringLiteral("future-default")));
    const QString revoked = fingerprintOf(maker, QStringLiteral("rev@example.org"));
    QFile cert(maker.homeDir() + QStringLiteral("/openpgp-revocs.d/") + revoked + QStringLiteral(".rev"));
    QVERIFY(cert.open(QIODevice::ReadOnly));
    QCOMPARE(maker.gpg({QStringLiteral("--import")}, cert.readAll().replace("\n:-----BEGIN", "\n-----BEGIN")), 0);
    QByteArray exported;
    QCOMPARE(maker.gpg({QStringLiteral("--armor"), QStringLiteral("--export")}, QByteArray(), &exported), 0);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    const velmora::ImportResult result =
        velmora::importKeys(optionsFor(home), exported + TestHome::readData(TestKeys::carolFile));
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
    QCOMPARE(result.keys.size(), 3);
    for (const velmora::ImportedKey &key : result.keys) {
        const bool isRevoked = key.fingerprint == revoked;
        const bool isCarol = key.fingerprint.endsWith(TestKeys::carol);
        QCOMPARE(key.revoked, isRevoked);
        QCOMPARE(key.expired, !isRevoked && !isCarol);
    }
}

void TestCryptCoreKeys::exportPublicOnly()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    const QString fingerprint = fingerprintOf(home, TestKeys::alice);

    const velmora::ExportResult exported = velmora::exportPublicKey(optionsFor(home), fingerprint);
    QVERIFY(exported.ok());
    QVERIFY(exported.data.startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
    QVERIFY(!exported.data.contains("PRIVATE"));

    TestHome fresh;
    QVERIFY(fresh.isValid());
    QCOMPARE(fresh.gpg({QStringLiteral("--import")}, exported.data), 0);
    QCOMPARE(fresh.keyIds(), QStringList{TestKeys::alice}); // Carol stays at home
    QCOMPARE(fingerprintOf(fresh, TestKeys::alice), fingerprint);
    QVERIFY(fresh.keyIds(true).isEmpty());
}

void TestCryptCoreKeys::secretBackupRestores()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    FixedAnswer answer(TestKeys::alicePass.toUtf8());
    const velmora::ExportResult backup =
        velmora::exportSecretKey(optionsFor(home, &answer), fingerprintOf(home, TestKeys::alice));
    QVERIFY2(backup.ok(), qPrintable(velmora::errorString(backup.error)));
    QVERIFY(backup.data.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
    QVERIFY(answer.asked > 0); // through our prompt, not the agent's

    const QByteArray text("after the disk died\n");
    const velmora::EncryptResult sealed = velmora::encrypt(optionsFor(home), {TestKeys::alice}, text);
    QVERIFY(sealed.ok());

    TestHome fresh;
    QVERIFY(fresh.isValid());
    QCOMPARE(fresh.gpg({QStringLiteral("--import")}, backup.data), 0);
    QCOMPARE(fresh.keyIds(true), QStringList{TestKeys::alice});
    fresh.stopAgent();
    FixedAnswer freshAnswer(TestKeys::alicePass.toUtf8());
    const velmora::DecryptResult opened = velmora::decrypt(optionsFor(fresh, &freshAnswer), sealed.output);
    QVERIFY2(opened.ok(), qPrintable(velmora::errorString(opened.error)));
    QCOMPARE(opened.output, text);
}

void TestCryptCoreKeys::backupWithoutSecretKey()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    const velmora::ExportResult backup =
        velmora::exportSecretKey(optionsFor(home), fingerprintOf(home, TestKeys::carol));
    QCOMPARE(gpgme_err_code(backup.error), GPG_ERR_NO_SECKEY);
    QVERIFY(backup.data.isEmpty());
}

void TestCryptCoreKeys::detailsAgreeWithGpg_data()
{
    QTest::addColumn<QStringList>("files"); // from tests/data
    QTest::addColumn<QString>("make");      // a user id to make with gpg, empty for none
    QTest::addColumn<QString>("algo");
    QTest::addColumn<QString>("then");    // what to do to the made key
    QTest::addColumn<QString>("pattern"); // the key to look at

    QTest::newRow("secret Curve25519") << QStringList{TestKeys::aliceFile} << QString() << QString() << QString()
                                       << TestKeys::alice;
    QTest::newRow("sign-only") << QStringList{TestKeys::daveFile} << QString() << QString() << QString()
                               << TestKeys::dave;
    QTest::newRow("non-ASCII user id") << QStringList{TestKeys::juergenFile} << QString() << QString() << QString()
                                       << TestKeys::juergen;
    QTest::newRow("RSA") << QStringList() << QStringLiteral("Rita RSA <rita@example.org>") << QStringLiteral("rsa2048")
                         << QString() << QStringLiteral("rita@example.org");
    QTest::newRow("three user ids") << QStringList() << QStringLiteral("Tri One <one@example.org>")
                                    << QStringLiteral("future-default") << QStringLiteral("add-uids")
                                    << QStringLiteral("one@example.org");
    QTest::newRow("revoked") << QStringList() << QStringLiteral("Rev Oked <rev@example.org>")
                             << QStringLiteral("future-default") << QStringLiteral("revoke")
                             << QStringLiteral("rev@example.org");
    QTest::newRow("expired") << QStringList() << QStringLiteral("Old Timer <old@example.org>")
                             << QStringLiteral("future-default") << QStringLiteral("expired")
                             << QStringLiteral("old@example.org");
}

void TestCryptCoreKeys::detailsAgreeWithGpg()
{
    QFETCH(QStringList, files);
    QFETCH(QString, make);
    QFETCH(QString, algo);
    QFETCH(QString, then);
    QFETCH(QString, pattern);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys(files));
    if (!make.isEmpty()) {
        const bool expired = then == QStringLiteral("expired");
        QVERIFY(makeKey(home, make, algo, expired ? QStringLiteral("1y") : QStringLiteral("never"),
                        expired ? QStringList{QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000!")}
                                : QStringList()));
    }
    const QString fingerprint = fingerprintOf(home, pattern);
    QCOMPARE(fingerprint.size(), 40);
    if (then == QStringLiteral("add-uids")) {
        QCOMPARE(
            home.gpg({QStringLiteral("--quick-add-uid"), fingerprint, QStringLiteral("Tri Two <two@example.org>")}), 0);
        QCOMPARE(
            home.gpg({QStringLiteral("--quick-add-uid"), fingerprint, QStringLiteral("Tri Drei <drei@example.org>")}),
            0);
    } else if (then == QStringLiteral("revoke")) {
        // gpg keeps a revocation certificate for every key it makes, its armor line masked with ':'.
        QFile cert(home.homeDir() + QStringLiteral("/openpgp-revocs.d/") + fingerprint + QStringLiteral(".rev"));
        QVERIFY(cert.open(QIODevice::ReadOnly));
        const QByteArray unmasked = cert.readAll().replace("\n:-----BEGIN", "\n-----BEGIN");
        QCOMPARE(home.gpg({QStringLiteral("--import")}, unmasked), 0);
    }

    const velmora::KeyDetailsResult result = velmora::keyDetails(optionsFor(home), pattern);
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
    QCOMPARE(normalised(describe(result.details)), normalised(describeColons(home, fingerprint)));
    if (then == QStringLiteral("add-uids"))
        QCOMPARE(result.details.userIds.size(), 3);
    QCOMPARE(result.details.revoked, then == QStringLiteral("revoke"));
    QCOMPARE(result.details.expired, then == QStringLiteral("expired"));

    // The list agrees with the details on whether the key can be encrypted to.
    const velmora::KeyListResult listed = velmora::listKeys(optionsFor(home));
    QVERIFY(listed.ok());
    bool found = false;
    for (const velmora::KeyRecord &info : listed.keys) {
        if (info.fingerprint != fingerprint)
            continue;
        found = true;
        QCOMPARE(info.canEncrypt, result.details.canEncrypt);
        QCOMPARE(info.revoked, result.details.revoked);
        QCOMPARE(info.expired, result.details.expired);
        QCOMPARE(info.expires, result.details.subkeys.first().expires);
        QCOMPARE(info.validity, result.details.userIds.first().validity);
    }
    QVERIFY(found);
}

void TestCryptCoreKeys::importResults_data()
{
    QTest::addColumn<QStringList>("before"); // already in the keyring
    QTest::addColumn<QString>("input");      // a data file, "garbage", "empty", "all", "new uid", "no checksums"
    QTest::addColumn<int>("considered");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("unchanged");
    QTest::addColumn<int>("newUserIds");
    QTest::addColumn<int>("secretImported");
    QTest::addColumn<int>("reported"); // keys named in the result

    QTest::newRow("new key") << QStringList() << TestKeys::carolFile << 1 << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("same key again") << QStringList{TestKeys::carolFile} << TestKeys::carolFile << 1 << 0 << 1 << 0 << 0
                                    << 1;
    QTest::newRow("key with a new user id")
        << QStringList{TestKeys::bobFile} << QStringLiteral("new uid") << 1 << 0 << 0 << 1 << 0 << 1;
    QTest::newRow("secret key") << QStringList() << TestKeys::aliceFile << 1 << 1 << 0 << 0 << 1 << 2;
    QTest::newRow("garbage text") << QStringList() << QStringLiteral("garbage") << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("empty file") << QStringList() << QStringLiteral("empty") << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("many keys") << QStringList{TestKeys::carolFile} << QStringLiteral("all") << 7 << 6 << 1 << 0 << 4
                               << 11;
    // Armors may leave their checksum out; two of these hold a multiple of three bytes, which the
    // engine reads on into the end line.
    QTest::newRow("armors without checksums")
        << QStringList() << QStringLiteral("no checksums") << 3 << 3 << 0 << 0 << 0 << 3;
}

void TestCryptCoreKeys::importResults()
{
    QFETCH(QStringList, before);
    QFETCH(QString, input);
    QFETCH(int, considered);
    QFETCH(int, imported);
    QFETCH(int, unchanged);
    QFETCH(int, newUserIds);
    QFETCH(int, secretImported);
    QFETCH(int, reported);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys(before));
    QByteArray data;
    if (input == QStringLiteral("garbage")) {
        data = "This is a letter, not a key.\n";
    } else if (input == QStringLiteral("all")) {
        for (const QString &file : {TestKeys::aliceFile, TestKeys::bobFile, TestKeys::carolFile, TestKeys::daveFile,
                                    TestKeys::juergenFile, TestKeys::malloryFile, TestKeys::erinFile})
            data += TestHome::readData(file);
    } else if (input == QStringLiteral("no checksums")) {
        for (const QString &file : {TestKeys::carolFile, TestKeys::juergenFile, TestKeys::daveFile}) {
            for (const QByteArray &line : TestHome::readData(file).split('\n')) {
                if (!line.startsWith('='))
                    data += line + '\n';
            }
        }
    } else if (input == QStringLiteral("new uid")) {
        TestHome other;
        QVERIFY(other.importKeys({TestKeys::bobFile}));
        QCOMPARE(other.gpg(
                     {QStringLiteral("--quick-add-uid"), TestKeys::bob, QStringLiteral("Bob Second <b2@example.org>")}),
                 0);
        QCOMPARE(other.gpg({QStringLiteral("--armor"), QStringLiteral("--export"), TestKeys::bob}, QByteArray(), &data),
                 0);
    } else if (input != QStringLiteral("empty")) {
        data = TestHome::readData(input);
    }

    FixedAnswer answer(QByteArray("unused"));
    const velmora::ImportResult result = velmora::importKeys(optionsFor(home, &answer), data);
    if (considered > 0)
        QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
    QCOMPARE(result.considered, considered);
    QCOMPARE(result.imported, imported);
    QCOMPARE(result.unchanged, unchanged);
    QCOMPARE(result.newUserIds, newUserIds);
    QCOMPARE(result.secretImported, secretImported);
    QCOMPARE(result.keys.size(), reported);
    for (const velmora::ImportedKey &key : result.keys)
        QCOMPARE(key.fingerprint.size(), 40);
}

void TestCryptCoreKeys::displaySafe_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString mark(QChar(0xFFFD));
    QTest::newRow("plain stays") << QStringLiteral("Jürgen Müller") << QStringLiteral("Jürgen Müller");
    QTest::newRow("right-to-left override")
        << QStringLiteral("Alice \u202Egro.elpmaxe@ecila\u202C")
        << QStringLiteral("Alice ") + mark + QStringLiteral("gro.elpmaxe@ecila") + mark;
    QTest::newRow("isolates") << QStringLiteral("a\u2066b\u2069")
                              << QStringLiteral("a") + mark + QStringLiteral("b") + mark;
    QTest::newRow("zero width") << QStringLiteral("al\u200Bice") << QStringLiteral("al") + mark + QStringLiteral("ice");
    QTest::newRow("Arabic letter mark") << QStringLiteral("x\u061Cy")
                                        << QStringLiteral("x") + mark + QStringLiteral("y");
    QTest::newRow("newline") << QStringLiteral("Bob\nCarol") << QStringLiteral("Bob Carol");
    QTest::newRow("control") << QStringLiteral("a\x01\x1b[31mb")
                             << QStringLiteral("a") + mark + mark + QStringLiteral("[31mb");
    QTest::newRow("tag outside the basic plane")
        << QString::fromUcs4(U"a\U000E0041b", 3) << QStringLiteral("a") + mark + QStringLiteral("b");
    QTest::newRow("emoji stays") << QString::fromUcs4(U"\U0001F511", 1) << QString::fromUcs4(U"\U0001F511", 1);
}

void TestCryptCoreKeys::displaySafe()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(velmora::displaySafe(input), expected);
}

void TestCryptCoreKeys::keygripsKeptForTheNextRun()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    // A key no listing of this run has seen, so that its keygrips are learned now; and a kept file
    // of lines that are not a fingerprint and a keygrip.
    QVERIFY(makeKey(home, QStringLiteral("Kept Grips <kept@example.org>"), QStringLiteral("future-default")));
    const QString kept = home.homeDir() + QStringLiteral("/velmora-keygrips");
    QVERIFY(writeFile(kept, "not a line\nABC DEF\n0123 4567\n"));

    const velmora::KeyListResult listed = velmora::listKeys(optionsFor(home));
    QVERIFY2(listed.ok(), qPrintable(velmora::errorString(listed.error)));
    QStringList secret;
    for (const velmora::KeyRecord &info : listed.keys) {
        if (info.hasSecretKey)
            secret << info.email;
    }
    QCOMPARE(secret, QStringList{QStringLiteral("kept@example.org")});

    // Each subkey's fingerprint with its keygrip, as the engine works them out.
    QByteArray out;
    QCOMPARE(
        home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--with-keygrip"), QStringLiteral("--list-keys")},
                 QByteArray(), &out),
        0);
    QByteArrayList expected;
    QByteArray fingerprint;
    for (const QByteArray &line : out.split('\n')) {
        const QByteArrayList fields = line.split(':');
        if (fields.size() > 9 && fields.at(0) == "fpr")
            fingerprint = fields.at(9);
        else if (fields.size() > 9 && fields.at(0) == "grp" && !fingerprint.isEmpty())
            expected << fingerprint + ' ' + fields.at(9);
    }
    QCOMPARE(expected.size(), 4);
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArrayList lines = file.readAll().split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(lines, expected);
}

namespace {

const char keptAppDirVariable[] = "VMT_KEPT_KEYGRIPS_APPDIR";

} // namespace

void TestCryptCoreKeys::keptKeygripsReadByTheNextRun()
{
    // The next run: this program again, listing the keyring of the run before.
    if (qEnvironmentVariableIsSet(keptAppDirVariable)) {
        velmora::RunOptions options;
        options.engine = velmora::EngineConfig::forAppDir(qEnvironmentVariable(keptAppDirVariable));
        options.engine.checkEngine();
        const velmora::KeyListResult listed = velmora::listKeys(options);
        QVERIFY2(listed.ok(), qPrintable(velmora::errorString(listed.error)));
        QCOMPARE(listed.keys.size(), 2);
        for (const velmora::KeyRecord &info : listed.keys)
            QCOMPARE(info.hasSecretKey, info.email == QLatin1String("next@example.org"));
        return;
    }

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    QVERIFY(makeKey(home, QStringLiteral("Next Run <next@example.org>"), QStringLiteral("future-default")));
    // The engine notes what it is asked before it runs.
    const QString asked = home.appDir() + QStringLiteral("/engine.args");
    const QString engine = home.appDir() + QStringLiteral("/bin/gpg");
    QVERIFY(QFile::remove(engine));
    QVERIFY(writeFile(engine, "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" + QFile::encodeName(asked) + "'\nexec '" +
                                  QByteArray(VELMORA_TEST_GPG) + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner));
    QVERIFY(velmora::listKeys(optionsFor(home)).ok());
    QVERIFY(QFile::exists(home.homeDir() + QStringLiteral("/velmora-keygrips")));
    QVERIFY(QFile::remove(asked));

    QProcess next;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(keptAppDirVariable), home.appDir());
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(QCoreApplication::applicationFilePath(), {QStringLiteral("keptKeygripsReadByTheNextRun")});
    QVERIFY(next.waitForFinished(60000));
    QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0, next.readAll().constData());
    // Its listing found the own key without the engine working out a keygrip.
    QFile file(asked);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray runs = file.readAll();
    QVERIFY2(runs.contains("--list-keys"), runs.constData());
    QVERIFY2(!runs.contains("--with-keygrip"), runs.constData());
}

QTEST_GUILESS_MAIN(TestCryptCoreKeys)
#include "tst_cryptcore_keys.moc"
