#include "cryptcore.h"
#include "fakeengine.h"
#include "operationrunner.h"
#include "testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace velmora;
using namespace FakeEngine;

namespace {

enum class Op { List, Encrypt, Decrypt, Sign, Verify, Import };

// One operation through the runner; the result is what its done() was handed.
struct Outcome
{
    bool started = false;
    bool finished = false;
    OperationResult result;
    QByteArray output;
    int signatures = 0;
    int keys = 0;
    qint64 ms = 0;
};

// Holds a passphrase request until released: a signing engine waits on it alive, after it has
// read its whole input, so a test can act on it however slow the test itself runs.
class HeldPassphrase : public PassphraseProvider
{
public:
    explicit HeldPassphrase(QByteArray passphrase) : m_passphrase(std::move(passphrase)) {}

    bool providePassphrase(const Request &, QByteArray &passphrase) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_asked = true;
        m_change.notify_all();
        m_change.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
        passphrase = m_passphrase;
        return true;
    }
    bool asked()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_change.notify_all();
    }

private:
    QByteArray m_passphrase;
    std::mutex m_mutex;
    std::condition_variable m_change;
    bool m_asked = false;
    bool m_released = false;
};

class Harness
{
public:
    explicit Harness(const TestHome &home)
    {
        options.engine = EngineConfig::forAppDir(home.appDir());
        options.engine.checkEngine();
    }

    // Starts op and returns at once; the outcome fills in on the GUI thread.
    std::shared_ptr<Outcome> start(Op op, const QByteArray &input, const QStringList &keys = {})
    {
        auto outcome = std::make_shared<Outcome>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto finish = [outcome, clock](const OperationResult &result) {
            outcome->finished = true;
            outcome->result = result;
            outcome->ms = clock->elapsed();
        };
        switch (op) {
        case Op::List:
            outcome->started = runner.start<KeyListResult>(
                QStringLiteral("list"), options, [](const RunOptions &o) { return listKeys(o); },
                [outcome, finish](KeyListResult &r) {
                    outcome->keys = int(r.keys.size());
                    finish(r);
                });
            break;
        case Op::Encrypt:
            outcome->started = runner.start<EncryptResult>(
                QStringLiteral("encrypt"), options,
                [keys, input](const RunOptions &o) { return encrypt(o, keys, input); },
                [outcome, finish](EncryptResult &r) {
                    outcome->output = r.output;
                    finish(r);
                });
            break;
        case Op::Decrypt:
            outcome->started = runner.start<DecryptResult>(
                QStringLiteral("decrypt"), options, [input](const RunOptions &o) { return decrypt(o, input); },
                [outcome, finish](DecryptResult &r) {
                    outcome->output = r.output;
                    outcome->signatures = int(r.signatures.size());
                    finish(r);
                });
            break;
        case Op::Sign:
            outcome->started = runner.start<SignResult>(
                QStringLiteral("sign"), options,
                [keys, input](const RunOptions &o) { return sign(o, keys.value(0), input); },
                [outcome, finish](SignResult &r) {
                    outcome->output = r.output;
                    finish(r);
                });
            break;
        case Op::Verify:
            outcome->started = runner.start<VerifyResult>(
                QStringLiteral("verify"), options, [input](const RunOptions &o) { return verify(o, input); },
                [outcome, finish](VerifyResult &r) {
                    outcome->signatures = int(r.signatures.size());
                    if (!r.signatures.isEmpty() && r.signatures.first().status)
                        r.error = r.signatures.first().status;
                    finish(r);
                });
            break;
        case Op::Import:
            outcome->started = runner.start<ImportResult>(
                QStringLiteral("import"), options, [input](const RunOptions &o) { return importKeys(o, input); },
                [outcome, finish](ImportResult &r) {
                    outcome->keys = r.considered;
                    finish(r);
                });
            break;
        }
        return outcome;
    }

    // Keeps events going until the outcome is in; false after timeoutMs.
    [[nodiscard]] bool wait(const Outcome &outcome, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return outcome.finished && !runner.isBusy(); }, timeoutMs);
    }

    RunOptions options;
    OperationRunner runner;
};

// What the process has read so far (rchar of /proc/PID/io); -1 when that cannot be read.
qint64 bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar:");
    return at < 0 ? -1 : text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toLongLong();
}

