#include "cryptcore.h"
#include "fakeengine.h"
#include "testhome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace velmora;

namespace {

RunOptions optionsFor(const TestHome &home)
{
    RunOptions options;
    options.engine = EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    return options;
}

// The state letter of /proc/PID/stat; 0 once the process is gone (reaped).
char stateOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ? 0 : line.at(close + 2);
}

// This process's children as pid and name.
QList<QPair<qint64, QByteArray>> childProcesses()
{
    QList<QPair<qint64, QByteArray>> found;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : list.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
            comm.open(QIODevice::ReadOnly);
            found.append({pid.toLongLong(), comm.readAll().trimmed()});
        }
    }
    return found;
}

int zombies()
{
    int count = 0;
    for (const auto &child : childProcesses()) {
        if (stateOf(child.first) == 'Z')
            ++count;
    }
    return count;
}

} // namespace

class TestCryptCoreLoop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void adoptedProcessesAreReaped();
    void childOfQProcessKeepsItsExit();
    void silentEngineIsNoVerdict_data();
    void silentEngineIsNoVerdict();
};

void TestCryptCoreLoop::initTestCase()
{
#if !VELMORA_LINUX_WATCH
    QSKIP("Only the engine watch adopts what the engines leave behind");
#endif
}

void TestCryptCoreLoop::adoptedProcessesAreReaped()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    const RunOptions options = optionsFor(home);
    // The first run makes this process the one the engines fall to; signing starts the agent,
    // which detaches from the engine and so becomes a child of ours.
    QVERIFY(listKeys(options).ok());
    QVERIFY(sign(options, TestKeys::bobFingerprint, "text\n").ok());
    qint64 agent = 0;
    for (const auto &child : childProcesses()) {
        if (child.second == "gpg-agent")
            agent = child.first;
    }
    QVERIFY2(agent > 0, "the agent is not a child of ours");
    home.stopAgent();
    QTRY_COMPARE(stateOf(agent), 'Z');

    // Every run leaves its engine, and a keyring of its own GPGME's version check of the engine.
    TestHome other;
    QVERIFY(other.isValid());
    const RunOptions otherOptions = optionsFor(other);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(listKeys(options).ok());
        QVERIFY(listKeys(otherOptions).ok());
    }
    QCOMPARE(stateOf(agent), char(0));
    // What the last run's engines left may still wait for the next run.
    QVERIFY2(zombies() <= 3, qPrintable(QString::number(zombies())));
}

void TestCryptCoreLoop::childOfQProcessKeepsItsExit()
{
    TestHome home;
    QVERIFY(home.isValid());
    const RunOptions options = optionsFor(home);
    QVERIFY(listKeys(options).ok());
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 7")});
    QVERIFY(process.waitForStarted());
    // Without events QProcess does not reap it: it stays a zombie of ours through the runs.
    QDeadlineTimer deadline(10000);
    while (stateOf(process.processId()) != 'Z' && !deadline.hasExpired())
        QThread::msleep(5);
    QCOMPARE(stateOf(process.processId()), 'Z');
    for (int i = 0; i < 3; ++i)
        QVERIFY(listKeys(options).ok());
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 7);
}

void TestCryptCoreLoop::silentEngineIsNoVerdict_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("killed before a word") << QByteArray("kill -9 $$");
    // What GPGME's child does when the engine cannot be started (no memory for it, say).
    QTest::newRow("never ran its program") << QByteArray("exit 8");
}

// An engine that ends without a word has checked nothing: the text's signatures are not missing.
void TestCryptCoreLoop::silentEngineIsNoVerdict()
{
    QFETCH(QByteArray, end);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    QByteArray signedText;
    QCOMPARE(
        home.gpg({QStringLiteral("--local-user"), TestKeys::bob, QStringLiteral("--clearsign")}, "text\n", &signedText),
        0);
    QVERIFY(FakeEngine::writeScript(home.appDir() + QStringLiteral("/bin/gpg"),
                                    "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = --version ] && exec " VELMORA_TEST_GPG
                                    " \"$@\"; done\n" +
                                        end + "\n"));
    const VerifyResult result = verify(optionsFor(home), signedText);
    QVERIFY(result.signatures.isEmpty());
    // As every run whose engine ended before it was done.
    QCOMPARE(gpgme_err_code(result.error), GPG_ERR_EPIPE);
}

QTEST_GUILESS_MAIN(TestCryptCoreLoop)
#include "tst_cryptcore_loop.moc"
