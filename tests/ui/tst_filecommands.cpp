/*
 * Drives the window's commands that encrypt, decrypt, sign and verify files, and drops of files
 * and text on it, with real files in a temporary folder and a real keyring. A test queues its
 * dialog answers first and triggers the command afterwards, because the dialogs open while the
 * command runs. Results are read back from the disk, by gpg itself, from the status bar, the
 * editor and the signature status. The work folder and the answerer are new for each test, and
 * cleanup() fails a test that left answers unused or met an unplanned dialog. The keyring of
 * initTestCase() is shared, so tests that import keys make a home of their own.
 */
#include "dialoganswerer.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Adds the signature status and synthetic drops to the common test window. The status widget is
// looked up once the base class has built the window.
struct Window : TestWindow
{
    explicit Window(const QString &appDir) : TestWindow(appDir)
    {
        status = window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    }
    // An unset property gives an empty string, so a test that expects a good signature has to rule
    // out empty as well as "bad".
    QString verdict() const { return status->property("kind").toString(); }

    // Drags mime over the editor and drops it there, as a file manager does.
    bool drop(QMimeData *mime, QWidget *target = nullptr)
    {
        // A scroll area takes its drag events on the viewport, not on the outer widget.
        if (!target)
            target = edit->viewport();
        const QPoint at(10, 10);
        // sendEvent() delivers at once, so the handlers have run when it returns. The order is
        // that of a real drag: enter, move, drop. As in a real one, a refused move means that no
        // drop follows.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // True only if the drop itself was accepted too, not just the move before it.
        return dropped.isAccepted();
    }
    bool dropFiles(const QStringList &files, QWidget *target = nullptr)
    {
        // The data lives only until this function returns. Work the window puts off until later
        // has to rely on what it took from the event, so callers wait for the result after the
        // drop.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls.append(QUrl::fromLocalFile(file));
        mime.setUrls(urls);
        return drop(&mime, target);
    }

    QWidget *status = nullptr;
};

// Separators appear as "-", so a test can check the grouping along with the order.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// The file commands and file drops through the window, with the dialogs a user answers.
class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void menuPlace();
    void encryptAndDecrypt();
    void signAndVerify();
    void alsoForMe();
    void errorsNameTheFile();
    void cancelFromTheBar();
    void decryptFromReadOnlyFolder();
    void storedNameTheFolderCannotTake();
    void drops_data();
    void drops();
    void severalFilesInTurn();
    void droppedTextStillInserts();

private:
    // Usable only inside a test, as init() creates the folder; every test function starts with an
    // empty one.
    QString path(const QString &name) const { return m_work->filePath(name); }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<DialogAnswerer> m_answerer;
};

void TestFileCommands::initTestCase()
{
    m_home = sharedKeyring({TestKeys::bobFile});
    QVERIFY(m_home);
}

void TestFileCommands::init()
{
    // Assigning the new folder destroys the one of the test before, which removes its files from
    // the disk.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_answerer = std::make_unique<DialogAnswerer>();
}

void TestFileCommands::cleanup()
{
    // The count is taken before finish() is handed the answerer. A failed QVERIFY2 returns at
    // once, so an unexpected dialog is reported rather than the answers it may have left unused.
    const int pending = m_answerer->pending();
    const QString unexpected = DialogAnswerer::finish(m_answerer);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    QCOMPARE(pending, 0);
}

void TestFileCommands::cleanupTestCase()
{
    // This also runs after a failed initTestCase(), when there may be no home.
    if (m_home)
        m_home->stopAgent();
}

