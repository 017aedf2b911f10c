#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The real executable, started the way a user starts a copied folder.
class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void startsFromAnotherDirectory_data();
    void startsFromAnotherDirectory();
    void printsAndEnds_data();
    void printsAndEnds();
    void refusesToStart_data();
    void refusesToStart();

    void selfTest_data();
    void selfTest();

    void endsOnSignal_data();
    void endsOnSignal();

private:
    // Starts a copy of the executable in home's folder, offscreen, with the debug switch; returns
    // once its crypt context has been made, or false.
    static bool startCopy(const TestHome &home, QProcess &proc, const QString &runtimeDir = QString());
    // The processes whose command line names path: the agent is started with its keyring's.
    static QStringList processesNaming(const QString &path);
    // Runs a copy of the executable in home's folder with arguments, offscreen; returns its exit code.
    static int runCopy(const TestHome &home, const QStringList &arguments, QByteArray &out);
};

void TestMain::startsFromAnotherDirectory_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("debug switch") << QStringList{QStringLiteral("-d")};
    // Qt's own options are no unknown ones.
    QTest::newRow("with Qt's options") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                      QStringLiteral("-style=fusion"), QStringLiteral("-d")};
    // The file does not exist, and the program is expected to keep running all the same.
    QTest::newRow("with a file to open") << QStringList{QStringLiteral("-d"), QStringLiteral("no such file.txt")};
}

void TestMain::startsFromAnotherDirectory()
{
    QFETCH(QStringList, arguments);
    TestHome::Options options;
    // A non-ASCII folder: engine and keyring paths go to GPGME in the file system's encoding.
    options.appSubdir = QStringLiteral("velmöra-Ωμέγα");
    // No keyring is prepared, so the one found at the end must have been made by the program.
    options.withKeydb = false;
    TestHome home(options);
    QVERIFY(home.isValid());
    const QString program = home.appDir() + QStringLiteral("/velmora");
    // A copy, so that the program's own folder is the one with the non-ASCII name.
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), program));
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A message pattern from the tester's environment would alter the lines that are compared as a
    // whole below.
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(elsewhere.path());
    // waitForReadyRead() watches the current read channel only, and the awaited line comes on
    // standard error.
    proc.setReadChannel(QProcess::StandardError);
    proc.start(program, arguments);
    QVERIFY2(proc.waitForStarted(), qPrintable(proc.errorString()));

    // The engine check comes before the switch's line, so once that is there the verdict is too.
    QByteArray err;
    // Ends when the line is there, when the program has ended, or after 60 seconds without new
    // output.
    while (!err.contains("gpgme_data_t debug on") && proc.waitForReadyRead(60000))
        err += proc.readAllStandardError();
    // Taken before kill(), which would hide whether the program had already ended by itself. It
    // has to be killed since nobody closes its window.
    const QProcess::ProcessState state = proc.state();
    proc.kill();
    proc.waitForFinished();
    err += proc.readAllStandardError();

    QVERIFY2(state == QProcess::Running, err.constData());
    const QList<QByteArray> lines = err.split('\n');
    // Counts whole lines, the trailing blank included, so the line must appear once and with
    // nothing before or after it.
    QCOMPARE(lines.count("gpgme_data_t debug on "), 1);
    QVERIFY2(!err.contains("engine not found"), err.constData());
    QVERIFY2(!err.contains("[Error"), err.constData());
    // The keyring is made beside the executable, not in the working directory.
    QVERIFY(QFileInfo(home.homeDir()).isDir());
    QVERIFY(QFileInfo::exists(home.homeDir() + QStringLiteral("/gpg-agent.conf")));
    // The working directory was a different, empty folder; a keyring there would mean that the
    // path was taken relative to it.
    QVERIFY(!QFileInfo::exists(elsewhere.path() + QStringLiteral("/keydb")));
    home.stopAgent();
}

void TestMain::printsAndEnds_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("printed"); // a part of it

    // The text is searched for anywhere in the output, so the help row shows only that the switch
    // -d is listed.
    QTest::newRow("version") << QStringLiteral("--version") << QByteArray("velmora 0.1\n");
    QTest::newRow("help") << QStringLiteral("--help") << QByteArray("-d ");
}

void TestMain::printsAndEnds()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, printed);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), {argument});
    // Also tests that no window is opened: the program would then go on running and the wait would
    // fail after 60 seconds.
    QVERIFY(proc.waitForFinished(60000));
    const QByteArray out = proc.readAllStandardOutput();
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(proc.exitCode(), 0);
    QVERIFY2(out.contains(printed), out.constData());
    // It ended before the window made its keyring.
    QVERIFY2(!proc.readAllStandardError().contains("gpgme"), out.constData());
}

