#include "cryptcontext.h"
#include "cryptcore.h"
#include "cryptfiles.h"
#include "resettingdaemon.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <future>
#include <thread>

using namespace velmora;

namespace {

// Answers with fixed passwords in turn, and counts what it was asked.
class ScriptedProvider : public PassphraseProvider
{
public:
    explicit ScriptedProvider(QList<QByteArray> answers) : m_answers(std::move(answers)) {}

    // Writes down the request before it looks for an answer, so a refused question is counted as
    // well. With no answers left it returns false, which the core takes as cancelling.
    bool providePassphrase(const Request &request, QByteArray &passphrase) override
    {
        requests.append(request);
        threads.append(QThread::currentThread());
        if (m_answers.isEmpty())
            return false;
        passphrase = m_answers.takeFirst();
        return true;
    }
    void passphraseRejected() override { ++rejected; }

    QList<Request> requests;
    // Only compared, never followed: the worker's thread object may be gone by the time the test
    // looks.
    QList<QThread *> threads;
    int rejected = 0;

private:
    QList<QByteArray> m_answers;
};

// The options keep the bare pointer to the provider, so it has to outlive every run made with
// them.
RunOptions optionsFor(const TestHome &home, PassphraseProvider *provider = nullptr)
{
    RunOptions options;
    options.engine = EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    options.passphrase = provider;
    return options;
}

// Opening for writing empties the file first, so each call replaces the whole configuration, and
// an empty array clears it. The file is closed on return, before the next engine run reads it.
bool writeConf(const TestHome &home, const QByteArray &lines)
{
    QFile conf(home.homeDir() + QStringLiteral("/gpg.conf"));
    return conf.open(QIODevice::WriteOnly) && conf.write(lines) == lines.size();
}

// Recipients' key ids as the gpg command lists the message's packets.
QStringList recipientsOf(const TestHome &home, const QByteArray &message)
{
    QByteArray out, err;
    // With --list-only gpg does not try to decrypt, so no passphrase comes into it. The exit code
    // is left aside, as only the listing counts.
    home.gpg({QStringLiteral("--list-packets"), QStringLiteral("--list-only")}, message, &out, &err);
    QStringList ids;
    for (const QByteArray &line : (out + err).split('\n')) {
        // "keyid " has 6 characters, so the id's 16 hex digits begin at + 6. A line without the
        // word gives no id.
        const qsizetype at = line.indexOf("keyid ");
        if (line.contains("pubkey enc packet") && at >= 0)
            ids.append(QString::fromLatin1(line.mid(at + 6, 16)));
    }
    return ids;
}

} // namespace

class TestCryptCore : public QObject
{
    Q_OBJECT

private slots:
    void decryptOnWorkerThreadAsksProvider_data();
    void decryptOnWorkerThreadAsksProvider();
    void cancelledBeforeStart();
    void cancelWhileEngineWorks();
    void outputLimitStopsEngine();
    void keyringConfigCannotWeaken_data();
    void keyringConfigCannotWeaken();
    void keyringChangedSinceListing_data();
    void keyringChangedSinceListing();
    void tamperedMessageFails();
    void agentThatResets();
    void armorAsTheEngineMakesIt_data();
    void armorAsTheEngineMakesIt();
    void armorOfTheKeyringKept_data();
    void armorOfTheKeyringKept();
    void inputInPieces_data();
    void inputInPieces();
};

void TestCryptCore::decryptOnWorkerThreadAsksProvider_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<bool>("decrypted");
    QTest::addColumn<int>("rejected");

    const QByteArray right = TestKeys::alicePass.toUtf8();
    QTest::newRow("right") << QList<QByteArray>{right} << true << 0;
    // One rejection for two questions: the provider hears about "nope" before it is asked again.
    QTest::newRow("wrong then right") << QList<QByteArray>{"nope", right} << true << 1;
    // The third wrong answer is reported as rejected too, and then the run ends without a fourth
    // question.
    QTest::newRow("three wrong") << QList<QByteArray>{"a", "b", "c"} << false << 3;
    // The first question is refused. As no password was given, none can be rejected.
    QTest::newRow("cancelled") << QList<QByteArray>{} << false << 0;
}