void TestFileCommands::menuPlace()
{
    Window w(m_home->appDir());
    QMenu *crypt = nullptr;
    for (QAction *action : w.window.menuBar()->actions()) {
        if (action->text() == QLatin1String("&Crypt"))
            crypt = action->menu();
    }
    QVERIFY(crypt);
    // The slice is counted from the end: with 20 entries it covers indexes 10 to 14 and leaves
    // five behind it. An entry added after the file commands therefore needs a new offset here.
    const QStringList texts = menuTexts(crypt);
    // After the file commands come only the key list's search and its dock, then the network submenu.
    QCOMPARE(texts.mid(texts.size() - 10, 5),
             QStringList({QStringLiteral("-"), QStringLiteral("E&ncrypt File..."), QStringLiteral("Decr&ypt File..."),
                          QStringLiteral("Sign Fi&le..."), QStringLiteral("Ve&rify File...")}));
    // One access key per entry.
    QSet<QChar> keys;
    for (const QString &text : texts) {
        // The access key is the letter after the ampersand: "E&ncrypt File..." has it at index 1
        // and gives "n". Separators have none, give -1 and are passed over.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // Checked before the letter is inserted below, or each entry would collide with itself.
        // Lower case makes "&E" and "&e" the same key. The one entry named here may share its
        // letter.
        if (at >= 0)
            QVERIFY2(!keys.contains(text.at(at + 1).toLower()) || text.startsWith(QLatin1String("Import Key From &E")),
                     qPrintable(text));
        if (at >= 0)
            keys.insert(text.at(at + 1).toLower());
    }
}

void TestFileCommands::encryptAndDecrypt()
{
    Window w(m_home->appDir());
    w.tick(*m_home, {TestKeys::bob});
    // The spaces in the name go through the dialogs, the engine and the status message too.
    const QString plain = path(QStringLiteral("photo of us.jpg"));
    QByteArray bytes(3 << 20, '\0');
    // A repeatable pattern that is not text: i = 1 gives 7919 >> 3 = 989, stored as its low byte
    // 221, and i = 2 gives 1979, stored as 187. The product outgrows 32 bits towards the end, but
    // qsizetype has 64 on a 64-bit system.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    QVERIFY(TestHome::writeFile(plain, bytes));

    m_answerer->enqueue(DialogAnswerer::chooseFile(plain));
    m_answerer->enqueue(DialogAnswerer::chooseFile(plain + QStringLiteral(".gpg")));
    w.trigger("encryptFileAct");
    QCOMPARE(m_answerer->pending(), 0);
    // The file commands write binary output, not the armored form the editor gets.
    QVERIFY(!TestHome::readFile(plain + QStringLiteral(".gpg")).startsWith("-----BEGIN"));
    QByteArray decrypted;
    // gpg decrypts the file on its own, so a mistake the window made alike in both directions
    // would still show.
    QCOMPARE(m_home->gpg({QStringLiteral("--decrypt"), plain + QStringLiteral(".gpg")}, QByteArray(), &decrypted), 0);
    QCOMPARE(decrypted, bytes);
    // The editor never saw it.
    QVERIFY(w.edit->toPlainText().isEmpty());

    // Back under its own name; the second time the name is taken and the save dialog asks.
    QVERIFY(QFile::remove(plain));
    m_answerer->enqueue(DialogAnswerer::chooseFile(plain + QStringLiteral(".gpg")));
    w.trigger("decryptFileAct");
    QCOMPARE(TestHome::readFile(plain), bytes);
    const QString other = path(QStringLiteral("photo again.jpg"));
    m_answerer->enqueue(DialogAnswerer::chooseFile(plain + QStringLiteral(".gpg")));
    // Answers the save dialog, which comes only because the original name exists again after the
    // first decryption.
    m_answerer->enqueue(DialogAnswerer::chooseFile(other));
    w.trigger("decryptFileAct");
    QCOMPARE(m_answerer->pending(), 0);
    QCOMPARE(TestHome::readFile(other), bytes);
    QVERIFY(w.window.statusBar()->currentMessage().contains(other));
}