// Status 2 goes with a command line that is not accepted, status 1 with a missing display. The
// display column decides whether the offscreen platform is set for the run.
void TestMain::refusesToStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("printed"); // a part of standard error

    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << true << 2
                                    << QByteArray("velmora: Unknown option 'bogus'.\n\nUsage: ");
    // The -d is a valid switch, so the refusal must come from the -x after it.
    QTest::newRow("unknown short option")
        << QStringList{QStringLiteral("-d"), QStringLiteral("-x")} << true << 2 << QByteArray("Usage: ");
    QTest::newRow("missing value") << QStringList{QStringLiteral("--max-output-mib")} << true << 2
                                   << QByteArray("Usage: ");
    QTest::newRow("two files") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")} << true << 2
                               << QByteArray("Only one file");
    QTest::newRow("no display") << QStringList{QStringLiteral("-d")} << false << 1
                                << QByteArray("velmora: No display to show the window on: neither DISPLAY nor "
                                              "WAYLAND_DISPLAY is set.\n");
    // With a platform given on the command line the message names it and does not speak of the
    // environment variables.
    QTest::newRow("no display for the platform named")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << false << 1
        << QByteArray("velmora: No display to show the window on for the platform xcb.\n");
}

void TestMain::refusesToStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QByteArray, printed);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed in every row, or a test run from a desktop session would lend the program its
    // display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The expected texts are English, so the tester's locale must not have a say in the messages.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // The offscreen platform needs no display server, so these rows can only be refused for their
    // arguments.
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), arguments);
    QVERIFY(proc.waitForFinished(60000));
    const QByteArray err = proc.readAllStandardError();
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(proc.exitCode(), status);
    QVERIFY2(err.contains(printed), err.constData());
    // A refusal belongs on standard error alone; a script reading the output must get nothing.
    QVERIFY2(proc.readAllStandardOutput().isEmpty(), err.constData());
    // No window: the crypt context never wrote the switch's line.
    QVERIFY2(!err.split('\n').contains("gpgme_data_t debug on "), err.constData());
    // Exactly one line: the program's own message, without any of Qt's complaints about a platform
    // it could not load.
    if (!display)
        QCOMPARE(err.count('\n'), 1);
}

// Returns -1 if the copy, the start or a normal exit fails, which none of the expected codes 0 and
// 2 can be mistaken for. out is filled in all cases but a failed copy, so that it can go into the
// failure message.
int TestMain::runCopy(const TestHome &home, const QStringList &arguments, QByteArray &out)
{
    const QString program = home.appDir() + QStringLiteral("/velmora");
    // QFile::copy() does not overwrite, so a second run in the same home uses the copy already
    // there.
    if (!QFileInfo::exists(program) && !QFile::copy(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), program))
        return -1;
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env);
    proc.start(program, arguments);
    // Allows five minutes. After that the process is killed, which is no normal exit, so the
    // result is -1 with the output up to then.
    if (!proc.waitForFinished(300000)) {
        proc.kill();
        proc.waitForFinished();
    }
    out = proc.readAllStandardOutput();
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

void TestMain::selfTest_data()
{
    QTest::addColumn<QStringList>("keyFiles"); // in the keyring beforehand
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("printed");

    // The newline in front makes sure that the verdict begins a line of its own.
    QTest::newRow("empty keyring") << QStringList() << 0 << QByteArray("\nself-test: passed\n");
    QTest::newRow("public keys of others")
        << QStringList{TestKeys::carolFile, TestKeys::daveFile} << 0 << QByteArray("\nself-test: passed\n");
    // Someone's real keyring: the self-test adds no key pair to it.
    QTest::newRow("a secret key of someone else")
        << QStringList{TestKeys::carolFile, TestKeys::bobFile} << 2 << QByteArray("self-test: refused");
}