void TestCryptCore::decryptOnWorkerThreadAsksProvider()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(bool, decrypted);
    QFETCH(int, rejected);

    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    QByteArray message;
    // The imported key has no trust set, and without this trust model gpg would not simply encrypt
    // to it.
    QCOMPARE(home.gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("--armor"),
                       QStringLiteral("--encrypt"), QStringLiteral("-r"), TestKeys::alice},
                      "secret\n", &message),
             0);

    ScriptedProvider provider(answers);
    const RunOptions options = optionsFor(home, &provider);
    // The lambda holds references to options and message and runs on a thread of its own, while
    // this one waits.
    auto future = std::async(std::launch::async, [&] { return decrypt(options, message); });
    // get() waits for the worker to finish, so the provider's lists can be read below without a
    // lock.
    const DecryptResult result = future.get();

    QCOMPARE(result.ok(), decrypted);
    // A failed run must not leave a part of the text behind.
    QCOMPARE(result.output, decrypted ? QByteArray("secret\n") : QByteArray());
    QCOMPARE(provider.rejected, rejected);
    // Guards the first() calls that follow.
    QVERIFY(!provider.requests.isEmpty());
    QVERIFY(provider.requests.first().userIdHint.contains(QStringLiteral("Alice Example")));
    QVERIFY(!provider.requests.first().symmetric);
    // Starts at 1 because the first question has no earlier answer that could have been bad.
    for (int i = 1; i < provider.requests.size(); ++i)
        QVERIFY(provider.requests.at(i).previousWasBad);
    for (QThread *thread : provider.threads)
        QVERIFY(thread != QThread::currentThread());
    if (answers.isEmpty())
        QVERIFY(result.cancelled());
}

void TestCryptCore::cancelledBeforeStart()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    Cancellation cancel;
    // Set before any call is made, so each of the three has to notice it without engine progress
    // to prompt it.
    cancel.cancel();
    RunOptions options = optionsFor(home);
    options.cancel = &cancel;
    QVERIFY(listKeys(options).cancelled());
    QVERIFY(encrypt(options, {TestKeys::carol}, "text").cancelled());
    QVERIFY(importKeys(options, TestHome::readData(TestKeys::bobFile)).cancelled());
    options.cancel = nullptr;
    // The same options work once the cancellation is taken away. Exactly one key, Carol's, also
    // shows that the cancelled import of Bob's key changed nothing.
    QCOMPARE(listKeys(options).keys.size(), 1);
}

void TestCryptCore::cancelWhileEngineWorks()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    // Incompressible input large enough that the engine is still busy when the cancel comes.
    const QByteArray input = randomBytes(64 * 1024 * 1024);
    Cancellation cancel;
    RunOptions options = optionsFor(home);
    options.cancel = &cancel;
    std::promise<void> progressed;
    bool signalled = false;
    options.progress = [&](qint64, qint64) {
        if (!signalled) {
            signalled = true;
            progressed.set_value();
        }
    };
    auto future = std::async(std::launch::async, [&] { return encrypt(options, {TestKeys::bob}, input); });
    // Cancel once the engine has begun, or after a moment if it reports no progress.
    progressed.get_future().wait_for(std::chrono::seconds(2));
    cancel.cancel();
    QVERIFY(future.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    const EncryptResult result = future.get();
    QVERIFY2(result.cancelled(), qPrintable(errorString(result.error)));
    QVERIFY(result.output.isEmpty());
}

void TestCryptCore::outputLimitStopsEngine()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    // A few KB that expand to 64 MiB.
    QByteArray bomb;
    // A long run of one letter packs extremely well, which is what makes the message so small.
    QCOMPARE(home.gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("--compress-level"),
                       QStringLiteral("9"), QStringLiteral("--encrypt"), QStringLiteral("-r"), TestKeys::bob},
                      QByteArray(64 * 1024 * 1024, 'A'), &bomb),
             0);
    // Keeps the message itself well under the 1 MiB limit set below, so only what it expands to
    // can exceed that limit. 64 MiB from 200 KiB is a factor of more than 300.
    QVERIFY(bomb.size() < 200 * 1024);

    RunOptions options = optionsFor(home);
    options.outputLimit = 1024 * 1024;
    const DecryptResult result = decrypt(options, bomb);
    // The limit has a flag of its own, so a caller can tell it from a damaged message.
    QVERIFY(result.outputTooLarge);
    QVERIFY(!result.ok());
    QVERIFY(result.output.isEmpty());

    // Twice the size of the text. The same message now decrypts whole, so the limit alone stopped
    // the first run.
    options.outputLimit = 128 * 1024 * 1024;
    const DecryptResult whole = decrypt(options, bomb);
    QVERIFY(whole.ok());
    QCOMPARE(whole.output.size(), 64 * 1024 * 1024);
}