void TestFileCommands::alsoForMe()
{
    // Carol's key is added here, which the shared keyring must not receive.
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile, TestKeys::carolFile}));
    Window w(home.appDir());
    auto *forMe = w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"));
    QVERIFY(forMe);
    forMe->setChecked(true);
    // Only Carol is ticked; Bob is to become a recipient through the check box alone.
    w.tick(home, {TestKeys::carol});
    const QString plain = path(QStringLiteral("for carol.txt"));
    QVERIFY(TestHome::writeFile(plain, "for Carol, readable by me"));
    m_answerer->enqueue(DialogAnswerer::chooseFile(plain));
    m_answerer->enqueue(DialogAnswerer::chooseFile(plain + QStringLiteral(".gpg")));
    w.trigger("encryptFileAct");
    QCOMPARE(m_answerer->pending(), 0);
    // Bob, the own key, can read what was sent to Carol.
    QByteArray decrypted;
    QCOMPARE(home.gpg({QStringLiteral("--decrypt"), plain + QStringLiteral(".gpg")}, QByteArray(), &decrypted), 0);
    QCOMPARE(decrypted, QByteArray("for Carol, readable by me"));
    // This home has an agent of its own, apart from the one cleanupTestCase() stops.
    home.stopAgent();
}

void TestFileCommands::signAndVerify()
{
    Window w(m_home->appDir());
    const QString data = path(QStringLiteral("contract.pdf"));
    // The length is given because the data holds a zero byte, where a plain C string would end:
    // nine bytes up to the line end and three after it make 12.
    QVERIFY(TestHome::writeFile(data, QByteArray("%PDF-1.4\n\0\1\2", 12)));
    m_answerer->enqueue(DialogAnswerer::chooseFile(data));
    m_answerer->enqueue(DialogAnswerer::chooseFile(data + QStringLiteral(".sig")));
    w.trigger("signFileAct");
    QVERIFY(!TestHome::readFile(data + QStringLiteral(".sig")).startsWith("-----BEGIN"));
    QCOMPARE(m_home->gpg({QStringLiteral("--verify"), data + QStringLiteral(".sig"), data}), 0);

    // The signed file is found beside the signature.
    m_answerer->enqueue(DialogAnswerer::chooseFile(data + QStringLiteral(".sig")));
    w.trigger("verifyFileAct");
    QCOMPARE(m_answerer->pending(), 0);
    // Any verdict but "bad" will do; the test does not fix which kind a good signature gets.
    QVERIFY2(!w.verdict().isEmpty() && w.verdict() != QLatin1String("bad"), qPrintable(w.verdict()));

    // The signed file chosen instead: its signature is found beside it; a change shows.
    QVERIFY(TestHome::writeFile(data, QByteArray("%PDF-1.4\n\0\1\3", 12)));
    // Cleared so that the verdict read below comes from this run and not from the one before.
    w.window.clearSignatures();
    m_answerer->enqueue(DialogAnswerer::chooseFile(data));
    w.trigger("verifyFileAct");
    QCOMPARE(m_answerer->pending(), 0);
    QCOMPARE(w.verdict(), QStringLiteral("bad"));
}

void TestFileCommands::errorsNameTheFile()
{
    Window w(m_home->appDir());
    w.tick(*m_home, {TestKeys::bob});
    const QString missing = path(QStringLiteral("gone.txt"));
    const QString folder = path(QStringLiteral("no such folder"));
    // The file has to exist for the first dialog to accept it; the second answer removes it.
    QVERIFY(TestHome::writeFile(missing, "x"));
    m_answerer->enqueue(DialogAnswerer::chooseFile(missing));
    // At this point the source is already chosen but the work has not begun. The target lies in a
    // folder that does not exist, so both ends are bad, and the message still has to name the
    // source.
    m_answerer->enqueue([&](QWidget *dialog) {
        // Gone between the choice and the work.
        QFile::remove(missing);
        DialogAnswerer::chooseFile(folder + QStringLiteral("/gone.txt.gpg"))(dialog);
    });
    QString text;
    m_answerer->enqueue([&text](QWidget *dialog) {
        text = qobject_cast<QMessageBox *>(dialog)->text();
        DialogAnswerer::press(QMessageBox::Ok)(dialog);
    });
    w.trigger("encryptFileAct");
    // The error box may come after trigger() has returned, so the test waits until its answer is
    // used before it reads the text.
    QTRY_COMPARE(m_answerer->pending(), 0);
    QVERIFY2(text.contains(missing), qPrintable(text));
}

