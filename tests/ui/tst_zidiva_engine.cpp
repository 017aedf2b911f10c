#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "fakeengine.h"
#include "messagecapture.h"
#include "testhome.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

using namespace FakeEngine;

constexpr int engineTimeoutMs = 1000;

// Peak resident size of this process in KiB, and a way to start measuring afresh.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:   51200 kB" loses the field name, is trimmed to "51200 kB" and gives 51200. The
        // field passed in must include the colon.
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool resetPeakRss()
{
    // Writing 5 makes the kernel set this process's peak, VmHWM, back to its current resident
    // size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Holds the window under test with shortcuts to its children, found by object name. The pointers
// belong to the window and are null if a name does not match.
struct Window
{
    explicit Window(const QString &appDir) : window(appDir)
    {
        // Shown at once because isVisible() on a child is false until its window is shown.
        window.show();
        edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
        list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
        cancel = window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
        label = window.findChild<QLabel *>(QStringLiteral("operationLabel"));
    }
    QAction *action(const char *name) const { return window.findChild<QAction *>(QLatin1String(name)); }

    ZidIva window;
    QPlainTextEdit *edit = nullptr;
    QListWidget *list = nullptr;
    QPushButton *cancel = nullptr;
    QLabel *label = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, which runs once first, and
// cleanup, which runs after each test even if it failed. installHangingEngine is not a slot, so it
// is not run as a test.
class TestZidIvaEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stalledEngineAtStartup();
    void hangingEngineIsCancelled();
    void closeWhileRunning();
    void outputLimitStopsEarly();
    void engineKilledDuringImport();

private:
    // An engine that answers --version and hangs on everything else, recording its pids.
    [[nodiscard]] bool installHangingEngine(const TestHome &home);
    QStringList pidFiles;
};

void TestZidIvaEngine::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // The tests open and close windows in turn; closing the last one must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    CryptContext::setEngineTimeout(engineTimeoutMs);
}

void TestZidIvaEngine::cleanup()
{
    DialogAnswerer::closeAllModals();
    // Nothing of the fake engines may outlive the test.
    for (const QString &file : std::as_const(pidFiles))
        killRecorded(file);
    pidFiles.clear();
    killSleepers();
    CryptContext::setOutputLimit(velmora::defaultOutputLimit);
}

bool TestZidIvaEngine::installHangingEngine(const TestHome &home)
{
    const QString pids = home.appDir() + QStringLiteral("/engine.pids");
    pidFiles.append(pids);
    // --version goes to the real gpg, so the engine looks healthy until it is given work. For
    // other calls exec turns the shell into sleep under the same pid, so the $$ written just
    // before is the sleeper's own.
    return writeScript(home.appDir() + QStringLiteral("/bin/gpg"),
                       "#!/bin/sh\n"
                       "for a in \"$@\"; do [ \"$a\" = --version ] && exec " VELMORA_TEST_GPG " \"$@\"; done\n"
                       "echo $$ >> " +
                           QFile::encodeName(pids) + "\nexec sleep " + sleeperTime() + "\n");
}