void TestCryptCore::keyringConfigCannotWeaken_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<bool>("encrypts");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("listed");

    // Each case once as an engine-only caller has it, and once after a listing of the keyring,
    // whose keys the check of the message then takes instead of looking them up.
    const auto row = [](const char *name, const QByteArray &conf, bool encrypts, int code) {
        for (const bool listed : {false, true})
            QTest::addRow("%s%s", name, listed ? " (listed)" : "") << conf << encrypts << code << listed;
    };
    row("encrypt-to adds no recipient", "encrypt-to " + TestKeys::carol.toLatin1() + "\n", true, GPG_ERR_NO_ERROR);
    row("dry-run is no success", "dry-run\n", false, GPG_ERR_NO_DATA);
    // A group named as the engine is given the chosen key (by fingerprint or by key id) replaces it.
    const QByteArray bob = TestKeys::bobFingerprint.toLatin1();
    const QByteArray carol = "D8C1C23D155A23753C668B746D3D14D1ACC18450";
    const auto groups = [&](const QByteArray &members) {
        return "group " + bob + "=" + members + "\ngroup 0x148551B379FD0A9A=" + members +
               "\ngroup 148551B379FD0A9A=" + members + "\n";
    };
    row("group redirects", groups(carol), false, GPG_ERR_CONFLICT);
    row("group adds", groups(bob + " " + carol), false, GPG_ERR_CONFLICT);
    row("group of the same key", groups(bob), true, GPG_ERR_NO_ERROR);
    row("hidden-encrypt-to adds no recipient", "hidden-encrypt-to " + carol + "\n", true, GPG_ERR_NO_ERROR);
    row("default-recipient adds no recipient", "default-recipient " + carol + "\n", true, GPG_ERR_NO_ERROR);
    row("throw-keyids cannot be checked", "throw-keyids\n", false, GPG_ERR_CONFLICT);
}

void TestCryptCore::keyringConfigCannotWeaken()
{
    QFETCH(QByteArray, conf);
    QFETCH(bool, encrypts);
    QFETCH(int, code);
    QFETCH(bool, listed);

    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile, TestKeys::carolFile}));
    if (listed)
        QCOMPARE(listKeys(optionsFor(home)).keys.size(), 2);
    QVERIFY(writeConf(home, conf));

    const EncryptResult result = encrypt(optionsFor(home), {TestKeys::bob}, "for Bob only\n");
    QCOMPARE(result.ok(), encrypts);
    QCOMPARE(int(gpgme_err_code(result.error)), code);
    if (!encrypts) {
        QVERIFY(result.output.isEmpty());
        QCOMPARE(result.recipientsChanged, code == GPG_ERR_CONFLICT);
        // Signing as well takes the same way.
        if (code == GPG_ERR_CONFLICT) {
            const EncryptResult signedToo =
                encryptAndSign(optionsFor(home), {TestKeys::bob}, TestKeys::bobFingerprint, "for Bob only\n");
            QCOMPARE(int(gpgme_err_code(signedToo.error)), code);
            QVERIFY(signedToo.output.isEmpty());
            // And a file, binary, leaves no file behind.
            QTemporaryDir dir;
            const QString input = dir.filePath(QStringLiteral("plain.txt"));
            QVERIFY(TestHome::writeFile(input, "for Bob only\n"));
            const EncryptFileResult file =
                encryptFile(optionsFor(home), {TestKeys::bob}, input, input + QStringLiteral(".gpg"), false);
            QCOMPARE(int(gpgme_err_code(file.error)), code);
            QVERIFY(!QFileInfo::exists(input + QStringLiteral(".gpg")));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain.txt")});
        }
        return;
    }
    QVERIFY(writeConf(home, QByteArray()));
    // Bob's encryption subkey is the only recipient.
    QCOMPARE(recipientsOf(home, result.output).size(), 1);
}