// A sleeper that holds this process's pipe ends of one kind: those it reads from (readEnds) or
// those it writes to. Started without QProcess, so that nothing here waits for it through a
// pidfd: a child like any other that the watch must not take for an engine. 0 if it failed.
qint64 spawnHolder(bool readEnds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int target = 100;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char link[64] = {};
        const QByteArray path = "/proc/self/fd/" + fd.toLatin1();
        if (::readlink(path.constData(), link, sizeof(link) - 1) <= 0 || std::strncmp(link, "pipe:[", 6) != 0)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = info.readAll();
        const int flags = int(std::strtol(text.constData() + text.indexOf("flags:") + 6, nullptr, 8));
        if ((flags & O_ACCMODE) == (readEnds ? O_RDONLY : O_WRONLY))
            posix_spawn_file_actions_adddup2(&actions, fd.toInt(), target++);
    }
    const QByteArray time = sleeperTime();
    char *argv[] = {const_cast<char *>("sleep"), const_cast<char *>(time.constData()), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, "sleep", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? qint64(pid) : 0;
}

// The engine's ends of its pipes, opened anew through /proc and kept across exec: what a child
// started now takes along, as one started while GPGME still held the engine's ends does.
QList<int> openEngineEnds(qint64 engine)
{
    QList<int> fds;
    const QString dir = QStringLiteral("/proc/%1/fd/").arg(engine);
    for (const QString &fd : QDir(dir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(dir + fd);
        char link[64] = {};
        if (::readlink(path.constData(), link, sizeof(link) - 1) <= 0 || std::strncmp(link, "pipe:[", 6) != 0)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(engine).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = info.readAll();
        const int flags = int(std::strtol(text.constData() + text.indexOf("flags:") + 6, nullptr, 8));
        const int opened = ::open(path.constData(), (flags & O_ACCMODE) | O_NONBLOCK);
        if (opened >= 0)
            fds.append(opened);
    }
    return fds;
}

// Whether this process no longer holds the engine's ends of its pipes: GPGME closes them once
// the engine is started, and a child started before that takes them along.
bool engineEndsClosedHere(qint64 engine)
{
    QSet<QByteArray> engineInodes;
    const QString dir = QStringLiteral("/proc/%1/fd/").arg(engine);
    for (const QString &fd : QDir(dir).entryList(QDir::System | QDir::NoDotAndDotDot))
        engineInodes.insert(QFile::encodeName(QFile::symLinkTarget(dir + fd)).split('/').last());
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char link[64] = {};
        const QByteArray path = "/proc/self/fd/" + fd.toLatin1();
        if (::readlink(path.constData(), link, sizeof(link) - 1) <= 0 || !engineInodes.contains(QByteArray(link)))
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = info.readAll();
        // Ours are closed on exec; the engine's are not.
        if (!(std::strtol(text.constData() + text.indexOf("flags:") + 6, nullptr, 8) & O_CLOEXEC))
            return false;
    }
    return true;
}

QString describe(const Outcome &outcome)
{
    return QStringLiteral("finished %1 after %2 ms: %3 %4")
        .arg(outcome.finished)
        .arg(outcome.ms)
        .arg(errorString(outcome.result.error), outcome.result.detail);
}

} // namespace

class TestOperationRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void mixedOperations();
    void cancelEndsOnlyItsEngine_data();
    void cancelEndsOnlyItsEngine();
    void engineKilled_data();
    void engineKilled();
    void followUpOnOneThread();

private:
    QStringList pidFiles;
    QList<QProcess *> bystanders;
    QList<qint64> holders; // children of ours made by spawnHolder()
};

void TestOperationRunner::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
}

void TestOperationRunner::cleanup()
{
    for (const QString &file : std::as_const(pidFiles))
        killRecorded(file);
    pidFiles.clear();
    for (QProcess *process : std::as_const(bystanders)) {
        process->kill();
        process->waitForFinished(5000);
        delete process;
    }
    bystanders.clear();
    for (qint64 pid : std::as_const(holders)) {
        ::kill(pid_t(pid), SIGKILL);
        ::waitpid(pid_t(pid), nullptr, 0);
    }
    holders.clear();
    killSleepers();
}