void TestZidIvaEngine::stalledEngineAtStartup()
{
    // Declared before the window and so destroyed after it, as the window works in this directory.
    TestHome home;
    QVERIFY(home.isValid());
    const QString pids = home.appDir() + QStringLiteral("/engine.pids");
    // This script looks at no arguments, so even --version stalls. $! is the pid of the background
    // sleep, and wait keeps the shell alive beside it.
    pidFiles.append(pids);
    // Not exec: the sleeper is a child that must go with the script.
    QVERIFY(
        writeScript(home.appDir() + QStringLiteral("/bin/gpg"),
                    "#!/bin/sh\nsleep " + sleeperTime() + " &\necho $! >> " + QFile::encodeName(pids) + "\nwait\n"));

    // Started before the window is constructed, so a constructor that blocks on the engine is
    // counted too. The bound is 1000 + 5000 = 6000 ms, far below the 60 s sleep.
    QElapsedTimer clock;
    clock.start();
    Window w(home.appDir());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY2(clock.elapsed() < engineTimeoutMs + 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(waitForIdle(&w.window));

    auto *problem = w.window.findChild<QLabel *>(QStringLiteral("problemLabel"));
    QVERIFY(problem);
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(QStringLiteral("did not answer")), qPrintable(problem->text()));
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Ready"));

    // Armor the engine would have to judge.
    w.edit->setPlainText(QStringLiteral("-----BEGIN PGP MESSAGE-----\nnot a message"));
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    clock.restart();
    w.action("decryptAct")->trigger();
    QVERIFY(waitForIdle(&w.window));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Error decrypting:"));
    QVERIFY2(answerer.seen().at(0).text.contains(QStringLiteral("did not answer")),
             qPrintable(answerer.seen().at(0).text));

    // An empty list would let the loop below pass without checking anything. A killed process may
    // take a moment to go, hence the retrying check.
    const QList<qint64> sleepers = pidsIn(pids);
    QVERIFY(!sleepers.isEmpty());
    for (qint64 pid : sleepers)
        QTRY_VERIFY(!running(pid));
}

void TestZidIvaEngine::hangingEngineIsCancelled()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    QVERIFY(installHangingEngine(home));
    Window w(home.appDir());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    // The first listing hangs: shown at once, commands and editor locked, Cancel offered.
    QVERIFY(waitForBusy(&w.window));
    QCOMPARE(w.label->text(), QStringLiteral("Listing keys"));
    QVERIFY(w.label->isVisible());
    QVERIFY(w.cancel->isVisible());
    QVERIFY(!w.action("decryptAct")->isEnabled());
    QVERIFY(w.edit->isReadOnly());
    QVERIFY(!w.window.findChild<QPushButton *>(QStringLiteral("deleteButton"))->isEnabled());

    // Cancel once the silent engine runs: it is what Cancel has to end.
    const QString pids = home.appDir() + QStringLiteral("/engine.pids");
    QTRY_VERIFY_WITH_TIMEOUT(pidsIn(pids).size() == 1, 10000);
    const qint64 listing = pidsIn(pids).first();
    QTRY_VERIFY_WITH_TIMEOUT(executableOf(listing).endsWith(QLatin1String("/sleep")), 10000);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w.cancel, Qt::LeftButton);
    // Well within that on a quiet machine; the bound only has to tell a cancel from a hang.
    QVERIFY(waitForIdle(&w.window, 10000));
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Cancelled; nothing changed."));
    QTRY_VERIFY_WITH_TIMEOUT(!running(listing), 5000);

    // Usable again, and a cancelled decryption leaves the text alone.
    QVERIFY(w.action("decryptAct")->isEnabled());
    QVERIFY(!w.edit->isReadOnly());
    // Broken armor: only the engine can judge it, so it runs.
    const QString kept = QStringLiteral("-----BEGIN PGP MESSAGE-----\nkeep me");
    w.edit->setPlainText(kept);
    w.action("decryptAct")->trigger();
    QVERIFY(waitForBusy(&w.window));
    QCOMPARE(w.label->text(), QStringLiteral("Decrypting"));
    QTRY_VERIFY_WITH_TIMEOUT(pidsIn(pids).size() == 2, 10000);
    const qint64 decryption = pidsIn(pids).last();
    QTRY_VERIFY_WITH_TIMEOUT(executableOf(decryption).endsWith(QLatin1String("/sleep")), 10000);
    clock.restart();
    QTest::mouseClick(w.cancel, Qt::LeftButton);
    // Well within that on a quiet machine; the bound only has to tell a cancel from a hang.
    QVERIFY(waitForIdle(&w.window, 10000));
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w.edit->toPlainText(), kept);
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Cancelled; nothing changed."));
    QTRY_VERIFY_WITH_TIMEOUT(!running(decryption), 5000);
    w.edit->document()->setModified(false);
}