void TestFileCommands::cancelFromTheBar()
{
    Window w(m_home->appDir());
    w.tick(*m_home, {TestKeys::bob});
    const QString plain = path(QStringLiteral("big.bin"));
    // Large enough that a loaded machine's window still sees the run before its end.
    QByteArray bytes(48 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QVERIFY(TestHome::writeFile(plain, bytes));
    const QString target = plain + QStringLiteral(".gpg");
    // An existing target, to show that a cancelled run does not touch it.
    QVERIFY(TestHome::writeFile(target, "the old file"));

    auto *bar = w.window.findChild<QProgressBar *>(QStringLiteral("operationProgress"));
    auto *cancel = w.window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    int seen = -1;
    QString shown;
    // Cancels at the first report of 10 percent or more. With reports of 4, 12 and 15 the click
    // comes at 12; seen is then 12, so 15 does not click again. The bar's text is read before the
    // click, while it still shows the run.
    const auto watch = connect(w.runner, &OperationRunner::progressChanged, this, [&](int percent) {
        if (percent >= 10 && seen < 10) {
            shown = bar->text();
            cancel->click();
        }
        seen = qMax(seen, percent);
    });
    m_answerer->enqueue(DialogAnswerer::chooseFile(plain));
    // The save dialog asks before it names the file that is there, from inside its accept().
    QString asked;
    m_answerer->enqueue([&](QWidget *dialog) {
        // chooseFile() does not return while the overwrite question is open, so the timer has to
        // be started before it. It fires in the question's own event loop every 20 ms, does
        // nothing until the box is there, and ends with this answer.
        QTimer confirm;
        connect(&confirm, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        confirm.start(20);
        DialogAnswerer::chooseFile(target)(dialog);
    });
    w.trigger("encryptFileAct");
    // The lambda holds references to locals that are destroyed before the window is, so it must
    // not be called past this point.
    disconnect(watch);
    QCOMPARE(m_answerer->pending(), 0);
    QVERIFY2(asked.contains(QLatin1String("big.bin.gpg")), qPrintable(asked));
    // Below 100 proves that the run was stopped and did not simply finish.
    QVERIFY2(seen >= 10 && seen < 100, qPrintable(QString::number(seen)));
    QVERIFY2(shown.endsWith(QLatin1Char('%')), qPrintable(shown));
    QCOMPARE(TestHome::readFile(target), QByteArray("the old file"));
    // Just the source and the old target. Hidden files count too, so a partial output left under a
    // temporary name would show.
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QVERIFY(w.window.statusBar()->currentMessage().startsWith(QLatin1String("Cancelled")));
}

void TestFileCommands::decryptFromReadOnlyFolder()
{
    Window w(m_home->appDir());
    const QString folder = path(QStringLiteral("disc"));
    QVERIFY(QDir().mkpath(folder));
    const QString message = folder + QStringLiteral("/report.txt.gpg");
    // A read-only file system where one can be mounted (root ignores folder permissions).
    const bool mounted =
        ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") == 0;
    // Set up before the first check that can return early, so the mount goes away on every path
    // and the temporary folder can be removed later. MNT_DETACH works even while something still
    // uses the mount.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });
    // The message is written while the folder still takes files; only then is it made read-only,
    // by a remount or by its permissions.
    QVERIFY(TestHome::writeFile(message, m_home->encryptFor({TestKeys::bob}, "the report")));
    if (mounted)
        QVERIFY(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") ==
                0);
    else
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    if (!mounted && ::geteuid() == 0)
        QSKIP("root writes into any folder, and no file system could be mounted");

    QString asked;
    m_answerer->enqueue(DialogAnswerer::chooseFile(message));
    // Yes accepts the offer to save somewhere else, and the save dialog answered next follows from
    // it.
    m_answerer->enqueue([&asked](QWidget *dialog) {
        asked = qobject_cast<QMessageBox *>(dialog)->text();
        DialogAnswerer::press(QMessageBox::Yes)(dialog);
    });
    const QString elsewhere = path(QStringLiteral("report.txt"));
    m_answerer->enqueue(DialogAnswerer::chooseFile(elsewhere));
    w.trigger("decryptFileAct");
    QTRY_COMPARE(m_answerer->pending(), 0);
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(asked.contains(folder), qPrintable(asked));
    QCOMPARE(TestHome::readFile(elsewhere), QByteArray("the report"));
    // Only the message itself: the failed attempt left nothing behind in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A name the message carries that cannot be made where it is to go (here the path would pass
// the system's limit) gives way to the message's own name: the output is never lost.
void TestFileCommands::storedNameTheFolderCannotTake()
{
    Window w(m_home->appDir());
    QString folder = m_work->path();
    // Each turn adds 201 characters, so the path ends up between 3850 and 4050 long. "/m.gpg" then
    // still fits the 4096 bytes Linux allows for a path, while a slash and the stored name add 251
    // and give at least 4101.
    while (folder.size() < 3850)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(folder));
    const QString plain = path(QStringLiteral("plain.txt"));
    QVERIFY(TestHome::writeFile(plain, "the report"));
    const QString message = folder + QStringLiteral("/m.gpg");
    // The message carries a name of 250 characters. That is within the usual 255 for a single
    // name, so it is the whole path that is too long.
    QCOMPARE(m_home->gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"),
                          TestKeys::bob, QStringLiteral("--set-filename"), QString(250, QLatin1Char('n')),
                          QStringLiteral("-o"), message, QStringLiteral("--encrypt"), plain}),
             0);
    m_answerer->enqueue(DialogAnswerer::chooseFile(message));
    w.trigger("decryptFileAct");
    QTRY_COMPARE(m_answerer->pending(), 0);
    QVERIFY(waitForIdle(&w.window));
    // The message's own name is m.gpg without its suffix.
    QCOMPARE(TestHome::readFile(folder + QStringLiteral("/m")), QByteArray("the report"));
    QString status = w.window.statusBar()->currentMessage();
    // Takes out the invisible direction isolates that may surround the path; a closing one would
    // make the comparison with the end of the text fail.
    status.remove(QChar(0x2068)).remove(QChar(0x2069));
    QVERIFY2(status.endsWith(QStringLiteral("/m")), qPrintable(status));
}

