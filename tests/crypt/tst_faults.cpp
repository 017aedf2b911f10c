// Hostile and broken input for the crypt context: each case ends in a clear error or a
// clean refusal, never a crash, a hang or a half-made result.
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "messagecapture.h"
#include "testhome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

#include <sys/un.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC reports the address sanitizer with a predefined macro, Clang through __has_feature. Both
// branches define the same name, so the code below needs to test only one.
#define VELMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call if it shared a line with the defined() check.
#define VELMORA_ASAN 1
#endif
#endif

namespace {

#ifdef VELMORA_ASAN
// The sanitizer run is several times slower and keeps freed memory in quarantine.
constexpr bool underAsan = true;
#else
constexpr bool underAsan = false;
#endif

// Fills size bytes from a generator with a fixed seed, so a row holds the same bytes in each run
// and a failure can be repeated. bounded(256) gives 0 to 255, so zero bytes and bytes above 127
// can occur too.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    // Left uninitialized because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Repeats one 64-byte line, with three two-byte UTF-8 letters in it, as often as it fits whole.
// The result is never longer than size and falls short by less than a line: 16 KiB gives exactly
// 256 lines, 100 bytes would give one.
QByteArray bigText(qint64 size)
{
    const QByteArray line = "The quick brown fox jumps over the lazy dog, 0123456789 \xc3\xa4\xc3\xb6\xc3\xbc.\n";
    QByteArray text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    return text;
}

// Reads this process's resident memory from the kernel's status file. A line such as "VmRSS:
// 12345 kB" loses its first six characters, is trimmed and split at the blank, which leaves 12345.
// The result is -1 when the file cannot be opened or has no such line.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // readAll() reads until the end of the data, which matters because files under /proc report a
    // size of zero.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Where the user has a runtime directory the agent's sockets live there, whatever the keyring's path.
bool agentSocketsInRuntimeDir()
{
    const QString uid = QString::number(::getuid());
    // One of the two directories is enough. The tests that depend on the length of the keyring
    // path skip themselves when this is true, since the path then has no influence on the sockets.
    return QFileInfo(QStringLiteral("/run/user/") + uid).isDir() ||
           QFileInfo(QStringLiteral("/var/run/user/") + uid).isDir();
}

// Bob's keys in source, a home of a short path, and a message for him; empty when that failed.
QByteArray keysAndMessageForBob(TestHome &source)
{
    // The empty array stands for a failure of either step, so a caller checks just once, with
    // isEmpty(), before it goes on.
    return source.importKeys({TestKeys::bobFile}) ? source.encryptFor({TestKeys::bob}, QByteArrayLiteral("hello\n"))
                                                  : QByteArray();
}

// Copies the keys of from's keyring into to's.
bool copyKeys(const TestHome &from, const TestHome &to)
{
    // The first entry is the file of public keys, the second the directory of secret ones, hence
    // the recursive copy. Copying files needs no engine in the target home, which matters where
    // its path is too long for an agent. A cp that cannot start or ends with an error makes the
    // whole copy fail.
    for (const QString &file : {QStringLiteral("pubring.kbx"), QStringLiteral("private-keys-v1.d")}) {
        if (QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-r"), from.homeDir() + QLatin1Char('/') + file, to.homeDir()}) != 0)
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, takes the rows for it from the slot of the same name
// ending in _data, and calls init() and cleanup() around every row. Each test builds its own
// TestHome, so no keyring is shared between cases, and the guard is the only member.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void decryptBrokenInput_data();
    void decryptBrokenInput();
    void bigTextRoundTrip();
    void importThousandKeys();
    void importNothing_data();
    void importNothing();
    void hostileUserIds_data();
    void hostileUserIds();
    void missingEngine();
    void unusableKeyring_data();
    void unusableKeyring();
    void keyringPathTooLongForAgent();
    void agentSocketPathLimit_data();
    void agentSocketPathLimit();
    void passwordNeverInMessages();
    void repeatedCyclesDoNotGrow();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestFaults::init()
{
    // Made anew for each row, so what cleanup() reports belongs to the case that has just run.
    guard = std::make_unique<DialogAnswerer>();
}

void TestFaults::cleanup()
{
    // finish() hands back a text for what the guard met, and an empty one means the test dealt
    // with all its dialogs itself. The check fails the row even when the test body passed.
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestFaults::decryptBrokenInput_data()
{
    QTest::addColumn<QByteArray>("input");

    // This home serves only to make the message and goes away with this function. The test imports
    // the same key file into a home of its own, so the undamaged message would be readable there
    // and just the damage makes decrypt() fail.
    TestHome scratch;
    QVERIFY(scratch.importKeys({TestKeys::bobFile}));
    const QByteArray message =
        scratch.encryptFor({TestKeys::bob}, QByteArray("a secret that must not leak out halfway\n").repeated(200));
    QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));

    QByteArray corrupted = message;
    // Flip characters in the middle of the base64 body, away from the armor lines.
    for (int i = corrupted.size() / 2; i < corrupted.size() / 2 + 40; i += 3) {
        // Line breaks stay, so the line structure of the armor is kept. An 'A' turns into 'B' and
        // anything else into 'A', so each of the 14 positions visited really changes and still
        // holds a base64 character. The damage therefore lies in the encoded data and not in the
        // encoding.
        if (corrupted.at(i) != '\n')
            corrupted[i] = corrupted.at(i) == 'A' ? 'B' : 'A';
    }
    // A whole line of the body left out.
    QByteArray lineMissing = message;
    // The search starts a third of the way in and the line after the break found there is taken
    // out together with its own newline. In "ab\ncd\nef" with a break found at 2, lineStart is 3,
    // the next break is at 5, and 5 + 1 - 3 = 3 characters go, leaving "ab\nef".
    const int lineStart = lineMissing.indexOf('\n', lineMissing.size() / 3) + 1;
    lineMissing.remove(lineStart, lineMissing.indexOf('\n', lineStart) + 1 - lineStart);

    QTest::newRow("binary garbage") << randomBytes(64 * 1024, 7);
    // The zero byte is built by count and value, because a string literal would be read as ending
    // at it.
    QTest::newRow("garbage with a zero byte first") << (QByteArray(1, '\0') + randomBytes(4096, 8));
    // Keeps the opening armor line and loses the closing one, so the input looks right until it
    // stops.
    QTest::newRow("truncated to half") << message.left(message.size() / 2);
    QTest::newRow("armor lines only") << QByteArray("-----BEGIN PGP MESSAGE-----\n\n-----END PGP MESSAGE-----\n");
    QTest::newRow("corrupted body") << corrupted;
    QTest::newRow("a body line missing") << lineMissing;
    QTest::newRow("empty") << QByteArray();
}

// Every row must end the same way: decrypt() returns false, leaves no partial text in output and
// shows exactly one error box. The answer is queued before the call because the box opens while
// decrypt() is still running.
void TestFaults::decryptBrokenInput()
{
    QFETCH(QByteArray, input);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    CryptContext ctx(home.appDir());

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    // Filled beforehand, so the check for an empty output proves that decrypt() cleared it and did
    // not just leave it alone.
    QByteArray output("stale");
    QVERIFY(!ctx.decrypt(input, output));
    QVERIFY(output.isEmpty());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error decrypting:"));
    QVERIFY(!answerer.seen().first().text.isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestFaults::bigTextRoundTrip()
{
    // 50 MiB normally and 10 MiB under the sanitizer, to keep that slower run within bounds.
    const qint64 size = underAsan ? 10 * 1024 * 1024 : 50 * 1024 * 1024;
    const QByteArray text = bigText(size);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    CryptContext ctx(home.appDir());

    QByteArray message;
    QVERIFY(ctx.encrypt({TestKeys::bob}, text, message));
    QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));
    QByteArray plain;
    QVERIFY(ctx.decrypt(message, plain));
    // The sizes come first because two numbers say more about a cut-off result than a failed
    // comparison of the whole text.
    QCOMPARE(plain.size(), text.size());
    QVERIFY(plain == text);
}

void TestFaults::importThousandKeys()
{
    // Eight engines make 125 keys each at once: about a second instead of ten.
    std::vector<std::unique_ptr<TestHome>> makers;
    // Entry i works in the home of makers[i]. Declared after makers, this vector is destroyed
    // first, so when a check fails early the QProcess destructors end their engines before the
    // homes go away.
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int part = 0; part < 8; ++part) {
        makers.push_back(std::make_unique<TestHome>());
        QVERIFY(makers.back()->isValid());
        QByteArray params;
        // Each %commit completes one key, so a single engine run makes all 125. %no-protection
        // avoids a passphrase prompt for each. The names are numbered across all parts: part 7
        // with i = 124 gives 7 * 125 + 124 = 999, so they run from "Many 0" to "Many 999" without
        // a repeat.
        for (int i = 0; i < 125; ++i)
            params += QByteArrayLiteral("Key-Type: eddsa\nKey-Curve: ed25519\nName-Real: Many ") +
                      QByteArray::number(part * 125 + i) +
                      QByteArrayLiteral("\nExpire-Date: 0\n%no-protection\n%transient-key\n%commit\n");
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QStringLiteral(VELMORA_TEST_GPG),
                            {QStringLiteral("--homedir"), makers.back()->homeDir(), QStringLiteral("--batch"),
                             QStringLiteral("--no-auto-check-trustdb"), QStringLiteral("--gen-key")});
        QVERIFY(procs.back()->waitForStarted());
        // QProcess writes only from its event loop: push the parameters now, or the
        // engines would start one after the other as each is waited for.
        procs.back()->write(params);
        QVERIFY(procs.back()->waitForBytesWritten(10000));
        // The end of input tells the engine that the list is complete. With the channel open it
        // would wait for more.
        procs.back()->closeWriteChannel();
    }
    QByteArray keyFile;
    for (size_t part = 0; part < makers.size(); ++part) {
        // Waiting starts only after all eight engines have been started, so the loop takes about
        // as long as the slowest of them and not the sum.
        QVERIFY(procs[part]->waitForFinished(60000));
        QCOMPARE(procs[part]->exitCode(), 0);
        QByteArray exported;
        QCOMPARE(makers[part]->gpg({QStringLiteral("--armor"), QStringLiteral("--export")}, QByteArray(), &exported),
                 0);
        // The file ends up as eight armor blocks in a row, so the count of 1000 below also shows
        // that the import reads on after the first block.
        keyFile += exported;
    }

    TestHome home;
    CryptContext ctx(home.appDir());
    ctx.importKey(keyFile);
    const QList<KeyInfo> keys = ctx.listKeys();
    QCOMPARE(keys.size(), 1000);
    QSet<QString> names;
    for (const KeyInfo &key : keys) {
        QCOMPARE(key.keyId.size(), 16);
        QVERIFY(!key.hasSecretKey);
        names.insert(key.name);
    }
    // A set drops duplicates, so this rules out that one key was listed several times to reach the
    // count above.
    QCOMPARE(names.size(), 1000);
}

void TestFaults::importNothing_data()
{
    QTest::addColumn<QByteArray>("keyData");
    QTest::newRow("empty key file") << QByteArray();
    QTest::newRow("binary garbage") << randomBytes(8192, 11);
    QTest::newRow("armor lines only") << QByteArray(
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n-----END PGP PUBLIC KEY BLOCK-----\n");
    QTest::newRow("half a key") << TestHome::readData(TestKeys::carolFile).left(300);
}

// Carol's key is in the keyring beforehand and must be the only one afterwards, so a bad import
// may neither add a key nor damage what is there. The outcome is read from listKeys(). No answer
// is queued, since importing nothing must not open a dialog.
void TestFaults::importNothing()
{
    QFETCH(QByteArray, keyData);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;
    ctx.importKey(keyData);
    const QList<KeyInfo> keys = ctx.listKeys();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().keyId, TestKeys::carol);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestFaults::hostileUserIds_data()
{
    QTest::addColumn<QByteArray>("userId");
    QTest::newRow("html") << QByteArray("<img src=x onerror=alert(1)><b>Eve</b> &amp;");
    QTest::newRow("control characters") << QByteArray("Eve\x01\x07\x1b[31mred\x7f");
    QTest::newRow("invalid utf-8") << QByteArray("Eve \xff\xfe\xc3 end");
}

void TestFaults::hostileUserIds()
{
    QFETCH(QByteArray, userId);
    TestHome home;
    QVERIFY(home.isValid());
    const QString password = QStringLiteral("hostile-pass");
    {
        // The agent would otherwise spend seconds calibrating its key protection.
        QFile conf(home.homeDir() + QStringLiteral("/gpg-agent.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The agent reads its configuration when it starts, so the line has to be on disk before
        // gpg runs. The end of this block closes the file and sees to that.
        conf.write("s2k-count 65536\n");
    }
    // The engine takes the user id as given; our side must cope with whatever it lists.
    QProcess proc;
    proc.start(QStringLiteral(VELMORA_TEST_GPG),
               {QStringLiteral("--homedir"), home.homeDir(), QStringLiteral("--batch"),
                QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"), password,
                QStringLiteral("--allow-freeform-uid"), QStringLiteral("--quick-gen-key"), QString::fromLatin1(userId),
                QStringLiteral("future-default"), QStringLiteral("default"), QStringLiteral("never")});
    QVERIFY(proc.waitForFinished(60000));
    QVERIFY2(proc.exitCode() == 0, proc.readAllStandardError().constData());
    // A stopped agent holds no cached passphrase, so decrypt() has to ask for it below. The check
    // for exactly one dialog depends on this.
    home.stopAgent();

    CryptContext ctx(home.appDir());
    const QList<KeyInfo> keys = ctx.listKeys();
    QCOMPARE(keys.size(), 1);
    QVERIFY(keys.first().hasSecretKey);
    // How a free-form user id is divided into name and address is left open; the key just must not
    // be listed with both empty.
    QVERIFY(!keys.first().name.isEmpty() || !keys.first().email.isEmpty());

    const QByteArray text("for a key with a strange name\n");
    QByteArray message;
    DialogAnswerer answerer;
    QVERIFY(ctx.encrypt({keys.first().keyId}, text, message));
    // Queued after encrypt() on purpose: encryption needs no passphrase, and the count of one
    // dialog below covers both calls.
    answerer.enqueue(DialogAnswerer::acceptInput(password));
    QByteArray plain;
    QVERIFY(ctx.decrypt(message, plain));
    QCOMPARE(plain, text);
    QCOMPARE(answerer.seen().size(), 1);
    const QString label = answerer.seen().first().text;
    // The user id reaches the rich-text label only escaped: no tag of its own survives.
    QVERIFY2(!label.contains(QLatin1String("<img")) && !label.contains(QLatin1String("<b>Eve")), qPrintable(label));
    QVERIFY(answerer.unexpected().isEmpty());
}

// Without an engine, listing gives an empty list and importing does nothing and stays silent,
// while encrypt() and decrypt() each return false, empty their output and show one box. The order
// of the titles seen shows which call opened which box.
void TestFaults::missingEngine()
{
    TestHome home(TestHome::Options{QString(), false, true, true});
    QVERIFY(home.isValid());
    CryptContext ctx(home.appDir());
    QVERIFY(ctx.listKeys().isEmpty());
    DialogAnswerer answerer;
    ctx.importKey(TestHome::readData(TestKeys::carolFile));
    QVERIFY(ctx.listKeys().isEmpty());

    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    QByteArray out("stale");
    QVERIFY(!ctx.encrypt({TestKeys::carol}, QByteArrayLiteral("text"), out));
    QVERIFY(out.isEmpty());
    // encrypt() has just emptied the array, so it is filled again to give decrypt() something to
    // clear.
    out = "stale";
    QVERIFY(!ctx.decrypt(QByteArrayLiteral("-----BEGIN PGP MESSAGE-----\n"), out));
    QVERIFY(out.isEmpty());
    // Both refusals reach the user, not only the debug output.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Error encrypting:"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Error decrypting:"));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestFaults::unusableKeyring_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain file") << QStringLiteral("file");
    QTest::newRow("cannot be created") << QStringLiteral("uncreatable");
}

// A keyring directory that cannot be used must be logged when the context is built and must then
// make each operation fail cleanly. The context is held by pointer so that it can be built inside
// the capture's block and used after the capture has ended.
void TestFaults::unusableKeyring()
{
    QFETCH(QString, kind);
    TestHome home(TestHome::Options{QString(), true, true, false});
    QVERIFY(home.isValid());
    // The row called "file" selects the plain file and any other value the directory that cannot
    // be created.
    QVERIFY(home.breakKeyring(kind == QLatin1String("file") ? TestHome::KeyringFault::PlainFile
                                                            : TestHome::KeyringFault::Uncreatable));

    std::unique_ptr<CryptContext> ctx;
    {
        MessageCapture log(MessageCapture::Kinds::All);
        ctx = std::make_unique<CryptContext>(home.appDir());
        // The log has to name the path, or nobody could tell which directory is at fault.
        QVERIFY2(log.joined().contains(home.homeDir()), qPrintable(log.joined()));
    }
    QVERIFY(ctx->listKeys().isEmpty());
    DialogAnswerer answerer;
    ctx->importKey(TestHome::readData(TestKeys::carolFile));
    QVERIFY(ctx->listKeys().isEmpty());

    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    QByteArray out;
    QVERIFY(!ctx->encrypt({TestKeys::carol}, QByteArrayLiteral("text"), out));
    QVERIFY(out.isEmpty());
    QVERIFY(!ctx->decrypt(QByteArrayLiteral("garbage"), out));
    QVERIFY(out.isEmpty());
    // Looser than the check in missingEngine(): at least one refusal must reach the user, without
    // fixing how many or under which title.
    QVERIFY(!answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    // Nothing was made where the keyring should be.
    QCOMPARE(QFileInfo(home.homeDir()).isDir(), false);
}

void TestFaults::keyringPathTooLongForAgent()
{
    if (agentSocketsInRuntimeDir())
        QSKIP("the agent's sockets live in the runtime directory here");

    // Bob's keys, made in a short home and copied into one whose path is too long.
    TestHome source;
    const QByteArray message = keysAndMessageForBob(source);
    QVERIFY(!message.isEmpty());

    TestHome home(TestHome::Options{
        QStringLiteral("a-folder-name-that-is-rather-long/and-another-one-of-the-same-kind/app"), true, true, true});
    QVERIFY(home.isValid());
    // Measured in encoded bytes and not in characters, because the limit on a socket path counts
    // bytes. The check makes sure that the folder names above really produce a long path.
    QVERIFY(QFile::encodeName(home.homeDir()).size() > 90);
    QVERIFY(copyKeys(source, home));

    std::unique_ptr<CryptContext> ctx;
    {
        MessageCapture log(MessageCapture::Kinds::All);
        ctx = std::make_unique<CryptContext>(home.appDir());
        const QString all = log.joined();
        // The problem is reported as soon as the context is built, before any operation needs the
        // agent.
        QVERIFY2(all.contains(QLatin1String("too long")) && all.contains(home.homeDir()), qPrintable(all));
    }

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    QByteArray plain;
    QVERIFY(!ctx->decrypt(message, plain));
    QVERIFY(plain.isEmpty());
    QCOMPARE(answerer.seen().size(), 1);
    const QString text = answerer.seen().first().text;
    // The box shown to the user has to give the cause and the path as well, not just say that
    // decrypting failed.
    QVERIFY2(text.contains(QLatin1String("too long")) && text.contains(home.homeDir()), qPrintable(text));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestFaults::agentSocketPathLimit_data()
{
    QTest::addColumn<int>("overBy");
    QTest::newRow("at the limit") << 0;
    QTest::newRow("one byte over") << 1;
}

// The longest keyring path the agent's sockets allow works; one byte more is named in the error.
void TestFaults::agentSocketPathLimit()
{
    QFETCH(int, overBy);
    if (agentSocketsInRuntimeDir())
        QSKIP("the agent's sockets live in the runtime directory here");

    TestHome source;
    const QByteArray message = keysAndMessageForBob(source);
    QVERIFY(!message.isEmpty());

    // sun_path less the NUL, one spare byte and the longest socket name, "/S.gpg-agent.browser".
    const int limit = int(sizeof(sockaddr_un::sun_path)) - 2 - 20;
    // On Linux sun_path has 108 bytes, so limit is 108 - 2 - 20 = 86. The fixed parts of the path
    // take 16 + 6 = 22, which leaves a folder name of 64 letters at the limit and 65 for one byte
    // over.
    const int fixed = int(QByteArray("/tmp/vmt-XXXXXX/").size() + QByteArray("/keydb").size());
    TestHome home(TestHome::Options{QString(limit + overBy - fixed, QLatin1Char('a')), true, true, true});
    QVERIFY(home.isValid());
    // Guards the sum above: if the temporary folder or the keyring's name differs from what was
    // assumed, the test stops here instead of trying a wrong length.
    QCOMPARE(QFile::encodeName(home.homeDir()).size(), limit + overBy);
    QVERIFY(copyKeys(source, home));

    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;
    // At the limit no box is expected, so none gets an answer and any that opens fails the test.
    if (overBy > 0)
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    QByteArray plain;
    QCOMPARE(ctx.decrypt(message, plain), overBy == 0);
    QCOMPARE(answerer.seen().size(), overBy > 0 ? 1 : 0);
    if (overBy > 0) {
        const QString text = answerer.seen().first().text;
        QVERIFY2(text.contains(QLatin1String("too long")) && text.contains(home.homeDir()), qPrintable(text));
    } else {
        QCOMPARE(plain, QByteArrayLiteral("hello\n"));
    }
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestFaults::passwordNeverInMessages()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    const QByteArray message = home.encryptFor({TestKeys::alice}, QByteArrayLiteral("top secret\n"));
    QVERIFY(!message.isEmpty());
    const QString wrong = QStringLiteral("wrong-guess-4711");

    // Capturing starts before the context exists, so messages from its constructor are searched
    // too.
    MessageCapture log(MessageCapture::Kinds::All);
    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;
    // The wrong password comes first, so decrypt() has to ask again. Both the rejected and the
    // accepted one then have had a chance to show up in a message.
    answerer.enqueue(DialogAnswerer::acceptInput(wrong));
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    QByteArray plain;
    QVERIFY(ctx.decrypt(message, plain));
    QCOMPARE(plain, QByteArrayLiteral("top secret\n"));
    // A failed one as well, so the error paths speak too.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    QVERIFY(!ctx.decrypt(QByteArrayLiteral("no message"), plain));
    QVERIFY(answerer.unexpected().isEmpty());

    for (const QByteArray &line : log.lines()) {
        // Log lines are bytes, so the passwords are converted to UTF-8 before the search.
        QVERIFY2(!line.contains(TestKeys::alicePass.toUtf8()) && !line.contains(wrong.toUtf8()), line.constData());
    }
    for (const DialogAnswerer::Seen &seen : answerer.seen()) {
        QVERIFY(!seen.text.contains(TestKeys::alicePass));
        QVERIFY(!seen.text.contains(wrong));
    }
}

void TestFaults::repeatedCyclesDoNotGrow()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    CryptContext ctx(home.appDir());
    // The size matters for the limit at the end: one copy of this text left behind in each of 200
    // cycles would add 200 * 16 = 3200 kB, which is over the 2048 kB allowed.
    const QByteArray text = bigText(16 * 1024);
    const auto cycle = [&] {
        QByteArray message;
        QByteArray plain;
        return ctx.encrypt({TestKeys::bob}, text, message) && ctx.decrypt(message, plain) && plain == text;
    };
    // The first cycles load libraries and fill caches that stay for good. They run before the
    // first measurement so that this one-time growth is not taken for a leak.
    for (int i = 0; i < 20; ++i)
        QVERIFY(cycle());
    const qint64 before = residentKb();
    for (int i = 0; i < 200; ++i)
        QVERIFY(cycle());
    const qint64 after = residentKb();
    qInfo("resident memory before %lld kB, after 200 cycles %lld kB", before, after);
    // Under the sanitizer freed blocks sit in quarantine, and its leak check speaks instead.
    if (!underAsan)
        QVERIFY2(after - before < 2048, qPrintable(QStringLiteral("grew by %1 kB").arg(after - before)));
}

// The dialogs need an application object, which this macro creates before it runs the slots. The
// moc output is included below because the class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
