/*
 * Checks what CryptContext sets up in throwaway application folders and what it writes to the log.
 * Except for debugSwitch(), the tests build a TestHome, construct a context on its application
 * folder and compare paths, files, listed keys or messages with what is expected. MessageCapture
 * collects the log lines, so where it is created decides whether those of the constructor count.
 * init() and cleanup() put a fresh DialogAnswerer around every row. portableEngine() also changes
 * the environment and starts an agent, and sets both back at its end.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "messagecapture.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <memory>

class TestCryptContext : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pathsFromApplicationDirectory_data();
    void pathsFromApplicationDirectory();
    void createsKeyringWithoutAgentCache();
    void turnsOffCacheInExistingAgentConf_data();
    void turnsOffCacheInExistingAgentConf();
    void unusableEngine_data();
    void unusableEngine();
    void reportError_data();
    void reportError();
    void debugSwitch_data();
    void debugSwitch();
    void portableEngine_data();
    void portableEngine();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestCryptContext::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

// A text from finish() means that the guard had to step in. A failure in cleanup() still counts
// against the row that just ran, so an unexpected dialog is reported where it came up.
void TestCryptContext::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestCryptContext::pathsFromApplicationDirectory_data()
{
    QTest::addColumn<QString>("appSubdir");
    QTest::newRow("temporary folder") << QString();
    QTest::newRow("non-ASCII directory") << QStringLiteral("velmöra-Ωμέγα-дир");
}

void TestCryptContext::pathsFromApplicationDirectory()
{
    QFETCH(QString, appSubdir);
    TestHome::Options options;
    options.appSubdir = appSubdir;
    // Leaves out the keyring folder, so its presence further down shows that the context made it.
    options.withKeydb = false;
    TestHome home(options);
    QVERIFY(home.isValid());

    // Created before the context, so that complaints from the constructor are caught too.
    MessageCapture messages;
    CryptContext ctx(home.appDir());
    QCOMPARE(ctx.enginePath(), home.appDir() + QStringLiteral("/bin/gpg"));
    QCOMPARE(ctx.homeDir(), home.appDir() + QStringLiteral("/keydb"));
    // Engine found and GPGME configured without a complaint.
    QCOMPARE(messages.lines(), QList<QByteArray>());
    QVERIFY(QFileInfo(home.homeDir()).isDir());
    QVERIFY(QFileInfo::exists(home.homeDir() + QStringLiteral("/gpg-agent.conf")));

    // The engine really runs on that keyring.
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    const QList<KeyInfo> keys = ctx.listKeys();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().keyId, TestKeys::carol);
    QCOMPARE(messages.lines(), QList<QByteArray>());
    home.stopAgent();
}

void TestCryptContext::createsKeyringWithoutAgentCache()
{
    TestHome home(TestHome::Options{QString(), true, true, false});
    QVERIFY(home.isValid());
    QVERIFY(!QFileInfo::exists(home.homeDir()));
    CryptContext ctx(home.appDir());
    const QFileInfo keydb(home.homeDir());
    QVERIFY(keydb.isDir());
    // Owner only: the engine refuses a keyring that others can read.
    QCOMPARE(int(keydb.permissions() & 0x7077), 0x7000);
    QFile conf(home.homeDir() + QStringLiteral("/gpg-agent.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    QVERIFY(text.contains("default-cache-ttl 0\n"));
    QVERIFY(text.contains("max-cache-ttl 0\n"));
}

// Rows give the agent configuration before the context is made and whether the two cache lines
// must be added at its end.
void TestCryptContext::turnsOffCacheInExistingAgentConf_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("appended");
    QTest::newRow("already off") << QByteArray("default-cache-ttl 0\nmax-cache-ttl 0\n") << false;
    // The text has no line break at its end, so the context has to add one first, or its line
    // would be glued to this option.
    QTest::newRow("other options kept") << QByteArray("allow-loopback-pinentry") << true;
    // The line begins with "default-cache-ttl 0" but means 5 seconds, so matching only the start
    // would wrongly take the cache as off.
    QTest::newRow("a longer ttl") << QByteArray("default-cache-ttl 05\nmax-cache-ttl 0\n") << true;
    QTest::newRow("commented out") << QByteArray("# default-cache-ttl 0\n# max-cache-ttl 0\n") << true;
    // Both lines with 0 are there, but the last max-cache-ttl counts and allows 7200 seconds. The
    // context must go by the last value, not by any match.
    QTest::newRow("overridden later") << QByteArray("default-cache-ttl 0\nmax-cache-ttl 0\nmax-cache-ttl 7200\n")
                                      << true;
}

void TestCryptContext::turnsOffCacheInExistingAgentConf()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, appended);
    TestHome home;
    QVERIFY(home.isValid());
    QFile conf(home.homeDir() + QStringLiteral("/gpg-agent.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(before);
    conf.close();

    CryptContext ctx(home.appDir());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray after = conf.readAll();
    QVERIFY(after.startsWith(before));
    if (appended)
        QVERIFY(after.endsWith("\ndefault-cache-ttl 0\nmax-cache-ttl 0\n"));
    else
        QCOMPARE(after, before);
}

void TestCryptContext::unusableEngine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("file without execute bit") << QStringLiteral("plain file");
}

void TestCryptContext::unusableEngine()
{
    QFETCH(QString, kind);
    TestHome::Options options;
    options.withEngine = false;
    TestHome home(options);
    QVERIFY(home.isValid());
    const QString engine = home.appDir() + QStringLiteral("/bin/gpg");
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(engine));
    } else if (kind == QLatin1String("plain file")) {
        QVERIFY(QDir().mkpath(home.appDir() + QStringLiteral("/bin")));
        QFile file(engine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // The file exists and can be read, so only a check of the execute bit can turn it down.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    MessageCapture messages;
    CryptContext ctx(home.appDir());
    QCOMPARE(messages.lines(), QList<QByteArray>{"engine not found or not executable: " + QFile::encodeName(engine)});
    // Later operations say what is wrong instead of finding an empty keyring.
    QVERIFY(ctx.listKeys().isEmpty());
    QCOMPARE(messages.lines().size(), 2);
    QCOMPARE(messages.lines().last(), QByteArray("[Error] Source:  GPGME  String:  Invalid crypto engine "));
}

// The plain numbers are whole GPGME error values, with the source in the bits from 24 up and the
// code at the bottom. 117440567 is 7 * 16777216 + 55, source GPGME with code 55, invalid value;
// 117440611 has code 99, cancelled, instead. The bare 55 and 99 have source 0 and come out as
// "Unspecified source".
void TestCryptContext::reportError_data()
{
    QTest::addColumn<uint>("err");
    QTest::addColumn<bool>("commented");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("line"); // empty: nothing written

    const QString dataseek = QStringLiteral("failed dataseek in readToBuffer");
    QTest::newRow("success") << 0u << false << QString() << QByteArray();
    // A cancel is not reported by the operations, but a code given here always is.
    QTest::newRow("bare cancel") << 99u << false << QString()
                                 << QByteArray("[Error] Source:  Unspecified source  String:  Operation cancelled ");
    QTest::newRow("invalid value") << 117440567u << false << QString()
                                   << QByteArray("[Error] Source:  GPGME  String:  Invalid value ");
    QTest::newRow("cancel with GPGME source")
        << 117440611u << false << QString() << QByteArray("[Error] Source:  GPGME  String:  Operation cancelled ");
    QTest::newRow("engine source") << uint(gpgme_err_make(GPG_ERR_SOURCE_GPG, GPG_ERR_BAD_PASSPHRASE)) << false
                                   << QString() << QByteArray("[Error] Source:  GnuPG  String:  Bad passphrase ");
    QTest::newRow("code without source") << 55u << false << QString()
                                         << QByteArray("[Error] Source:  Unspecified source  String:  Invalid value ");
    QTest::newRow("commented success") << 0u << true << dataseek << QByteArray();
    QTest::newRow("commented invalid value")
        << 117440567u << true << dataseek
        << QByteArray("[Error  \"failed dataseek in readToBuffer\" ] Source:  GPGME  String:  Invalid value ");
    // The comment must be written as UTF-8: ü becomes the bytes c3 bc and Ω becomes ce a9.
    QTest::newRow("commented non-ASCII") << 117440611u << true << QStringLiteral("Schlüssel Ω")
                                         << QByteArray(
                                                "[Error  \"Schl\xc3\xbc"
                                                "ssel \xce\xa9\" ] Source:  GPGME  String:  Operation cancelled ");
}

void TestCryptContext::reportError()
{
    QFETCH(uint, err);
    QFETCH(bool, commented);
    QFETCH(QString, comment);
    QFETCH(QByteArray, line);
    TestHome home;
    QVERIFY(home.isValid());
    CryptContext ctx(home.appDir());

    MessageCapture messages;
    if (commented)
        ctx.reportError(err, comment);
    else
        ctx.reportError(err);
    QCOMPARE(messages.lines(), line.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{line});
}

// The first argument is the program path, as in QCoreApplication::arguments(). Only an argument
// that is exactly "-d" counts, alone or among others; a capital letter, a second dash or a
// trailing space makes it something else.
void TestCryptContext::debugSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("on");
    const QString program = QStringLiteral("/opt/velmora/velmora");
    QTest::newRow("no arguments") << QStringList{program} << false;
    QTest::newRow("-d") << QStringList{program, QStringLiteral("-d")} << true;
    QTest::newRow("-d among others") << QStringList{program, QStringLiteral("x.txt"), QStringLiteral("-d"),
                                                    QStringLiteral("-v")}
                                     << true;
    QTest::newRow("-D") << QStringList{program, QStringLiteral("-D")} << false;
    QTest::newRow("--d") << QStringList{program, QStringLiteral("--d")} << false;
    QTest::newRow("d") << QStringList{program, QStringLiteral("d")} << false;
    QTest::newRow("-d with more") << QStringList{program, QStringLiteral("-dd"), QStringLiteral("-d ")} << false;
}

void TestCryptContext::debugSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, on);
    MessageCapture messages;
    QCOMPARE(CryptContext::reportDebugSwitch(arguments), on);
    QCOMPARE(messages.lines(), on ? QList<QByteArray>{"gpgme_data_t debug on "} : QList<QByteArray>());
}

void TestCryptContext::portableEngine_data()
{
    QTest::addColumn<bool>("packaged"); // a gpgconf.ctl beside the engine
    QTest::addColumn<bool>("another");  // a second context on the keyring, ended afterwards
    QTest::newRow("packaged folder") << true << false;
    // The build tree and an installation leave the environment as it is; their agent goes too.
    QTest::newRow("build tree") << false << false;
    QTest::newRow("packaged folder, another context") << true << true;
    QTest::newRow("build tree, another context") << false << true;
}

void TestCryptContext::portableEngine()
{
    QFETCH(bool, packaged);
    QFETCH(bool, another);
    TestHome::Options options;
    options.appSubdir = QStringLiteral("a folder");
    TestHome home(options);
    QVERIFY(home.isValid());
    const QString bin = home.appDir() + QStringLiteral("/bin");
    // Linked for every row, so the gpgconf.ctl below is the only difference between a packaged
    // folder and a build tree.
    QVERIFY(QFile::link(QStringLiteral(VELMORA_TEST_GPGCONF), bin + QStringLiteral("/gpgconf")));
    if (packaged) {
        QFile ctl(bin + QStringLiteral("/gpgconf.ctl"));
        QVERIFY(ctl.open(QIODevice::WriteOnly));
        // The root folder is taken from the environment, so the context must set VELMORA_DIR
        // before the engine runs.
        ctl.write("rootdir = ${VELMORA_DIR}\n");
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray root = qgetenv("VELMORA_DIR");
    // gpg-connect-agent ends with 0 either way; only a running agent answers.
    const auto agentRuns = [&home] {
        QProcess ask;
        // Without --no-autostart the question itself would start an agent, and the answer would be
        // yes each time.
        ask.start(QStringLiteral("gpg-connect-agent"),
                  {QStringLiteral("--homedir"), home.homeDir(), QStringLiteral("--no-autostart"),
                   QStringLiteral("GETINFO pid"), QStringLiteral("/bye")});
        // A running agent sends its pid on a data line and then OK on a line of its own, hence the
        // line break in the search.
        return ask.waitForFinished() && ask.readAllStandardOutput().contains("\nOK");
    };

    auto ctx = std::make_unique<CryptContext>(home.appDir());
    const QByteArray expectedRoot = packaged ? QFile::encodeName(home.appDir()) : root;
    QCOMPARE(qgetenv("VELMORA_DIR"), expectedRoot);
    // The engine's folder must come first in PATH, with the separator right behind it so that a
    // longer folder name does not match.
    QCOMPARE(qgetenv("PATH").startsWith(QFile::encodeName(bin) + ':'), packaged);
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    QCOMPARE(ctx->listKeys().size(), 1);
    // This call starts an agent if there is none, so one surely runs before the contexts are
    // ended, whatever the key listing did.
    QVERIFY(QProcess::execute(QStringLiteral("gpg-connect-agent"),
                              {QStringLiteral("--homedir"), home.homeDir(), QStringLiteral("/bye")}) == 0);
    QVERIFY(agentRuns());
    // The agent goes with the last program on the keyring, so a folder can be unplugged and a
    // logout leaves nothing behind. It acknowledges the stop before it lets go of its socket.
    auto second = another ? std::make_unique<CryptContext>(home.appDir()) : nullptr;
    ctx.reset();
    if (second) {
        QVERIFY2(agentRuns(), "the agent of a keyring still in use was stopped");
        second.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!agentRuns(), 5000);

    home.stopAgent();
    qputenv("PATH", path);
    // qgetenv() gives a null array for an unset variable and an empty one for an empty variable.
    // Setting it to nothing instead of removing it would alter what later rows see.
    if (root.isNull())
        qunsetenv("VELMORA_DIR");
    else
        qputenv("VELMORA_DIR", root);
}

// The guard deals with dialogs, which need a GUI application, so the guiless main would not do.
QTEST_MAIN(TestCryptContext)
#include "tst_cryptcontext.moc"