void TestCryptCore::keyringChangedSinceListing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("code");

    QTest::newRow("key deleted") << QStringLiteral("delete") << QStringList{TestKeys::bob, TestKeys::carol}
                                 << int(GPG_ERR_NO_PUBKEY);
    QTest::newRow("new encryption subkey")
        << QStringLiteral("subkey") << QStringList{TestKeys::bobFingerprint, TestKeys::carol} << int(GPG_ERR_NO_ERROR);
    QTest::newRow("sign-only key") << QString() << QStringList{TestKeys::bob, TestKeys::dave}
                                   << int(GPG_ERR_UNUSABLE_PUBKEY);
}

// The keys a listing showed go stale when something else changes the keyring: the engine's own
// refusals and the keys as they are now decide, as they would without the listing.
void TestCryptCore::keyringChangedSinceListing()
{
    QFETCH(QString, change);
    QFETCH(QStringList, ids);
    QFETCH(int, code);

    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile, TestKeys::carolFile, TestKeys::daveFile}));
    QCOMPARE(listKeys(optionsFor(home)).keys.size(), 3);
    const QString carolFingerprint = QStringLiteral("D8C1C23D155A23753C668B746D3D14D1ACC18450");
    if (change == QLatin1String("delete")) {
        QCOMPARE(home.gpg({QStringLiteral("--yes"), QStringLiteral("--delete-keys"), carolFingerprint}), 0);
    } else if (change == QLatin1String("subkey")) {
        QCOMPARE(home.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                           QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-add-key"),
                           TestKeys::bobFingerprint, QStringLiteral("cv25519"), QStringLiteral("encr")}),
                 0);
    }

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("plain.txt"));
    QVERIFY(TestHome::writeFile(input, "for the keys as they are now\n"));
    for (const bool file : {false, true}) {
        EncryptResult result;
        if (file)
            result = encryptFile(optionsFor(home), ids, input, input + QStringLiteral(".asc"), true);
        else
            result = encrypt(optionsFor(home), ids, "for the keys as they are now\n");
        QCOMPARE(int(gpgme_err_code(result.error)), code);
        const QByteArray message = file ? TestHome::readFile(input + QStringLiteral(".asc")) : result.output;
        if (code == GPG_ERR_NO_PUBKEY) {
            QCOMPARE(result.invalidRecipients, QStringList{TestKeys::carol});
            QCOMPARE(result.detail, QStringLiteral("no key for ") + TestKeys::carol);
        } else if (code == GPG_ERR_UNUSABLE_PUBKEY) {
            // Named by fingerprint, and in words.
            QCOMPARE(result.invalidRecipients, QStringList{QStringLiteral("344C81E6456C3071156780B9CF18B41B4BBB675A")});
            QVERIFY2(result.invalidNamed.join(QString()).contains(QStringLiteral("Dave Signer")),
                     qPrintable(result.invalidNamed.join(QStringLiteral(", "))));
        } else {
            QVERIFY(result.ok());
            // Bob's newest encryption subkey, which the listing did not show, and Carol's.
            const QStringList recipients = recipientsOf(home, message);
            QCOMPARE(recipients.size(), 2);
            QVERIFY(recipients.contains(QStringLiteral("FAAF7CAC6B511B36")));
            QVERIFY(!recipients.contains(QStringLiteral("14C44DD779F8E736")));
        }
        if (!result.ok())
            QVERIFY(!QFileInfo::exists(input + QStringLiteral(".asc")));
        QFile::remove(input + QStringLiteral(".asc"));
    }
}