void TestOperationRunner::mixedOperations()
{
    constexpr int recipientCount = 40;
    constexpr int rounds = 100;
    TestHome home;
    QVERIFY(home.isValid());
    // Bob and thirty-nine unprotected recipients.
    QVERIFY(home.useKeyring(QStringLiteral("bob.sec+recipients")));
    QStringList recipients = home.keyIds();
    QCOMPARE(recipients.size(), recipientCount);

    Harness harness(home);
    const QByteArray keyFile = TestHome::readData(TestKeys::carolFile);
    QElapsedTimer clock;
    clock.start();
    int operations = 0;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray text = "round " + QByteArray::number(round) + '\n' + randomBytes(round * 97).toBase64() + '\n';

        // To all forty keys every other round; to one in between, which keeps the run short.
        auto encrypted = harness.start(Op::Encrypt, text, round % 2 ? QStringList{TestKeys::bob} : recipients);
        QVERIFY(encrypted->started);
        QVERIFY2(harness.wait(*encrypted), qPrintable(describe(*encrypted)));
        QVERIFY2(encrypted->result.ok(), qPrintable(describe(*encrypted)));

        auto decrypted = harness.start(Op::Decrypt, encrypted->output);
        QVERIFY2(harness.wait(*decrypted), qPrintable(describe(*decrypted)));
        QVERIFY2(decrypted->result.ok(), qPrintable(describe(*decrypted)));
        QCOMPARE(decrypted->output, text);

        auto signedText = harness.start(Op::Sign, text, {TestKeys::bob});
        QVERIFY2(harness.wait(*signedText), qPrintable(describe(*signedText)));
        QVERIFY2(signedText->result.ok(), qPrintable(describe(*signedText)));

        auto verified = harness.start(Op::Verify, signedText->output);
        QVERIFY2(harness.wait(*verified), qPrintable(describe(*verified)));
        QVERIFY2(verified->result.ok(), qPrintable(describe(*verified)));
        QCOMPARE(verified->signatures, 1);

        auto imported = harness.start(Op::Import, keyFile);
        QVERIFY2(harness.wait(*imported), qPrintable(describe(*imported)));
        QVERIFY2(imported->result.ok(), qPrintable(describe(*imported)));
        QCOMPARE(imported->keys, 1);
        operations += 5;
    }

    QCOMPARE(operations, 500);
    qInfo("%d operations in %lld ms", operations, clock.elapsed());
}

void TestOperationRunner::cancelEndsOnlyItsEngine_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("inputSize");
    QTest::newRow("listing") << int(Op::List) << 0;
    QTest::newRow("decryption") << int(Op::Decrypt) << 1000;
    // More than the pipe takes: GPGME still has input to write when the engine goes.
    QTest::newRow("large import") << int(Op::Import) << 4 * 1024 * 1024;
    // The engine's input stays open: a pipe this process writes to.
    QTest::newRow("large decryption") << int(Op::Decrypt) << 4 * 1024 * 1024;
}