void TestFileCommands::drops_data()
{
    // The kind selects both what drops() prepares and what it expects. Both key rows begin with
    // "key", which the test uses to treat them alike except for the target.
    QTest::addColumn<QString>("kind");
    QTest::newRow("key file") << QStringLiteral("key");
    QTest::newRow("key file on the key list") << QStringLiteral("key on list");
    QTest::newRow("armored text message") << QStringLiteral("text message");
    QTest::newRow("binary message") << QStringLiteral("binary message");
    QTest::newRow("signature") << QStringLiteral("signature");
    QTest::newRow("text file") << QStringLiteral("text");
}

void TestFileCommands::drops()
{
    QFETCH(QString, kind);
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    Window w(home.appDir());
    const QByteArray secret("Tea at five.\n");
    QString dropped;
    // Null means the editor; only the key list row sets another target.
    QWidget *target = nullptr;
    if (kind.startsWith(QLatin1String("key"))) {
        dropped = TestHome::dataFile(TestKeys::carolFile);
        if (kind == QLatin1String("key on list"))
            target = w.list->viewport();
    } else if (kind == QLatin1String("text message")) {
        dropped = path(QStringLiteral("note.asc"));
        QVERIFY(TestHome::writeFile(dropped, home.encryptFor({TestKeys::bob}, secret)));
    } else if (kind == QLatin1String("binary message")) {
        // The literal is split because E is a hex digit and would be read as part of \x7f. The
        // length of 7 keeps the zero bytes.
        QVERIFY(TestHome::writeFile(path(QStringLiteral("tool.bin")), QByteArray("\x7f"
                                                                                 "ELF\0\0\1",
                                                                                 7)));
        dropped = path(QStringLiteral("tool.bin.gpg"));
        QCOMPARE(
            home.gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"), TestKeys::bob,
                      QStringLiteral("-o"), dropped, QStringLiteral("-e"), path(QStringLiteral("tool.bin"))}),
            0);
        // Frees the original name for the decrypted file, and makes sure that the comparison below
        // does not read the file prepared here.
        QVERIFY(QFile::rename(path(QStringLiteral("tool.bin")), path(QStringLiteral("tool.orig"))));
    } else if (kind == QLatin1String("signature")) {
        QVERIFY(TestHome::writeFile(path(QStringLiteral("data.txt")), secret));
        dropped = path(QStringLiteral("data.txt.asc"));
        QCOMPARE(home.gpg({QStringLiteral("-u"), TestKeys::bob, QStringLiteral("-a"), QStringLiteral("-o"), dropped,
                           QStringLiteral("--detach-sign"), path(QStringLiteral("data.txt"))}),
                 0);
    } else {
        dropped = path(QStringLiteral("letter.txt"));
        QVERIFY(TestHome::writeFile(dropped, secret));
        // Unsaved text: asked about first.
        w.edit->setPlainText(QStringLiteral("unsaved"));
        // Marked by hand, since text set by the program does not count as an edit.
        w.edit->document()->setModified(true);
        m_answerer->enqueue(DialogAnswerer::press(QMessageBox::Discard));
    }
    // The drop only has to be accepted here; the work may go on after it, hence the wait and the
    // retrying checks below.
    QVERIFY(w.dropFiles({dropped}, target));
    QVERIFY(waitForIdle(&w.window));

    if (kind.startsWith(QLatin1String("key"))) {
        // Bob's key from the setup and Carol's from the dropped file.
        QTRY_COMPARE(w.list->count(), 2);
    } else if (kind == QLatin1String("text message")) {
        QTRY_COMPARE(w.edit->toPlainText(), QString::fromUtf8(secret));
    } else if (kind == QLatin1String("binary message")) {
        QTRY_COMPARE(TestHome::readFile(path(QStringLiteral("tool.bin"))), QByteArray("\x7f"
                                                                                      "ELF\0\0\1",
                                                                                      7));
        // A binary message goes to a file beside it, not into the editor.
        QVERIFY(w.edit->toPlainText().isEmpty());
    } else if (kind == QLatin1String("signature")) {
        QTRY_VERIFY(!w.verdict().isEmpty());
        QVERIFY2(w.verdict() != QLatin1String("bad"), qPrintable(w.verdict()));
    } else {
        QTRY_COMPARE(w.edit->toPlainText(), QString::fromUtf8(secret));
        QVERIFY(w.window.windowTitle().startsWith(QLatin1String("letter.txt")));
    }
    QCOMPARE(m_answerer->pending(), 0);
    home.stopAgent();
}