void TestCryptCore::tamperedMessageFails()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    // Short enough for one packet: a flipped bit in a length header would only break the parse.
    const QByteArray plain = QByteArray(400, 'x') + "\n";
    QByteArray message;
    // Without compression the 401 bytes of text stay 401 bytes. Packed, the run of x would shrink
    // to a few, and there would be no byte 200 from the end to change.
    QCOMPARE(home.gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("--compress-algo"),
                       QStringLiteral("none"), QStringLiteral("--encrypt"), QStringLiteral("-r"), TestKeys::bob},
                      plain, &message),
             0);
    const RunOptions options = optionsFor(home);
    QCOMPARE(decrypt(options, message).output, plain);

    // One flipped bit inside the encrypted text: the engine itself accepts it when told to
    // ignore integrity errors.
    QByteArray tampered = message;
    // 200 bytes from the end lies well inside the encrypted text, away from the headers at the
    // front and the integrity code at the very end.
    tampered[tampered.size() - 200] = char(tampered.at(tampered.size() - 200) ^ 1);
    QVERIFY(writeConf(home, "ignore-mdc-error\n"));
    QByteArray byGpg;
    home.gpg({QStringLiteral("--decrypt")}, tampered, &byGpg);
    // The engine hands out changed text under this option. That makes the check below meaningful:
    // the refusal must come from the core, as the engine alone would let the text through.
    QVERIFY(!byGpg.isEmpty());
    QVERIFY(byGpg != plain);

    // The options were made before gpg.conf was written. That does not matter, as the engine reads
    // the file anew at each start.
    const DecryptResult result = decrypt(options, tampered);
    QVERIFY(!result.ok());
    // A damaged message has its own flag, apart from a wrong key or password.
    QVERIFY2(result.integrityFailure, qPrintable(errorString(result.error)));
    QVERIFY(result.output.isEmpty());
    // An intact message still decrypts under that configuration.
    QCOMPARE(decrypt(options, message).output, plain);
}

// An agent that ends the connection with a reset once asked, as one shutting down does: the
// listing survives it.
void TestCryptCore::agentThatResets()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    const ResettingDaemon agent(home, QStringLiteral("agent-socket"));
    QVERIFY(agent.isListening());
    const RunOptions options = optionsFor(home);
    const KeyListResult listed = listKeys(options);
    QVERIFY2(listed.ok(), gpgme_strerror(listed.error));
    QCOMPARE(listed.keys.size(), 1);
}

void TestCryptCore::armorAsTheEngineMakesIt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("signing");
    QTest::newRow("empty") << QByteArray() << false;
    // Messages for Bob whose packets leave each remainder by three (157 bytes and the letters),
    // and messages of whole lines (192 bytes) and around them.
    for (const int size : {1, 2, 3, 33, 34, 35, 36, 37})
        QTest::addRow("%d letters", size) << randomBytes(size).toBase64().left(size) << false;
    QTest::newRow("signed too") << QByteArray("signed and sealed\n") << true;
    // Many writes of the engine, and pieces that end inside a line and inside a group of three.
    QTest::newRow("3 MiB") << randomBytes(3 * 1024 * 1024 + 7).toBase64() << false;
}

// The message is armored on this side, as the engine would have armored it: byte for byte what
// gpg makes of the same packets, which gpg itself reads back.
void TestCryptCore::armorAsTheEngineMakesIt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, signing);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    const EncryptResult result = signing
                                     ? encryptAndSign(optionsFor(home), {TestKeys::bob}, TestKeys::bobFingerprint, text)
                                     : encrypt(optionsFor(home), {TestKeys::bob}, text);
    QVERIFY2(result.ok(), qPrintable(errorString(result.error)));
    const QByteArray &message = result.output;

    QByteArray binary;
    QCOMPARE(home.gpg({QStringLiteral("--dearmor")}, message, &binary), 0);
    QVERIFY(!binary.isEmpty());
    // gpg's own armor of those packets, under the name of a message.
    QByteArray gpgArmor;
    QCOMPARE(home.gpg({QStringLiteral("--enarmor")}, binary, &gpgArmor), 0);
    QVERIFY(gpgArmor.startsWith("-----BEGIN PGP ARMORED FILE-----\n"));
    const qsizetype body = gpgArmor.indexOf("\n\n") + 2;
    QVERIFY(body > 2);
    gpgArmor = "-----BEGIN PGP MESSAGE-----\n\n" + gpgArmor.mid(body);
    gpgArmor.replace("-----END PGP ARMORED FILE-----\n", "-----END PGP MESSAGE-----\n");
    QCOMPARE(message, gpgArmor);

    QByteArray plain;
    QCOMPARE(home.gpg({QStringLiteral("--decrypt")}, message, &plain), 0);
    QCOMPARE(plain, text);
    // gpg checks the checksum: a wrong one is refused.
    const qsizetype checksum = message.lastIndexOf("\n=") + 2;
    QByteArray broken = message;
    broken[checksum + 1] = broken.at(checksum + 1) == 'A' ? 'B' : 'A';
    QVERIFY(home.gpg({QStringLiteral("--dearmor")}, broken, &binary) != 0);
}