void TestOperationRunner::cancelEndsOnlyItsEngine()
{
#if !VELMORA_LINUX_WATCH
    QSKIP("GPGME's own wait ends neither a silent engine nor what it started: only the engine watch does");
#endif
    QFETCH(int, op);
    QFETCH(int, inputSize);
    TestHome home;
    QVERIFY(home.isValid());
    const QString pids = home.appDir() + QStringLiteral("/engine.pids");
    pidFiles.append(pids);
    // Answers --version and then says nothing, reads nothing and never ends.
    QVERIFY(writeScript(home.appDir() + QStringLiteral("/bin/gpg"),
                        "#!/bin/sh\n"
                        "for a in \"$@\"; do [ \"$a\" = --version ] && exec " VELMORA_TEST_GPG " \"$@\"; done\n"
                        "echo $$ >> " +
                            QFile::encodeName(pids) + "\nexec sleep " + sleeperTime() + "\n"));
    Harness harness(home);
    QVERIFY(harness.options.engine.engineUsable);

    // Children of this process that share pipes with it, one of them started while the
    // operation runs (it inherits the operation's descriptors as well).
    auto bystander = [this] {
        auto *process = new QProcess;
        bystanders.append(process);
        process->start(QStringLiteral("sleep"), {QString::fromLatin1(sleeperTime())});
        return process->waitForStarted() ? process->processId() : qint64(0);
    };
    const qint64 before = bystander();
    QVERIFY(before > 0);

    const QByteArray input = QByteArray(inputSize, 'x');
    auto outcome = harness.start(Op(op), input);
    QVERIFY(outcome->started);
    // The engine must be running before Cancel, or nothing would be there to end.
    QTRY_VERIFY_WITH_TIMEOUT(!pidsIn(pids).isEmpty(), 10000);
    const qint64 engine = pidsIn(pids).first();
    QTRY_VERIFY_WITH_TIMEOUT(executableOf(engine).endsWith(QLatin1String("/sleep")), 10000);
    const qint64 during = bystander();
    QVERIFY(during > 0);
    QTRY_VERIFY_WITH_TIMEOUT(engineEndsClosedHere(engine), 10000);
    // Children that hold only our ends of one kind: a pipe's end is the engine's only where it
    // goes the other way from ours, in both directions (the large import still writes its input).
    const qint64 readsOurs = spawnHolder(true);
    const qint64 writesOurs = spawnHolder(false);
    holders << readsOurs << writesOurs;
    QVERIFY(readsOurs > 0 && writesOurs > 0);
    // A child of QProcess that holds the engine's ends and none of ours: its maker waits for it.
    const QList<int> engineEnds = openEngineEnds(engine);
    QVERIFY(!engineEnds.isEmpty());
    const qint64 inheritor = bystander();
    for (int fd : engineEnds)
        ::close(fd);
    QVERIFY(inheritor > 0);
    QTRY_VERIFY_WITH_TIMEOUT(executableOf(readsOurs).endsWith(QLatin1String("/sleep")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(executableOf(writesOurs).endsWith(QLatin1String("/sleep")), 10000);
    QVERIFY(!outcome->finished);

    // Timed from the cancel: the engine's start before it is no part of what is bounded.
    QElapsedTimer clock;
    clock.start();
    harness.runner.cancel();
    // Well within that on a quiet machine; the bound only has to tell a cancel from a hang.
    QVERIFY2(harness.wait(*outcome, 10000), qPrintable(describe(*outcome)));
    QVERIFY2(clock.elapsed() < 8000, qPrintable(describe(*outcome)));
    QVERIFY2(outcome->result.cancelled(), qPrintable(describe(*outcome)));
    QTRY_VERIFY_WITH_TIMEOUT(!running(engine), 5000);
    QVERIFY(running(before));
    QVERIFY(running(during));
    QVERIFY(running(readsOurs));
    QVERIFY(running(writesOurs));
    QVERIFY(running(inheritor));
}

void TestOperationRunner::engineKilled_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<bool>("cancelAfter");
    QTest::addColumn<bool>("pipesKept"); // the engine leaves a process behind that holds its pipes

    const QList<QPair<const char *, Op>> ops{
        {"encrypt", Op::Encrypt}, {"decrypt", Op::Decrypt}, {"sign", Op::Sign}, {"import", Op::Import}};
    for (const auto &[name, op] : ops) {
        QTest::addRow("%s killed", name) << int(op) << false << false << false;
        QTest::addRow("%s killed, then cancelled", name) << int(op) << false << true << false;
        QTest::addRow("%s cancelled, then killed", name) << int(op) << true << false << false;
        QTest::addRow("%s killed, pipes kept open", name) << int(op) << false << false << true;
    }
}

void TestOperationRunner::engineKilled()
{
#if !VELMORA_LINUX_WATCH
    QSKIP("GPGME's own wait waits as long as anything holds the engine's pipes: only the engine watch does not");
#endif
    QFETCH(int, op);
    QFETCH(bool, cancelFirst);
    QFETCH(bool, cancelAfter);
    QFETCH(bool, pipesKept);
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile, TestKeys::aliceFile}));
    // A signing engine goes through its text faster than a loaded test can look at it: it signs
    // with a key whose password it is kept waiting for, alive, once it has read the text.
    const bool held = Op(op) == Op::Sign;
    HeldPassphrase password(TestKeys::alicePass.toUtf8());
    const auto release = qScopeGuard([&] { password.release(); });

    // Large enough that the engine is still at work when it is killed: signing and decrypting go
    // through a text several times faster than encrypting it.
    const bool quick = Op(op) == Op::Sign || Op(op) == Op::Decrypt;
    const QByteArray text = randomBytes((quick ? 32 : 8) * 1024 * 1024).toBase64();
    QByteArray input = text;
    if (Op(op) == Op::Decrypt) {
        input = home.encryptFor({TestKeys::bob}, text);
        QVERIFY(!input.isEmpty());
    } else if (Op(op) == Op::Import) {
        const QByteArray one = TestHome::readData(TestKeys::carolFile);
        input.clear();
        while (input.size() < 4 * 1024 * 1024)
            input += one;
    }
    const QString pids = home.appDir() + QStringLiteral("/engine.pids");
    pidFiles.append(pids);
    // Key listings before the operation's own run go straight to the engine.
    const QByteArray leftBehind = "sleep " + sleeperTime() + " &\necho $! >> " + QFile::encodeName(pids) + "\n";
    QVERIFY(
        writeScript(home.appDir() + QStringLiteral("/bin/gpg"),
                    "#!/bin/sh\n"
                    "for a in \"$@\"; do case $a in --version|--list-keys|--list-secret-keys) exec " VELMORA_TEST_GPG
                    " \"$@\";; esac; done\n" +
                        (pipesKept ? leftBehind : QByteArray()) + "echo $$ >> " + QFile::encodeName(pids) +
                        "\nexec " VELMORA_TEST_GPG " \"$@\"\n"));
    Harness harness(home);
    QVERIFY(harness.options.engine.engineUsable);
    if (held)
        harness.options.passphrase = &password;

    auto outcome = harness.start(Op(op), input, {held ? TestKeys::alice : TestKeys::bob});
    QVERIFY(outcome->started);
    // The engine is the started gpg still running: a signing key the engine refused at once (its
    // agent still starting) is looked up and signed with anew, by a second engine.
    const QString gpg = QFileInfo(QStringLiteral(VELMORA_TEST_GPG)).canonicalFilePath();
    const auto runningEngine = [&]() -> qint64 {
        const QList<qint64> started = pidsIn(pids);
        for (auto it = started.crbegin(); it != started.crend(); ++it) {
            if (executableOf(*it) == gpg)
                return *it;
        }
        return 0;
    };
    const auto startedReport = [&] {
        QStringList seen;
        for (qint64 pid : pidsIn(pids))
            seen << QStringLiteral("%1 %2").arg(pid).arg(executableOf(pid));
        return seen.join(QStringLiteral(", ")) + QStringLiteral("; ") + describe(*outcome);
    };
    qint64 engine = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((engine = runningEngine()) != 0, qPrintable(startedReport()), 10000);
    // The run looks for its engine each time it refills the engine's pipe (1 MiB): once the engine
    // has read a few pipes' worth, it has been seen. One killed before any look found it leaves
    // nothing to tell it from what it started, and that case is not this test's. An import that
    // far in has begun to write the keyring, and the lock its killed engine leaves makes the
    // listing after it wait some seconds (gpg's own back-off on the lock), within the bound below.
    if (pipesKept)
        QTRY_VERIFY_WITH_TIMEOUT(bytesRead(engine) >= 3 * 1024 * 1024, 10000);
    if (held)
        QTRY_VERIFY_WITH_TIMEOUT(password.asked(), 10000);
    if (cancelFirst)
        harness.runner.cancel();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(engine), SIGKILL);
    if (cancelAfter)
        harness.runner.cancel();
    // The answer goes to an engine that is gone.
    password.release();
    // The bound only has to tell an end from a hang: whatever holds the pipes sleeps a minute.
    QVERIFY2(harness.wait(*outcome, 30000), qPrintable(describe(*outcome)));
    QVERIFY2(clock.elapsed() < 25000, qPrintable(describe(*outcome)));
    QVERIFY2(!outcome->result.ok(), qPrintable(describe(*outcome)));
    if (cancelFirst)
        QVERIFY2(outcome->result.cancelled(), qPrintable(describe(*outcome)));
    qInfo("%s", qPrintable(describe(*outcome)));
    // Nothing the engine left behind outlives the operation.
    for (qint64 pid : pidsIn(pids))
        QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 5000);
}

