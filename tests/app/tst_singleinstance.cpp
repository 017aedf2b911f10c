/*
 * Tests how two starts on one keyring find each other through a local socket. The window and the
 * first SingleInstance live in the test process, while the second start is the real executable. In
 * these tests handOver() finds nobody and returns false, after which the instance listens; serve()
 * then gives it the window, and requested() carries the file name a later start sends. The other
 * tests check the socket's name and permissions, and that a leftover socket file does not block a
 * start.
 */
#include "dialoganswerer.h"
#include "singleinstance.h"
#include "testhome.h"
#include "testwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A second start of the real executable on a keyring whose window is open in this process.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void oneNamePerKeyring();
    void staleSocketTaken();
};

void TestSingleInstance::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Windows close between rows; closing the last one must not quit the application that later
    // rows need.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSingleInstance::cleanup()
{
    // This runs after a failed row too, so a dialog left open cannot block the next one.
    DialogAnswerer::closeAllModals();
}

void TestSingleInstance::secondStartHandsOver_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("unsaved"); // the window holds modified text: it asks before opening

    QTest::newRow("a file") << true << false;
    QTest::newRow("no file") << false << false;
    QTest::newRow("a file over unsaved text") << true << true;
}

void TestSingleInstance::secondStartHandsOver()
{
    QFETCH(bool, withFile);
    QFETCH(bool, unsaved);

    TestHome home;
    QVERIFY(home.isValid());
    const QString program = home.appDir() + QStringLiteral("/velmora");
    // The copy uses the keyring beside it, so it must sit in home's folder to meet the instance
    // below.
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), program));
    QTemporaryDir docs;
    QVERIFY(docs.isValid());
    QVERIFY(TestHome::writeFile(docs.filePath(QStringLiteral("note.txt")), "Handed over.\n"));

    TestWindow w(home.appDir());
    w.edit->setPlainText(QStringLiteral("Before."));
    // The flag is set after the text because setPlainText() resets it.
    w.edit->document()->setModified(unsaved);
    SingleInstance first(home.homeDir());
    // Nobody listens yet, so this call must fail to hand over and leave this instance listening.
    QVERIFY(!first.handOver(QString()));
    QVERIFY(first.isListening());
    first.serve(&w.window);
    QSignalSpy requests(&first, &SingleInstance::requested);

    DialogAnswerer answerer;
    // Queued only for the row that prompts; elsewhere it would stay pending and fail the last
    // check.
    if (unsaved)
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Discard));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    // A name relative to the second start's working directory.
    second.setWorkingDirectory(docs.path());
    second.start(program, withFile ? QStringList{QStringLiteral("note.txt")} : QStringList());
    QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
    // This process's events go on meanwhile: the window answers while the second start waits.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(requests.size(), 1);
    // The name must arrive absolute: started in /tmp/x, note.txt comes as /tmp/x/note.txt. A
    // relative one would be looked up in this process's directory. Without a file the request
    // still comes, with an empty name.
    QCOMPARE(requests.first().first().toString(),
             withFile ? QDir(docs.path()).absoluteFilePath(QStringLiteral("note.txt")) : QString());
    if (withFile) {
        // Retried, because the second start may end before the window has loaded the file.
        QTRY_COMPARE(w.edit->toPlainText(), QStringLiteral("Handed over.\n"));
        QVERIFY(w.window.windowTitle().startsWith(QStringLiteral("note.txt")));
    } else {
        QCOMPARE(w.edit->toPlainText(), QStringLiteral("Before."));
    }
    // A prompt over unmodified text would show up here as unexpected.
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
}

void TestSingleInstance::oneNamePerKeyring()
{
    TestHome home;
    TestHome other;
    QVERIFY(home.isValid() && other.isValid());
    const QString name = SingleInstance::serverName(home.homeDir());
    QVERIFY(name != SingleInstance::serverName(other.homeDir()));
    // The same folder however it is written.
    QCOMPARE(SingleInstance::serverName(home.homeDir() + QStringLiteral("/")), name);
    const QString link = other.appDir() + QStringLiteral("/link");
    // The link lies in the other home's folder, so the names match only if the link is resolved.
    QVERIFY(QFile::link(home.homeDir(), link));
    QCOMPARE(SingleInstance::serverName(link), name);

    SingleInstance first(home.homeDir());
    QVERIFY(!first.handOver(QString()));
    QVERIFY(first.isListening());
    // Only the user reaches the socket, in a folder only the user can enter.
    const QFileInfo socket(name);
    QVERIFY(socket.exists());
    // Mode 0600 passes and 0660 fails; the execute bits are not looked at.
    QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    const QFileInfo folder(socket.absolutePath());
    // On a folder the execute bit is the right to enter it, so 0700 passes and 0711 fails.
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(folder.ownerId(), ::getuid());
}

void TestSingleInstance::staleSocketTaken()
{
    TestHome home;
    QVERIFY(home.isValid());
    const QString name = SingleInstance::serverName(home.homeDir());
    // What a killed window leaves: a socket file nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    // Strictly less, so that a zero byte from the initialised address still ends the copied path.
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the socket file but not its folder, which must exist by now. There is no
    // listen(), and closing the descriptor leaves the file behind.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(name));

    SingleInstance start(home.homeDir());
    // The file exists but connecting to it fails, so this start must count as the first and take
    // over the name.
    QVERIFY(!start.handOver(QStringLiteral("/nowhere.txt")));
    QVERIFY(start.isListening());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
