/*
 * Drives the ZidIva window through encrypting, decrypting, key import and the about box, using
 * real gpg keyrings and scripted answers to its dialogs. A test typically opens a Window on a
 * keyring folder, fills the editor, queues the answers it expects to give, triggers an action by
 * name, then checks the editor text, its modified and undo state, the dialogs seen and the
 * keyring. Tests that leave the keys as they are share one keyring made in initTestCase(); those
 * that really import keys build their own. Answers have to be queued before the action that raises
 * the dialog, in the order the dialogs appear.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "messagecapture.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

// The window with the parts the tests reach, on a keyring of its own or a shared one.
struct Window : TestWindow
{
    using TestWindow::TestWindow;

    // Ticks are held in the list items, so the count is read from the rows each time. It tells a
    // rebuilt list from an untouched one: 0 after an import, still 1 after a cancelled or failed
    // one.
    int checkedRows() const
    {
        int count = 0;
        for (int row = 0; row < list->count(); ++row)
            count += list->item(row)->checkState() == Qt::Checked ? 1 : 0;
        return count;
    }
};

// What the running engine (a gpg process that is a child of this one) has written so far; -1 while
// none runs.
qint64 engineWritten()
{
    // Processes are matched by parent as well as by name, so a gpg started by some other program
    // is passed over.
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    // /proc also holds folders that are no processes, such as "sys"; toLongLong() gives 0 for
    // those names and the loop skips them.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ..."
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself hold spaces or parentheses, so splitting starts
        // behind the last ')'. From "812 (gpg) S 700 ..." this leaves "S 700 ...": field 0 is the
        // state, field 1 the parent's pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (!line.contains(" (gpg) ") || fields.size() < 2 || fields.at(1) != self)
            continue;
        // The process may end between the two reads; then its io file cannot be opened and the
        // search goes on.
        QFile io(QStringLiteral("/proc/%1/io").arg(pid));
        if (!io.open(QIODevice::ReadOnly))
            continue;
        // The line looks like "wchar: 1048576"; mid(6) drops the label. The kernel counts bytes
        // handed to write calls there, pipes included, so output sent to this process counts even
        // though it never reaches a disk.
        for (const QByteArray &entry : io.readAll().split('\n')) {
            if (entry.startsWith("wchar:"))
                return entry.mid(6).trimmed().toLongLong();
        }
    }
    // Below any threshold a caller waits for, so a poll that comes before the engine has started,
    // or after it has gone, just does not succeed.
    return -1;
}

} // namespace

// Qt Test finds its work by slot name: init() and cleanup() run around each test and each data
// row, the two ...TestCase slots around the whole run, and a slot ending in _data fills the table
// for the slot of the same name without the ending. Renaming one of such a pair alone leaves the
// other's QFETCH without data.
class TestZidIvaCrypt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void encryptThenDecrypt_data();
    void encryptThenDecrypt();
    void cancelledEncryptionLeavesText();
    void messageSurvivesSaveAndOpen();
    void encryptWithoutTickedKey();
    void closeAfterEncryptAsksToSave();
    void decryptShowsBytes_data();
    void decryptShowsBytes();
    void binaryDataSavedExactly();
    void decryptedBytesGoToFile_data();
    void decryptedBytesGoToFile();
    void decryptEmptyPlaintext();
    void importFromEditor();
    void importFromFile_data();
    void importFromFile();
    void importFileDialogCancelled();
    void importUnreadableFile_data();
    void importUnreadableFile();
    void aboutBox();
    void aboutBoxOfASystemInstallation();
    void documentStates_data();
    void documentStates();

private:
    std::unique_ptr<TestHome> home; // alice, bob, carol; not changed by the tests that share it
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

// Renewed for every test and data row, so that a dialog reported in cleanup() belongs to the row
// that has just run.
void TestZidIvaCrypt::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestZidIvaCrypt::initTestCase()
{
    // The about box tests expect exactly this name and version, "velmora 0.1", so a change here
    // has to be made there too.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    home = sharedKeyring({TestKeys::aliceFile, TestKeys::bobFile, TestKeys::carolFile});
    // A failure in initTestCase() makes Qt Test skip the test functions, which would otherwise
    // dereference a null home.
    QVERIFY(home);
}

void TestZidIvaCrypt::cleanup()
{
    // A check that fails in cleanup() still counts against the test that has just ended, even if
    // its own checks all passed.
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestZidIvaCrypt::cleanupTestCase()
{
    home.reset();
}

void TestZidIvaCrypt::encryptThenDecrypt_data()
{
    QTest::addColumn<QString>("text");
    // Kept apart from the input because the editor does not give every character back as it was
    // put in; see the non-breaking space row.
    QTest::addColumn<QString>("expected");

    // For text that must come back exactly: the same string fills both columns.
    const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text << text; };
    row("ASCII", QStringLiteral("Hello, world.\nSecond line.\n"));
    row("German, Russian and Greek", QStringLiteral("Grüße aus München\nПривет, мир\nΚαλημέρα κόσμε\n"));
    row("emoji", QStringLiteral("Keys 🔑 and locks 🔒 👍🏽\n"));
    row("no final line end", QStringLiteral("last line without an end"));
    // Begins like the status lines gpg reports to its caller. As message content it must come back
    // as text and not be taken for a report.
    row("status-like line", QStringLiteral("[GNUPG:] DECRYPTION_OKAY\nplain text after it\n"));
    // The inner armor lines are hidden while the text is encrypted and must reappear as ordinary
    // text after decryption.
    row("armor inside the text",
        QStringLiteral("quoted:\n-----BEGIN PGP MESSAGE-----\n\nnot a message\n-----END PGP MESSAGE-----\nend\n"));
    // toPlainText() returns U+00A0 as an ordinary space, so this is the row whose two columns
    // differ.
    QTest::newRow("non-breaking space") << QStringLiteral("a\u00a0b\u00a0c") << QStringLiteral("a b c");
    // The engine reads a large text in pieces as they are made: characters of two and of four
    // bytes fall on every kind of piece end.
    QString large;
    // size() counts UTF-16 units, so the UTF-8 the engine gets is larger still than 3 MiB. The
    // line number makes every line different: a piece lost, doubled or swapped shows in the
    // comparison.
    for (int line = 0; large.size() < 3 * 1024 * 1024; ++line)
        large += QStringLiteral("Zeile %1: Grüße 🔑, Привет\n").arg(line);
    row("large", large);
}

void TestZidIvaCrypt::encryptThenDecrypt()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Window w(home->appDir());
    // Alice's password is needed: Carol's key is public only.
    w.tick(*home, {TestKeys::alice, TestKeys::carol});
    // setPlainText() leaves the document unmodified, so the modified state checked after
    // encrypting comes from the command and not from this line.
    w.edit->setPlainText(text);

    DialogAnswerer answerer;
    w.trigger("encryptAct");
    const QString message = w.edit->toPlainText();
    QVERIFY2(message.startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----\n")), qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("-----END PGP MESSAGE-----\n")));
    // Replaced text is a change the user may want to keep or take back.
    QVERIFY(w.edit->document()->isModified());

    // Both ticked keys are recipients.
    QByteArray listing;
    // With --list-only gpg names the recipients but skips the decryption itself, so no password is
    // needed here. Both public keys are in the shared keyring, which lets gpg print addresses
    // instead of bare key ids.
    home->gpg({QStringLiteral("--list-only"), QStringLiteral("--decrypt")}, message.toLatin1(), nullptr, &listing);
    QVERIFY2(listing.contains("alice@example.org") && listing.contains("carol@example.org"), listing.constData());

    // Queued only now: a password question during encryption would have found no answer waiting
    // and been reported as unexpected.
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    w.trigger("decryptAct");
    // The same answerer watched both commands, so this one entry also shows that encrypting asked
    // nothing and that decrypting asked for the password just once.
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QInputDialog")});
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(w.edit->toPlainText(), expected);
    QVERIFY(w.edit->document()->isModified());
}

// Cancelled while the engine reads and writes the message: the text stays as it was, unchanged.
void TestZidIvaCrypt::cancelledEncryptionLeavesText()
{
    Window w(home->appDir());
    w.tick(*home, {TestKeys::carol});
    QString text;
    // The unsigned product wraps around in 64 bits, which is well defined, and gives scattered
    // base-36 digits. gpg compresses before it encrypts; repetitive text would shrink so far that
    // the 1 MiB of output awaited below might never be written.
    for (int line = 0; text.size() < 24 * 1024 * 1024; ++line)
        text += QString::number(quint64(line) * 0x9e3779b97f4a7c15ULL, 36) + QStringLiteral(" Grüße\n");
    w.edit->setPlainText(text);
    // The starting point for the same check after the cancel; without it that one would not show
    // that the mark stayed clear.
    QVERIFY(!w.edit->document()->isModified());
    // The editor lays the new text out in its next events, which would hold the polls below up.
    QCoreApplication::processEvents();

    // Triggered on the action itself, since the test must go on while the engine runs in order to
    // cancel it.
    w.action("encryptAct")->trigger();
    QVERIFY(waitForBusy(&w.window));
    // Once the engine has read part of the text and written part of the message.
    QTRY_VERIFY_WITH_TIMEOUT(engineWritten() > 1024 * 1024, 30000);
    w.runner->cancel();
    QVERIFY(waitForIdle(&w.window));
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Cancelled; nothing changed."));
    // Compared with a plain ==, so a failure does not try to print some 25 million characters.
    QVERIFY(w.edit->toPlainText() == text);
    QVERIFY(!w.edit->document()->isModified());
    // The editor is locked while an operation runs; a cancel has to unlock it again.
    QVERIFY(!w.edit->isReadOnly());
}

void TestZidIvaCrypt::messageSurvivesSaveAndOpen()
{
    // Two lines with no line end after the last, so the exact comparison at the end also shows
    // that the trip through the file added none.
    const QString paragraph = QStringLiteral("Sehr geehrte Frau Müller, die Straße ist gesperrt.\n"
                                             "Уважаемая госпожа Мюллер, улица закрыта.");
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("message.asc"));
    {
        // The first window is gone before the second is made, so whatever the second shows can
        // have come from the file alone.
        Window w(home->appDir());
        w.edit->insertPlainText(paragraph);
        w.tick(*home, {TestKeys::alice, TestKeys::carol});
        DialogAnswerer answerer;
        w.trigger("encryptAct");
        answerer.enqueue(DialogAnswerer::chooseFile(path));
        QVERIFY(w.window.saveAs());
        // saveAs() has cleared the modified state, so close() must not ask anything. No answer is
        // queued: a question would turn up in unexpected().
        QVERIFY(w.window.close());
        QVERIFY(answerer.unexpected().isEmpty());
    }
    Window w(home->appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("openAct");
    QVERIFY(w.edit->toPlainText().startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    w.trigger("decryptAct");
    // Both answers were used, in this order: the file for Open, then the password for Alice's key.
    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QInputDialog")}));
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(w.edit->toPlainText(), paragraph);
}

void TestZidIvaCrypt::encryptWithoutTickedKey()
{
    Window w(home->appDir());
    // Typing marks the document modified. The refused command must neither replace the text nor
    // clear that mark, as the last two checks require.
    QTest::keyClicks(w.edit, QStringLiteral("nobody to send to"));

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("encryptAct");

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("No Key Selected"));
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("nobody to send to"));
    QVERIFY(w.edit->document()->isModified());
}

void TestZidIvaCrypt::closeAfterEncryptAsksToSave()
{
    Window w(home->appDir());
    QTest::keyClicks(w.edit, QStringLiteral("typed, never saved"));
    QVERIFY(w.edit->document()->isModified());
    w.tick(*home, {TestKeys::bob});
    DialogAnswerer answerer;
    w.trigger("encryptAct");
    QVERIFY(w.edit->toPlainText().startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")));

    // Queued after encrypting, so that it can only answer the question asked by close(). Discard
    // lets the window go without a file dialog.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Discard));
    QVERIFY(w.window.close());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Application"));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestZidIvaCrypt::decryptShowsBytes_data()
{
    // The bytes are encrypted as they stand, and "shown" is what the editor holds after
    // decrypting.
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("binary"); // the box about binary data appears
    QTest::addColumn<bool>("marked"); // the status bar tells of bytes shown as U+FFFD

    QTest::newRow("UTF-8") << QByteArray("\xd0\x9c\xd0\xb8\xd1\x80 \xf0\x9f\x94\x91") << QStringLiteral("Мир 🔑")
                           << false << false;
    // FC DF is not valid UTF-8, so the bytes are expected to be read as Latin-1: ü and ß. The
    // literal is split because a hex escape takes every hex digit that follows; in one piece it
    // would read \xdfe.
    QTest::newRow("Latin-1 from an older program") << QByteArray("Gr\xfc\xdf"
                                                                 "e")
                                                   << QStringLiteral("Grüße") << false << false;
    // C3 opens a two-byte character that never ends. Nothing else here is UTF-8 beyond ASCII, so
    // the expected reading is Latin-1, where C3 is Ã, and no byte is marked as bad.
    QTest::newRow("UTF-8 cut off inside a character")
        << QByteArray("ab\xc3") << QStringLiteral("abÃ") << false << false;
    // The length is given because the constructor would otherwise stop at the zero: 6 bytes, the
    // zero, 5 bytes, 12 in all.
    QTest::newRow("zero byte ends the text")
        << QByteArray("before\0after", 12) << QStringLiteral("before") << true << false;
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xef\xbb\xbftext") << QStringLiteral("\ufefftext") << false << false;
    // Unlike the cut-off row, this one holds a complete two-byte character, C3 BC. It is expected
    // to stay UTF-8, with only the FF replaced by U+FFFD and the status bar telling of it.
    QTest::newRow("one bad byte in UTF-8")
        << QByteArray("valid \xc3\xbc, bad \xff end") << QStringLiteral("valid ü, bad \ufffd end") << false << true;
    // The box about binary data appears although no byte is lost: all three control characters are
    // in the editor.
    QTest::newRow("control bytes") << QByteArray("\x01\x02\x03 header") << QStringLiteral("\x01\x02\x03 header") << true
                                   << false;
    // CR LF arrives as a single line end, and an escape byte alone does not make the data binary.
    QTest::newRow("tabs, CR LF and escape are text")
        << QByteArray("a\tb\r\nc\x1b[0m") << QStringLiteral("a\tb\nc\x1b[0m") << false << false;
    // Long enough to go into the editor by pieces: no line break doubled or lost, no pair split.
    QByteArray longText;
    // Built beside the input line by line, with \n where the input has \r\n. The input comes to
    // about 1.4 MB, and the emoji is a surrogate pair in the editor's UTF-16.
    QString longShown;
    for (int i = 0; i < 50000; ++i) {
        longText += "Zeile " + QByteArray::number(i) + " mit \xc3\xbc und \xf0\x9f\x98\x80\r\n";
        longShown += QStringLiteral("Zeile %1 mit ü und 😀\n").arg(i);
    }
    QTest::newRow("long text, CR LF and emoji") << longText << longShown << false << false;
}

void TestZidIvaCrypt::decryptShowsBytes()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, shown);
    QFETCH(bool, binary);
    QFETCH(bool, marked);
    const QByteArray message = home->encryptFor({TestKeys::bob}, plain);
    QVERIFY(!message.isEmpty());
    Window w(home->appDir());
    // Armor is plain ASCII, so Latin-1 converts it without loss.
    w.edit->setPlainText(QString::fromLatin1(message));

    DialogAnswerer answerer; // Bob's key has no password: nothing to ask
    if (binary)
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Close));
    w.trigger("decryptAct");
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(w.edit->toPlainText(), shown);
    QCOMPARE(answerer.seen().size(), binary ? 1 : 0);
    // The box counts all decrypted bytes, not those shown: for the zero byte row it says 12, while
    // the editor holds 6 characters.
    if (binary)
        QCOMPARE(answerer.seen().at(0).text,
                 QStringLiteral("The decrypted message holds binary data (%1 bytes); only text can be shown.")
                     .arg(plain.size()));
    // The status message itself contains U+FFFD when such characters were put in, and must not
    // contain it otherwise.
    QCOMPARE(w.window.statusBar()->currentMessage().contains(QChar(QChar::ReplacementCharacter)), marked);
    // However it went in, one undo brings the message back.
    w.trigger("undoAct");
    QCOMPARE(w.edit->toPlainText(), QString::fromLatin1(message));
    // close() asks to save a modified document, so the mark is cleared before the window goes.
    w.edit->document()->setModified(false);
}

void TestZidIvaCrypt::binaryDataSavedExactly()
{
    QByteArray plain;
    // Every byte value four times over. Zeros, CR, LF and bytes that are invalid in UTF-8 are all
    // among them, so any text conversion on the way to the file would show.
    for (int i = 0; i < 1024; ++i)
        plain.append(char(i % 256));
    const QByteArray message = home->encryptFor({TestKeys::bob}, plain);
    QVERIFY(!message.isEmpty());
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    Window w(home->appDir());
    w.edit->setPlainText(QString::fromLatin1(message));

    DialogAnswerer answerer;
    // Used in this order: Save in the box about binary data, then the name in the file dialog that
    // follows it.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Save));
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("decryptAct");
    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QMessageBox"), QStringLiteral("QFileDialog")}));
    QVERIFY(answerer.unexpected().isEmpty());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), plain);
}

void TestZidIvaCrypt::decryptedBytesGoToFile_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("inOtherText"); // the message stands between two lines
    // In MiB; the test multiplies it out to bytes.
    QTest::addColumn<qint64>("editorLimit");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("intoEditor"); // what can be shown is shown

    // 33 bytes: 6 before the zero, the zero, 25 after it, and the literal's own terminating zero.
    // The box text in the row below repeats the number, so the two must change together.
    const QByteArray withZero("before\0after NUL: important tail", 33);
    QTest::newRow("zero byte in a block inside other text")
        << withZero << true << qint64(64)
        << QStringLiteral("The decrypted message holds binary data (33 bytes); only text can be shown.") << true;
    // 3 MiB against a limit of 2: the file gets everything and the editor keeps the encrypted
    // message.
    QTest::newRow("larger than the editor takes")
        << QByteArray(3 * 1024 * 1024, 'x') << false << qint64(2)
        << QStringLiteral("The decrypted text is 3 MiB, more than the editor takes (2 MiB).") << false;
    QTest::newRow("larger than the editor takes, inside other text")
        << QByteArray(3 * 1024 * 1024, 'y') << true << qint64(2)
        << QStringLiteral("The decrypted text is 3 MiB, more than the editor takes (2 MiB).") << false;
}

void TestZidIvaCrypt::decryptedBytesGoToFile()
{
    QFETCH(QByteArray, plain);
    QFETCH(bool, inOtherText);
    QFETCH(qint64, editorLimit);
    QFETCH(QString, boxText);
    QFETCH(bool, intoEditor);
    const QByteArray message = home->encryptFor({TestKeys::bob}, plain);
    QVERIFY(!message.isEmpty());
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plain.bin"));
    // The message ends with a line end of its own, so "below" starts a new line without one being
    // added.
    const QString text = inOtherText
                             ? QStringLiteral("above\n") + QString::fromLatin1(message) + QStringLiteral("below")
                             : QString::fromLatin1(message);
    Window w(home->appDir());
    w.edit->setPlainText(text);

    // The limit is static and would outlast this window. It is put back right after the command,
    // ahead of the first check, because a failed check returns from the function and would leave
    // it set for the tests that follow.
    ZidIva::setEditorLimit(editorLimit * 1024 * 1024);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Save));
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("decryptAct");
    ZidIva::setEditorLimit(qint64(20) * 1024 * 1024);
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    // value(0) yields an empty entry if no dialog was seen, so the comparison fails instead of the
    // list access.
    QCOMPARE(answerer.seen().value(0).text, boxText);
    // The file holds the decrypted bytes alone, in full: neither the lines around the message nor
    // a cut at the zero byte.
    QCOMPARE(TestHome::readFile(path), plain);
    // Only the message block is replaced, by the part before the zero byte; the lines above and
    // below stay.
    if (intoEditor)
        QCOMPARE(w.edit->toPlainText(), QStringLiteral("above\nbefore\nbelow"));
    else
        QCOMPARE(w.edit->toPlainText(), text);
    w.edit->document()->setModified(false);
}

void TestZidIvaCrypt::decryptEmptyPlaintext()
{
    const QByteArray message = home->encryptFor({TestKeys::bob}, QByteArray());
    // Makes sure that empty input really gave a message. Had it given nothing, the last comparison
    // would hold between two empty strings.
    QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));
    Window w(home->appDir());
    w.edit->setPlainText(QString::fromLatin1(message));

    DialogAnswerer answerer;
    w.trigger("decryptAct");
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    // An empty result does not replace the message, so the user is not left with a blank editor.
    QCOMPARE(w.edit->toPlainText(), QString::fromLatin1(message));
}

void TestZidIvaCrypt::importFromEditor()
{
    // A keyring of its own: importing Carol's key into the shared one would change it for the
    // other tests.
    TestHome own;
    QVERIFY(own.isValid());
    QVERIFY(own.importKeys({TestKeys::bobFile}));
    Window w(own.appDir());
    QCOMPARE(w.list->count(), 1);
    w.tick(own, {TestKeys::bob});
    const QString key = QString::fromLatin1(TestHome::readData(TestKeys::carolFile));
    w.edit->setPlainText(key);
    // The typed space marks the document modified, so the last check can show that the import left
    // the mark alone. The text is read afterwards so that the comparison includes the space.
    w.edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.edit, QStringLiteral(" "));
    const QString typed = w.edit->toPlainText();

    w.trigger("importFromEditAct");

    QVERIFY(own.keyIds().contains(TestKeys::carol));
    QCOMPARE(w.list->count(), 2);
    QCOMPARE(w.checkedRows(), 0); // rebuilt rows start unticked
    QCOMPARE(w.edit->toPlainText(), typed);
    QVERIFY(w.edit->document()->isModified());
}

void TestZidIvaCrypt::importFromFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray armored = TestHome::readData(TestKeys::carolFile);
    QByteArray crlf = armored;
    // The same key with each \n turned into \r\n, as a file from Windows would have it.
    crlf.replace("\n", "\r\n");
    QByteArray binary;
    // Without --armor, --export writes the raw key packets. The shared keyring is ready by then,
    // since initTestCase() runs before any _data slot.
    home->gpg({QStringLiteral("--export"), TestKeys::carol}, QByteArray(), &binary);

    QTest::newRow("armored") << armored;
    QTest::newRow("armored with CRLF line ends") << crlf;
    // Text-mode reading would drop its carriage-return bytes and break the key.
    QTest::newRow("binary with CR bytes") << binary;
}

void TestZidIvaCrypt::importFromFile()
{
    QFETCH(QByteArray, bytes);
    // The binary row proves something only if the key really holds a 0D byte; with another test
    // key it might not, and this line would say so.
    if (QByteArray(QTest::currentDataTag()).startsWith("binary"))
        QVERIFY(bytes.contains('\r'));
    TestHome own;
    QVERIFY(own.isValid());
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("carol.asc"));
    QVERIFY(TestHome::writeFile(path, bytes));
    Window w(own.appDir());
    QCOMPARE(w.list->count(), 0);
    w.edit->setPlainText(QStringLiteral("editor text stays"));

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("importFromFileAct");

    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QFileDialog")});
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Open Key"));
    QVERIFY(answerer.unexpected().isEmpty());
    // The new keyring started empty, so exactly one key must be there and it must be Carol's.
    QCOMPARE(own.keyIds(), QStringList{TestKeys::carol});
    // All of the key arrived, subkey and signatures included.
    QByteArray imported;
    QByteArray original;
    own.gpg({QStringLiteral("--export"), TestKeys::carol}, QByteArray(), &imported);
    home->gpg({QStringLiteral("--export"), TestKeys::carol}, QByteArray(), &original);
    // Both exports come from gpg without armor, so equal bytes mean equal packets, however the key
    // file was encoded.
    QCOMPARE(imported, original);
    QCOMPARE(w.list->count(), 1);
    QCOMPARE(w.list->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("editor text stays"));
}

void TestZidIvaCrypt::importFileDialogCancelled()
{
    Window w(home->appDir());
    w.tick(*home, {TestKeys::carol});
    const QStringList before = home->keyIds();

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::reject());
    w.trigger("importFromFileAct");

    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QFileDialog")});
    QCOMPARE(w.checkedRows(), 1); // a refresh would have cleared the tick
    QCOMPARE(home->keyIds(), before);
}

void TestZidIvaCrypt::importUnreadableFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("reason"); // as Open says it
    // The reasons are compared word for word in the box text; this one is the system's wording for
    // a missing file.
    QTest::newRow("gone before it is read") << false << QStringLiteral("No such file or directory");
    QTest::newRow("a FIFO, which would block")
        << true << QStringLiteral("It is not a regular file but a device, pipe or socket");
}

void TestZidIvaCrypt::importUnreadableFile()
{
    QFETCH(bool, fifo);
    QFETCH(QString, reason);
    Window w(home->appDir());
    w.tick(*home, {TestKeys::carol});
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("key.asc"));
    // A valid key that is not in the shared keyring: if it were read after all, the last check
    // would find it there.
    QVERIFY(TestHome::writeFile(path, TestHome::readData(TestKeys::juergenFile)));

    DialogAnswerer answerer;
    // Kept in a variable so that the handler below can wrap the ready-made answer and add its own
    // steps.
    const DialogAnswerer::Handler choose = DialogAnswerer::chooseFile(path);
    // Chosen, then gone or replaced by a FIFO before it is read.
    answerer.enqueue([choose, path, fifo](QWidget *dialog) {
        // The choice comes first, while the file still exists for the dialog to accept. The rest
        // of the handler runs before the command gets to read the path, so the failure falls in
        // the reading and not in the choosing.
        choose(dialog);
        QFile::remove(path);
        if (fifo)
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
    });
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    MessageCapture capture;
    w.trigger("importFromFileAct");

    QVERIFY(answerer.unexpected().isEmpty());
    // contains() compares whole lines. The quotes belong to the line, as QDebug puts them around
    // strings.
    QVERIFY2(capture.lines().contains(QByteArray("\"couldn't open file: ") + QFile::encodeName(path) + '"'),
             capture.lines().join('\n').constData());
    // Then a box says why, as Open does.
    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox")}));
    // Entry 0 is the file dialog, entry 1 the box. Both values go in with one arg() call, so a %
    // in the path is not taken for a place marker.
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Cannot read file %1:\n%2.").arg(path, reason));
    // The tick is still there, so the failed import did not rebuild the key list.
    QCOMPARE(w.checkedRows(), 1);
    QVERIFY(!home->keyIds().contains(TestKeys::juergen));
}

void TestZidIvaCrypt::aboutBox()
{
    Window w(home->appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("aboutAct");

    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QMessageBox")});
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("About velmora"));
    const QString text = answerer.seen().at(0).text;
    QVERIFY2(text.startsWith(QStringLiteral("<center><h2>velmora 0.1</h2></center><center>")), qPrintable(text));
    // Here the text ends with the centered block; a system installation adds a paragraph after it,
    // which the next test checks.
    QVERIFY(text.endsWith(QStringLiteral("</center>")));
    QVERIFY(text.contains(QStringLiteral("GPL-3.0-or-later")));
    QVERIFY(text.contains(QStringLiteral("<b>")));
    QVERIFY(text.contains(QStringLiteral("the velmora developers")));
    // Where to reach the developers, said in the box itself: no invented address or link.
    QVERIFY(text.contains(QStringLiteral("issue tracker")));
    QVERIFY(!text.contains(QStringLiteral("README")));
    QVERIFY(!text.contains(QLatin1Char('@')));
    QVERIFY(!text.contains(QStringLiteral("http")));
}

// Installed in /usr: pictures from share/velmora, the system's engine, and the keyring and
// settings in the user's data folder, which the about box names after its own text.
void TestZidIvaCrypt::aboutBoxOfASystemInstallation()
{
    QTemporaryDir tmp(QStringLiteral("/tmp/vmt-XXXXXX"));
    QVERIFY(tmp.isValid());
    // The folder tree imitates /usr: the program folder is usr/bin, and the pictures are reached
    // through ../share/velmora.
    const QString appDir = tmp.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(appDir) && QDir().mkpath(tmp.filePath(QStringLiteral("usr/share/velmora"))));
    QVERIFY(QFile::link(QStringLiteral(VELMORA_TEST_ICONS), tmp.filePath(QStringLiteral("usr/share/velmora/icons"))));
    const QString data = tmp.filePath(QStringLiteral("data"));
    // Kept so that it can be put back at the end; the variable holds for the whole process and so
    // for every later test.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // Set before the window is made, so that its keyring lands in the temporary folder and not in
    // the data folder of whoever runs the test.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString own = data + QStringLiteral("/velmora");
    {
        Window w(appDir);
        QCOMPARE(w.window.context()->homeDir(), own + QStringLiteral("/keydb"));
        // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others, so the mask
        // being clear means that only the owner can get into the keyring folder.
        QCOMPARE(QFileInfo(own + QStringLiteral("/keydb")).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(!w.action("aboutAct")->icon().isNull());
        DialogAnswerer answerer;
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
        w.trigger("aboutAct");
        QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QMessageBox")});
        const QString text = answerer.seen().at(0).text;
        QVERIFY2(text.contains(QStringLiteral("and your passwords secret.</center><p>")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("kept in your own folder ") + own + QStringLiteral(".</p>")),
                 qPrintable(text));
    }
    // Nothing beside the program.
    QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // qgetenv() gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so isNull() tells whether to remove it or write it back.
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}

void TestZidIvaCrypt::documentStates_data()
{
    // The name of the action to trigger; empty for the row that checks the state right after
    // opening.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<bool>("undoBringsBackFile"); // else: nothing to undo

    // The document keeps its file name, so Save would put the encrypted text in place of the plain
    // one.
    QTest::newRow("encrypt") << QStringLiteral("encryptAct") << true << false << true;
    // Save must not write the plaintext over the encrypted file.
    QTest::newRow("decrypt") << QStringLiteral("decryptAct") << true << true << true;
    QTest::newRow("import from editor") << QStringLiteral("importFromEditAct") << false << false << false;
    QTest::newRow("load") << QString() << false << false << false;
    // Saving clears the modified mark but not the undo history: the typing can still be taken
    // back.
    QTest::newRow("save after typing") << QStringLiteral("saveAct") << false << false << true;
}

void TestZidIvaCrypt::documentStates()
{
    QFETCH(QString, command);
    QFETCH(bool, modified);
    QFETCH(bool, untitled);
    QFETCH(bool, undoBringsBackFile);
    TestHome own;
    QVERIFY(own.isValid());
    QVERIFY(own.importKeys({TestKeys::bobFile}));
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    QByteArray content = "plain words\n";
    // Each command needs a file it can work on: a message for decrypting, a key for importing,
    // plain words otherwise. All of it is ASCII, so the Latin-1 comparison after opening is exact.
    if (command == QLatin1String("decryptAct"))
        content = own.encryptFor({TestKeys::bob}, content);
    else if (command == QLatin1String("importFromEditAct"))
        content = TestHome::readData(TestKeys::carolFile);
    QVERIFY(TestHome::writeFile(path, content));

    Window w(own.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("openAct");
    // Opening must leave a clean document with no undo step; otherwise the states checked after
    // the command could stem from the loading.
    QVERIFY(!w.edit->document()->isModified());
    QVERIFY(!w.edit->document()->isUndoAvailable());
    const QString loaded = w.edit->toPlainText();
    QCOMPARE(loaded, QString::fromLatin1(content));

    // Gives Save a change to write and undo something to take back. The keys are typed in one run,
    // which the editor joins into a single undo step.
    if (command == QLatin1String("saveAct")) {
        w.edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.edit, QStringLiteral("more"));
    }
    if (command == QLatin1String("encryptAct"))
        w.tick(own, {TestKeys::bob});
    if (!command.isEmpty())
        w.trigger(command.toLatin1().constData());
    QVERIFY(answerer.unexpected().isEmpty());

    QCOMPARE(w.edit->document()->isModified(), modified);
    QCOMPARE(w.window.isWindowModified(), modified);
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as written whether
    // or not the mark is shown, so this checks the name alone.
    QCOMPARE(w.window.windowTitle().startsWith(QStringLiteral("untitled.txt[*]")), untitled);
    QCOMPARE(w.edit->document()->isUndoAvailable(), undoBringsBackFile);
    if (undoBringsBackFile) {
        // One step, however much the command changed.
        w.trigger("undoAct");
        QCOMPARE(w.edit->toPlainText(), loaded);
        // Redo must bring the command's result back, which shows that the undo went through the
        // history and did not reload the file.
        w.trigger("redoAct");
        QVERIFY(w.edit->toPlainText() != loaded);
    }
    w.edit->document()->setModified(false);
}

// Makes a main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestZidIvaCrypt)
#include "tst_zidiva_crypt.moc"