// The runner's one thread runs an operation that done() starts, lets go of what each operation
// held on the GUI thread (where it was made), and ends with the runner.
void TestOperationRunner::followUpOnOneThread()
{
    struct Probe
    {
        std::shared_ptr<QList<QThread *>> endedOn;
        ~Probe() { endedOn->append(QThread::currentThread()); }
    };
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threads();
    auto endedOn = std::make_shared<QList<QThread *>>();
    QList<QThread *> ranOn;
    {
        OperationRunner runner;
        int done = 0;
        const auto start = [&](auto &&next) {
            auto probe = std::make_shared<Probe>();
            probe->endedOn = endedOn;
            return runner.start<int>(
                QStringLiteral("probe"), RunOptions(),
                [probe, &ranOn](const RunOptions &) {
                    ranOn.append(QThread::currentThread());
                    return 1;
                },
                [&done, next](int &) {
                    ++done;
                    next();
                });
        };
        QVERIFY(start([&] { QVERIFY(start([] {})); }));
        QTRY_COMPARE(done, 2);
        QVERIFY(!runner.isBusy());
        QCOMPARE(ranOn.size(), 2);
        QCOMPARE(ranOn.first(), ranOn.last());
        QVERIFY(ranOn.first() != QThread::currentThread());
        QTRY_COMPARE(endedOn->size(), 2);
        QCOMPARE(endedOn->first(), QThread::currentThread());
        QCOMPARE(endedOn->last(), QThread::currentThread());
    }
    QCOMPARE(threads(), before);
}

QTEST_GUILESS_MAIN(TestOperationRunner)
#include "tst_operationrunner.moc"