void TestFileCommands::severalFilesInTurn()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    Window w(home.appDir());
    const QString message = path(QStringLiteral("a.gpg"));
    QVERIFY(TestHome::writeFile(message, home.encryptFor({TestKeys::bob}, "first")));
    const QString text = path(QStringLiteral("b.txt"));
    QVERIFY(TestHome::writeFile(text, "second"));
    // The key is imported, then the message decrypted into the editor, then the text opened
    // over it: the decrypted text counts as unsaved.
    m_answerer->enqueue(DialogAnswerer::press(QMessageBox::Discard));
    // One drop, three kinds of file. The last text shows that the queue ran to its end, and the
    // Discard answer is used only if the decrypted text was in the editor before b.txt was opened.
    QVERIFY(w.dropFiles({TestHome::dataFile(TestKeys::carolFile), message, text}));
    QTRY_COMPARE(w.edit->toPlainText(), QStringLiteral("second"));
    QCOMPARE(w.list->count(), 2);
    QCOMPARE(m_answerer->pending(), 0);
    home.stopAgent();
}

void TestFileCommands::droppedTextStillInserts()
{
    Window w(m_home->appDir());
    w.edit->setPlainText(QStringLiteral("before"));
    QMimeData mime;
    mime.setText(QStringLiteral("dropped words"));
    QVERIFY(w.drop(&mime));
    QVERIFY2(w.edit->toPlainText().contains(QLatin1String("dropped words")), qPrintable(w.edit->toPlainText()));
    // Where the words land depends on the font under the drop point, so they are taken out again
    // and the rest has to be the old text: "bedropped wordsfore" leaves "before" just as well.
    QCOMPARE(w.edit->toPlainText().remove(QLatin1String("dropped words")), QStringLiteral("before"));
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