void TestZidIvaEngine::closeWhileRunning()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(installHangingEngine(home));
    Window w(home.appDir());
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(waitForBusy(&w.window));

    // No answer is queued: closing is expected to raise no dialog, which the last check confirms.
    DialogAnswerer answerer;
    // Cancelled first; the window goes once the engine has let go.
    QVERIFY(!w.window.close());
    QTRY_VERIFY_WITH_TIMEOUT(!w.window.isVisible(), 5000);
    QVERIFY(waitForIdle(&w.window));
    QVERIFY(answerer.seen().isEmpty());
}

void TestZidIvaEngine::outputLimitStopsEarly()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    // The ciphertext outlives the inner block but the 200 MB of zeros do not. Still held, they
    // would raise the starting size and could hide growth during decryption.
    QByteArray message;
    {
        // 200 MB of zeros compress to a few hundred kilobytes.
        const QByteArray zeros(200 * 1000 * 1000, '\0');
        QCOMPARE(home.gpg({QStringLiteral("--armor"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                           QStringLiteral("--compress-level"), QStringLiteral("9"), QStringLiteral("--recipient"),
                           TestKeys::bob, QStringLiteral("--encrypt")},
                          zeros, &message),
                 0);
    }
    QVERIFY(message.size() < 2 * 1000 * 1000);
    // 1 << 20 is 1048576 bytes, the 1 MiB named in the expected message; the plaintext is about
    // 190 times that.
    CryptContext::setOutputLimit(qint64(1) << 20);
    Window w(home.appDir());
    QVERIFY(waitForIdle(&w.window));
    const QString text = QString::fromLatin1(message);
    w.edit->setPlainText(text);

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    // The order matters: the text is already in the editor, the peak is reset, the current size is
    // read, and only then does decryption start. The difference is thus what decrypting added.
    QVERIFY(resetPeakRss());
    const qint64 before = statusKib("VmRSS:");
    w.action("decryptAct")->trigger();
    QVERIFY(waitForIdle(&w.window));
    // Both figures are in KiB. The allowance is 48 * 1024 = 49152, while holding the full output
    // would add about 195312.
    const qint64 peak = statusKib("VmHWM:");

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Error decrypting:"));
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("The decrypted text is larger than 1 MiB; velmora stopped."));
    QCOMPARE(w.edit->toPlainText(), text);
    // The whole output would be 200 MB; a few buffers of the limit's size are all it may take.
    QVERIFY2(peak - before < 48 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(peak - before)));
    w.edit->document()->setModified(false);
}

void TestZidIvaEngine::engineKilledDuringImport()
{
    TestHome home;
    QVERIFY(home.isValid());
    // Dies after reading 16 KiB of the keys; GPGME is left with more than a pipe's worth to write.
    QVERIFY(writeScript(home.appDir() + QStringLiteral("/bin/gpg"),
                        "#!/bin/sh\n"
                        "for a in \"$@\"; do [ \"$a\" = --version ] && exec " VELMORA_TEST_GPG " \"$@\"; done\n"
                        "for a in \"$@\"; do [ \"$a\" = --import ] && { head -c 16384 >/dev/null; kill -9 $$; }; done\n"
                        "exec " VELMORA_TEST_GPG " \"$@\"\n"));
    Window w(home.appDir());
    QVERIFY(waitForIdle(&w.window));
    QString keys;
    const QString one = QString::fromLatin1(TestHome::readData(TestKeys::carolFile));
    while (keys.size() < 256 * 1024)
        keys += one;
    w.edit->setPlainText(keys);

    MessageCapture messages;
    QElapsedTimer clock;
    clock.start();
    w.action("importFromEditAct")->trigger();
    QVERIFY(waitForIdle(&w.window, 15000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(messages.lines().join('\n').contains("[Error]"), messages.lines().join('\n').constData());
    QCOMPARE(w.list->count(), 0);
    // The status bar tells what the summary tells: a failure, not a finished import.
    const QString status = w.window.statusBar()->currentMessage();
    QVERIFY2(status.startsWith(QStringLiteral("The import failed: ")) &&
                 status.endsWith(QStringLiteral("New keys: 0.")),
             qPrintable(status));
    w.edit->document()->setModified(false);
}

// Supplies main() with the QApplication that widgets need. The moc include has to follow because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestZidIvaEngine)
#include "tst_zidiva_engine.moc"