void TestMain::selfTest()
{
    QFETCH(QStringList, keyFiles);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, printed);
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys(keyFiles));
    // Taken before the run, as the measure for what was added and for what must have survived.
    const QStringList before = home.keyIds();

    QByteArray out;
    const int code = runCopy(home, {QStringLiteral("--self-test"), TestHome::dataFile(TestKeys::juergenFile)}, out);
    // Before the checks, since a failing QVERIFY2 returns from the test at once and would leave
    // the agent running.
    home.stopAgent();
    QVERIFY2(code == exitCode, out.constData());
    QVERIFY2(out.contains(printed), out.constData());
    const QStringList after = home.keyIds();
    // A refused self-test must leave the keyring exactly as it was, order of the ids included.
    if (exitCode != 0) {
        QCOMPARE(after, before);
        return;
    }
    // One key pair of its own and the imported key, next to what was there.
    QCOMPARE(home.keyIds(true).size(), 1);
    QVERIFY(after.contains(TestKeys::juergen));
    for (const QString &id : before)
        QVERIFY(after.contains(id));
    // Rules out anything else being added: an empty keyring goes from 0 to 2 keys.
    QCOMPARE(after.size(), before.size() + 2);
    // Two separate ways to decrypt are run, and each must give the text back.
    QVERIFY2(out.contains("self-test: decrypted with the key's password: the text is back\n"), out.constData());
    QVERIFY2(out.contains("self-test: decrypted with the password: the text is back\n"), out.constData());

    // Again on the same keyring: its own key pair from before does not stop it.
    QCOMPARE(runCopy(home, {QStringLiteral("--self-test"), TestHome::dataFile(TestKeys::juergenFile)}, out), 0);
    home.stopAgent();
    // The key imported by the first run is still there, so this time the import counts it as
    // unchanged.
    QVERIFY2(out.contains("Unchanged: 1"), out.constData());
    // Each run adds a key pair of its own and leaves the earlier one, so the count goes from 1 to
    // 2.
    QCOMPARE(home.keyIds(true).size(), 2);
}

bool TestMain::startCopy(const TestHome &home, QProcess &proc, const QString &runtimeDir)
{
    const QString program = home.appDir() + QStringLiteral("/velmora");
    if (!QFileInfo::exists(program) && !QFile::copy(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), program))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!runtimeDir.isEmpty())
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    proc.setProcessEnvironment(env);
    proc.setReadChannel(QProcess::StandardError);
    proc.start(program, {QStringLiteral("-d")});
    // The context writes the switch's line once it holds its share of the keyring.
    QByteArray err;
    while (!err.contains("gpgme_data_t debug on") && proc.waitForReadyRead(60000))
        err += proc.readAllStandardError();
    return err.contains("gpgme_data_t debug on");
}

QStringList TestMain::processesNaming(const QString &path)
{
    QStringList found;
    const QByteArray wanted = QFile::encodeName(path);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = cmdline.readAll();
        if (line.contains(wanted))
            found << entry + QLatin1Char(' ') + QString::fromLocal8Bit(line.replace('\0', ' '));
    }
    return found;
}

void TestMain::endsOnSignal_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("another"); // a second velmora on the same keyring, ended afterwards

    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGTERM, another still running") << int(SIGTERM) << true;
}

// A logout or Ctrl+C ends the program as Quit does: the keyring's agent goes with the last
// velmora on it, and nothing it started is left running.
void TestMain::endsOnSignal()
{
    QFETCH(int, number);
    QFETCH(bool, another);
    TestHome home;
    QVERIFY(home.isValid());
    // A secret key, so that the key list asks the agent at once.
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    const auto agentRunning = [&home] {
        return processesNaming(home.homeDir()).join(QLatin1Char('\n')).contains(QLatin1String("gpg-agent"));
    };

    QProcess first;
    QVERIFY(startCopy(home, first));
    QTRY_VERIFY_WITH_TIMEOUT(agentRunning(), 60000);
    // A second window on the keyring is one the first could not be reached from (another
    // session's runtime folder): a start that reaches it hands over and ends.
    QProcess second;
    QTemporaryDir otherSession(QStringLiteral("/tmp/vmr-XXXXXX"));
    if (another)
        QVERIFY(otherSession.isValid() && startCopy(home, second, otherSession.path()));

    QVERIFY(::kill(pid_t(first.processId()), number) == 0);
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 128 + number);
    if (another) {
        QVERIFY2(agentRunning(), "the agent of a keyring still in use was stopped");
        QVERIFY(::kill(pid_t(second.processId()), SIGTERM) == 0);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 128 + SIGTERM);
    }
    // The agent acknowledges its stop a moment before it has gone.
    QTRY_VERIFY2_WITH_TIMEOUT(processesNaming(home.appDir()).isEmpty(),
                              qPrintable(processesNaming(home.appDir()).join(QLatin1Char('\n'))), 10000);
}

// The test itself shows no window, as the user interface lives in the child processes, so it needs
// no GUI application or display.
QTEST_GUILESS_MAIN(TestMain)
#include "tst_main.moc"