// A keyring whose gpg.conf has the engine armor its output: one armor, not armor armored again.
void TestCryptCore::armorOfTheKeyringKept_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QByteArray>("header"); // an armor header line the message must carry
    QTest::newRow("armor") << QByteArray("armor\n") << QByteArray();
    QTest::newRow("comment") << QByteArray("comment Sent with care\n") << QByteArray("\nComment: Sent with care\n");
    QTest::newRow("emit-version") << QByteArray("emit-version\n") << QByteArray("\nVersion: GnuPG");
    QTest::newRow("comment taken back") << QByteArray("comment Sent with care\nno-comments\n") << QByteArray();
}

// What the keyring's gpg.conf makes of the engine's armor stays in the message.
void TestCryptCore::armorOfTheKeyringKept()
{
    QFETCH(QByteArray, conf);
    QFETCH(QByteArray, header);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    QVERIFY(writeConf(home, conf));
    const QByteArray text = "armored by the engine\n";
    const EncryptResult result = encrypt(optionsFor(home), {TestKeys::bob}, text);
    QVERIFY2(result.ok(), qPrintable(errorString(result.error)));
    QVERIFY(result.output.startsWith("-----BEGIN PGP MESSAGE-----\n"));
    QCOMPARE(result.output.count("-----BEGIN"), 1);
    if (!header.isEmpty())
        QVERIFY2(result.output.contains(header), result.output.constData());
    else
        QVERIFY(result.output.startsWith("-----BEGIN PGP MESSAGE-----\n\n"));
    QByteArray plain;
    QCOMPARE(home.gpg({QStringLiteral("--decrypt")}, result.output, &plain), 0);
    QCOMPARE(plain, text);
}

void TestCryptCore::inputInPieces_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::newRow("encrypted") << QString() << QList<QByteArray>{};
    // A rejected password runs the engine again: it reads the same bytes from their start.
    QTest::newRow("signed, password asked again")
        << TestKeys::aliceFingerprint << QList<QByteArray>{"nope", TestKeys::alicePass.toUtf8()};
}

// An input made piece by piece as the engine reads it: each piece is made once, and the message
// holds all of them in their order.
void TestCryptCore::inputInPieces()
{
    QFETCH(QString, signer);
    QFETCH(QList<QByteArray>, answers);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::bobFile}));
    const QByteArray text = randomBytes(300 * 1024).toBase64() + '\n';
    constexpr qsizetype pieceSize = 7777;
    qsizetype at = 0;
    int asked = 0;
    QList<QThread *> threads;
    const Input input(
        [&] {
            ++asked;
            threads.append(QThread::currentThread());
            const QByteArray piece = text.mid(at, pieceSize);
            at += piece.size();
            return piece;
        },
        text.size(), text.size());
    ScriptedProvider provider(answers);
    const RunOptions options = optionsFor(home, &provider);
    auto future = std::async(std::launch::async, [&] {
        return signer.isEmpty() ? encrypt(options, {TestKeys::bob}, input)
                                : encryptAndSign(options, {TestKeys::bob}, signer, input);
    });
    const EncryptResult result = future.get();
    QVERIFY2(result.ok(), qPrintable(errorString(result.error)));
    QCOMPARE(provider.rejected, answers.isEmpty() ? 0 : 1);
    QCOMPARE(asked, int((text.size() + pieceSize - 1) / pieceSize) + 1);
    for (QThread *thread : threads)
        QVERIFY(thread != QThread::currentThread());

    QByteArray plain;
    QCOMPARE(home.gpg({QStringLiteral("--decrypt")}, result.output, &plain), 0);
    QCOMPARE(plain, text);
}

QTEST_GUILESS_MAIN(TestCryptCore)
#include "tst_cryptcore.moc"
