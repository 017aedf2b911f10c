/*
 * Drives a ZidIva window through opening, saving, closing and printing text files, and checks both
 * what the user is shown and which bytes end up on disk. The commands run into modal dialogs, so a
 * test queues its answers in a DialogAnswerer before it triggers a command, and afterwards
 * compares the dialogs seen, the editor, the title, the status bar and the file. init() builds a
 * fresh home, document folder and window for every test or data row, and cleanup() takes them down
 * again and fails the test if a dialog came that nobody expected. The save under a file size limit
 * runs in a helper process, which reports back in JSON.
 */
#include "dialoganswerer.h"
#include "testhome.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Compared as a whole, line break included, both when another file is opened and when the window
// is closed.
const QString modifiedQuestion = QStringLiteral("The document has been modified.\nDo you want to save your changes?");

// Chooses path in the file dialog, then swaps it for something unreadable before the window reads it.
DialogAnswerer::Handler chooseThen(const QString &path, const std::function<void()> &afterChoosing)
{
    // The handler runs long after this function has returned, so the lambda holds its own copies
    // of the chosen answer and the callback.
    const DialogAnswerer::Handler choose = DialogAnswerer::chooseFile(path);
    // The path is still intact while the dialog takes it, and altered by the time control returns
    // to the window.
    return [choose, afterChoosing](QWidget *dialog) {
        choose(dialog);
        afterChoosing();
    };
}

// The text a Qt-written PDF shows: glyphs of the content streams mapped back through the font's ToUnicode table.
QString pdfText(const QByteArray &pdf)
{
    // All streams are gathered before any is read, because a ToUnicode table may stand behind the
    // page text that needs it.
    QList<QByteArray> streams;
    for (qsizetype from = 0;;) {
        qsizetype start = pdf.indexOf("stream\n", from);
        if (start < 0)
            break;
        // Skips the seven characters of "stream\n" to reach the first byte of the data.
        start += 7;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        const QByteArray raw = pdf.mid(start, end - start);
        // Moves past the nine characters of "endstream". Otherwise the next search would find the
        // "stream\n" at the end of that very word and take what follows for a stream.
        from = end + 9;
        // 0x78 is the usual first byte of zlib data; a stream that begins otherwise is taken as it
        // is.
        if (raw.startsWith('\x78')) {
            // qUncompress() wants the expected size as four big-endian bytes in front of the zlib
            // data. The size is not looked up in the PDF but estimated generously: 1000 compressed
            // bytes give 1000 * 50 + 4096 = 54096.
            QByteArray sized(4, '\0');
            qToBigEndian<quint32>(quint32(raw.size() * 50 + 4096), sized.data());
            streams << qUncompress(sized + raw);
        } else {
            streams << raw;
        }
    }

    // Maps a glyph number to its character, for all fonts of the document together.
    QHash<uint, QString> glyphs;
    // Matches one line of a table that lists its characters one by one. "<0001> <0003> [<0041>
    // <0042> <0043>]" maps glyph 1 to A, 2 to B and 3 to C. The second number is matched but not
    // used, since the length of the list already tells where the range ends.
    const QRegularExpression range(QStringLiteral("<([0-9A-F]{4})> <([0-9A-F]{4})> \\[([^\\]]*)\\]"));
    const QRegularExpression hex(QStringLiteral("<([0-9A-F]{4})>"));
    for (const QByteArray &stream : streams) {
        if (!stream.contains("begincmap"))
            continue;
        auto ranges = range.globalMatch(QString::fromLatin1(stream));
        while (ranges.hasNext()) {
            const auto match = ranges.next();
            // Counts up with each character in the brackets, starting from the first glyph of the
            // range.
            uint glyph = match.captured(1).toUInt(nullptr, 16);
            auto codes = hex.globalMatch(match.captured(3));
            while (codes.hasNext())
                glyphs.insert(glyph++, QChar(char16_t(codes.next().captured(1).toUInt(nullptr, 16))));
        }
    }

    QString text;
    // Tj is the PDF operator that shows a string; here the string is written in hexadecimal.
    const QRegularExpression shown(QStringLiteral("<([0-9A-F]+)> Tj"));
    for (const QByteArray &stream : streams) {
        auto runs = shown.globalMatch(QString::fromLatin1(stream));
        while (runs.hasNext()) {
            const QString run = runs.next().captured(1);
            // Four hex digits make one glyph, so "<00010002> Tj" shows glyphs 1 and 2. A remainder
            // of fewer than four digits is dropped. A glyph without an entry becomes "?", which
            // makes a gap in the tables show up in the comparison.
            for (qsizetype i = 0; i + 4 <= run.size(); i += 4)
                text += glyphs.value(run.mid(i, 4).toUInt(nullptr, 16), QStringLiteral("?"));
        }
    }
    return text;
}

// pdfText() joins the runs without marking where a line ended, so printed text is compared with
// all whitespace taken out: "Zebra quilt 42\nGrüße" becomes "Zebraquilt42Grüße".
QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills the table for the slot
// without that ending, which then runs once per row, each time between init() and cleanup().
// initTestCase() runs once before them all.
class TestZidIvaFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadFile_data();
    void loadFile();
    void loadErrors_data();
    void loadErrors();
    void openAndSaveKeepsBytes_data();
    void openAndSaveKeepsBytes();
    void latin1FileAsksBeforeUtf8_data();
    void latin1FileAsksBeforeUtf8();
    void refusesWhatIsNoTextFile_data();
    void refusesWhatIsNoTextFile();
    void asksBeforeOpeningUnfaithfully_data();
    void asksBeforeOpeningUnfaithfully();
    void fileNameShownAsPlainText_data();
    void fileNameShownAsPlainText();
    void dialogFolders();
    void modifiedTextBeforeOpen_data();
    void modifiedTextBeforeOpen();
    void closeWithModifiedText_data();
    void closeWithModifiedText();
    void closeWithoutAsking_data();
    void closeWithoutAsking();
    void saveAsMakesFileCurrent();
    void saveCannotOpenFile_data();
    void saveCannotOpenFile();
    void saveCannotFinishWriting();
    void printToPdf();
    void printCancelled();

private:
    // The name is the object name of the action in the window. An unknown name gives null, and the
    // tests use the result without checking, so a renamed action has to be renamed here too.
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    QPlainTextEdit *editor() const { return window->findChild<QPlainTextEdit *>(QStringLiteral("edit")); }
    // Path of a file in the folder of the running test, which goes away with docs in cleanup().
    QString doc(const QString &name) const { return docs->filePath(name); }
    // Loads path through the Open command.
    void openFile(const QString &path);

    std::unique_ptr<TestHome> home;
    // Holds only what a test puts or saves there. Several tests check that it is empty or contains
    // a single file, so nothing else may be written into it.
    std::unique_ptr<QTemporaryDir> docs;
    // Works in the folder of home, so it is created after home and has to go before it.
    std::unique_ptr<ZidIva> window;
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestZidIvaFiles::initTestCase()
{
    // The window titles the tests expect end in this name.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Some tests close the only window. By default that would make the application quit while
    // later tests still need its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

// The guard comes first so that it is already there for a dialog that opens while the window
// starts.
void TestZidIvaFiles::init()
{
    guard = std::make_unique<DialogAnswerer>();
    home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
    docs = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/vmd-XXXXXX"));
    QVERIFY(docs->isValid());
    window = std::make_unique<ZidIva>(home->appDir());
    window->show();
    // Lets the work begun at start settle, because the tests trigger actions right away and a
    // listing in progress can lock some of them.
    QVERIFY(waitForIdle(window.get()));
}

// The guard is finished while the window still exists, and its report is kept in a string. The
// window then goes before the folders it works in. The check comes last, because a failing
// QVERIFY2 returns at once and would skip the rest of the teardown.
void TestZidIvaFiles::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    window.reset();
    docs.reset();
    home.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

// Leaves path as the current file, so that a later save() writes there without a file dialog. A
// failed check returns only from this helper: the test is marked as failed, but its remaining
// lines still run.
void TestZidIvaFiles::openFile(const QString &path)
{
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    action("openAct")->trigger();
    // Two different failures: pending() tells of a queued answer that no dialog used, unexpected()
    // of a dialog that had no answer queued.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(editor()->document()->isModified(), false);
}

void TestZidIvaFiles::loadFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("plain words\nsecond line\n") << QStringLiteral("plain words\nsecond line\n");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: "\x9fe" would be read as a single escape, too large for a char.
    QTest::newRow("German and Russian in UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                               "e\n\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")
                                                 << QStringLiteral("Grüße\nПривет");
    // The mark belongs to the encoding and must not turn up as a character in the editor.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfmit BOM \xc3\xa4") << QStringLiteral("mit BOM ä");
    QTest::newRow("CRLF line ends") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n");
}

void TestZidIvaFiles::loadFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = doc(QStringLiteral("letter.txt"));
    QVERIFY(TestHome::writeFile(path, bytes));

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    action("openAct")->trigger();

    // Unmodified text: straight to the file dialog, no question.
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QFileDialog")});
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(editor()->toPlainText(), text);
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it literally, whether
    // the text is modified or not.
    QCOMPARE(window->windowTitle(), QStringLiteral("letter.txt[*] - velmora"));
    QVERIFY(!editor()->document()->isModified());
    QVERIFY(!window->isWindowModified());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("File loaded"));
}

void TestZidIvaFiles::loadErrors_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("file removed") << false;
    QTest::newRow("directory in its place") << true;
}

void TestZidIvaFiles::loadErrors()
{
    QFETCH(bool, directory);
    const QString path = doc(QStringLiteral("gone.txt"));
    QVERIFY(TestHome::writeFile(path, "soon gone"));
    // setPlainText() leaves the document unmodified, so Open goes straight to the file dialog with
    // no question about unsaved text.
    editor()->setPlainText(QStringLiteral("kept text"));

    DialogAnswerer answerer;
    // The file exists when it is chosen and is gone, or replaced by a folder, when the window
    // tries to read it.
    answerer.enqueue(chooseThen(path, [path, directory] {
        QFile::remove(path);
        if (directory)
            QDir().mkdir(path);
    }));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    action("openAct")->trigger();

    // Repeats the failing open to get the system's own wording, which need not be the same on
    // every machine. For a folder the window has a text of its own.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString reason = directory ? QStringLiteral("It is a folder, not a file") : probe.errorString();
    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox")}));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Application"));
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Cannot read file %1:\n%2.").arg(path, reason));
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("kept text"));
    // A failed load must not make the path the current file, or the next save would go there.
    QCOMPARE(window->windowTitle(), QStringLiteral("untitled.txt[*] - velmora"));
}

void TestZidIvaFiles::openAndSaveKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines"); // as the editor shows them

    // Holds the 255 values from 1 to 255, which together are no valid UTF-8. Line feed (10) and
    // carriage return (13) stand apart from each other, so each ends a line and the editor shows
    // three. Zero is left out because a file with zero bytes brings up a question first.
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    QTest::newRow("every byte but zero, as Latin-1") << everyByte << 3;
    // The break at the end opens an empty third line.
    QTest::newRow("CRLF") << QByteArray("one\r\ntwo\r\n") << 3;
    QTest::newRow("lone CR") << QByteArray("lone CR\rend") << 2;
    // CRLF, LF and CR each end one line, which leaves a, b, c and d on four. Saving has to
    // remember which break stood where.
    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd") << 4;
    // The length is given because the bytes contain zeros, which would end the literal early.
    // After the mark come "ä", CR, LF and "€" at two bytes each, so 2 + 4 * 2 = 10.
    QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xff\xfe\xe4\0\r\0\n\0\xac\x20", 10) << 2;
    // toPlainText() turns a no-break space into a plain space and the line separator U+2028 into a
    // line feed, so a save built on it would change this file. The separator does not start a new
    // block, hence one line.
    QTest::newRow("UTF-8 with BOM and no-break space") << QByteArray("\xef\xbb\xbf\xc2\xa0x\xe2\x80\xa8y") << 1;
    QTest::newRow("empty") << QByteArray() << 1;
}

// A file opened and saved unchanged is the same file, byte for byte.
void TestZidIvaFiles::openAndSaveKeepsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    const QString path = doc(QStringLiteral("kept.txt"));
    QVERIFY(TestHome::writeFile(path, bytes));
    openFile(path);
    QCOMPARE(editor()->document()->blockCount(), lines);

    // Nothing is queued: saving an unchanged file must not bring up any dialog.
    DialogAnswerer answerer;
    QVERIFY(window->save());
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(TestHome::readFile(path), bytes);
}

void TestZidIvaFiles::latin1FileAsksBeforeUtf8_data()
{
    // Text appended to the Latin-1 file before it is saved.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // to the question; NoButton: none is asked
    QTest::addColumn<QByteArray>("written");

    const QByteArray old("Gr\xfc\xdf"
                         "e\r\n");
    // "é" exists in Latin-1 as the single byte E9, so the file keeps its encoding and nobody is
    // asked.
    QTest::newRow("still fits") << QStringLiteral("é") << int(QMessageBox::NoButton)
                                << QByteArray("Gr\xfc\xdf"
                                              "e\r\n\xe9");
    // The whole file changes its encoding, not just the new part: the old "ü" goes from FC to C3
    // BC. The CRLF stays.
    QTest::newRow("as UTF-8") << QStringLiteral("Привет €") << int(QMessageBox::Save)
                              << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                            "e\r\n\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe2\x82\xac");
    QTest::newRow("not saved") << QStringLiteral("Привет €") << int(QMessageBox::Cancel) << old;
}

// Characters Latin-1 cannot hold are not written as UTF-8 without asking.
void TestZidIvaFiles::latin1FileAsksBeforeUtf8()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QByteArray, written);
    const QString path = doc(QStringLiteral("latin1.txt"));
    QVERIFY(TestHome::writeFile(path, QByteArray("Gr\xfc\xdf"
                                                 "e\r\n")));
    openFile(path);
    editor()->moveCursor(QTextCursor::End);
    editor()->insertPlainText(typed);

    DialogAnswerer answerer;
    if (answer != QMessageBox::NoButton)
        answerer.enqueue(DialogAnswerer::press(QMessageBox::StandardButton(answer)));
    // save() reports false only where the question was cancelled; keeping Latin-1 and switching to
    // UTF-8 both count as saved.
    QCOMPARE(window->save(), answer != QMessageBox::Cancel);
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.seen().size(), answer == QMessageBox::NoButton ? 0 : 1);
    if (answer != QMessageBox::NoButton)
        QCOMPARE(answerer.seen().at(0).text,
                 QStringLiteral("This file is stored as Latin-1, which cannot hold some of the new characters. "
                                "Save it as UTF-8?"));
    QCOMPARE(TestHome::readFile(path), written);
    // The cancelled row leaves the text modified. Clearing the mark keeps a question about unsaved
    // text from coming up during cleanup().
    editor()->document()->setModified(false);
}

void TestZidIvaFiles::refusesWhatIsNoTextFile_data()
{
    // Names the special file to create in the test's folder, or is itself the path of an existing
    // device.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("FIFO") << QStringLiteral("fifo")
                          << QStringLiteral("It is not a regular file but a device, pipe or socket");
    QTest::newRow("endless device") << QStringLiteral("/dev/zero")
                                    << QStringLiteral("It is not a regular file but a device, pipe or socket");
    QTest::newRow("over the size limit")
        << QStringLiteral("large")
        << QStringLiteral("It is larger than 20 MiB, the most the editor holds well: it needs about six times a "
                          "text's size in memory. Use Decrypt File or Encrypt File for larger files");
}

void TestZidIvaFiles::refusesWhatIsNoTextFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = doc(kind);
    if (kind == QLatin1String("fifo")) {
        // Opening a pipe for reading blocks until something opens it for writing, and nothing does
        // here. The window therefore has to look at the file type before it opens the path, or
        // this row hangs.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("large")) {
        // Sparse: nothing of it is ever read.
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte over the limit: 20 * 1024 * 1024 + 1 = 20971521.
        QVERIFY(large.resize(qint64(20) * 1024 * 1024 + 1));
    } else {
        path = kind;
    }
    editor()->setPlainText(QStringLiteral("kept text"));

    DialogAnswerer answerer;
    // Starts with a value other than the expected one, so that PlainText can only have come from
    // the message box.
    Qt::TextFormat format = Qt::AutoText;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    // The format has to be read while the box is open, before the button press closes it.
    answerer.enqueue([&format](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            format = box->textFormat();
        DialogAnswerer::press(QMessageBox::Ok)(w);
    });
    action("openAct")->trigger();

    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox")}));
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Application"));
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Cannot read file %1:\n%2.").arg(path, reason));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(editor()->toPlainText(), QStringLiteral("kept text"));
    QCOMPARE(window->windowTitle(), QStringLiteral("untitled.txt[*] - velmora"));
}

void TestZidIvaFiles::asksBeforeOpeningUnfaithfully_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    // The length of 3 is needed, since the literal would otherwise end at its zero byte.
    QTest::newRow("zero bytes, open") << QByteArray("a\0b", 3) << QMessageBox::Yes;
    QTest::newRow("zero bytes, do not open") << QByteArray("a\0b", 3) << QMessageBox::No;
    // After the byte-order mark and a complete "G" there is a lone byte, half of a UTF-16 unit.
    QTest::newRow("broken UTF-16, do not open") << QByteArray("\xff\xfeG\0r", 5) << QMessageBox::No;
}

void TestZidIvaFiles::asksBeforeOpeningUnfaithfully()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QMessageBox::StandardButton, answer);
    const QString path = doc(QStringLiteral("binary.dat"));
    QVERIFY(TestHome::writeFile(path, bytes));
    editor()->setPlainText(QStringLiteral("kept text"));

    DialogAnswerer answerer;
    // Stays false if the question is not a message box or has no default button, so either case
    // fails the check below.
    bool noIsDefault = false;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    answerer.enqueue([&noIsDefault, answer](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        DialogAnswerer::press(answer)(w);
    });
    action("openAct")->trigger();

    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox")}));
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Application"));
    QVERIFY2(answerer.seen().at(1).text.contains(QLatin1String("Saving it would change the file")),
             qPrintable(answerer.seen().at(1).text));
    // Pressing Enter without reading must not open the file.
    QVERIFY(noIsDefault);
    const bool opened = answer == QMessageBox::Yes;
    // One comparison for both outcomes: the old text is still there exactly when the file was not
    // opened.
    QCOMPARE(editor()->toPlainText() == QLatin1String("kept text"), !opened);
    QCOMPARE(window->windowTitle(),
             opened ? QStringLiteral("binary.dat[*] - velmora") : QStringLiteral("untitled.txt[*] - velmora"));
    QVERIFY(!editor()->document()->isModified());
    QCOMPARE(TestHome::readFile(path), bytes);
}

void TestZidIvaFiles::fileNameShownAsPlainText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saving");

    // Both names contain markup that Qt would render if the box were left to detect the format
    // itself. The tags stay unclosed because a file name cannot contain a slash.
    const QString heading = QStringLiteral("<h1>Big <font color=red>Red.txt");
    const QString image = QStringLiteral("<img src=help.png>.txt");
    QTest::newRow("heading, reading") << heading << false;
    QTest::newRow("heading, writing") << heading << true;
    QTest::newRow("image, reading") << image << false;
}

void TestZidIvaFiles::fileNameShownAsPlainText()
{
    QFETCH(QString, name);
    QFETCH(bool, saving);
    // A name that cannot be read or written: its folder goes once the name is chosen.
    const QString folder = doc(QStringLiteral("vanishing"));
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(QDir().mkdir(folder));
    // When saving, the file does not exist beforehand, so no question about replacing it can
    // arise.
    if (!saving)
        QVERIFY(TestHome::writeFile(path, "text\n"));

    DialogAnswerer answerer;
    Qt::TextFormat format = Qt::AutoText;
    answerer.enqueue(chooseThen(path, [folder] { QDir(folder).removeRecursively(); }));
    answerer.enqueue([&format](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            format = box->textFormat();
        DialogAnswerer::press(QMessageBox::Ok)(w);
    });
    if (saving)
        QVERIFY(!window->saveAs());
    else
        window->open();

    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox")}));
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(1).title, saving ? QStringLiteral("File") : QStringLiteral("Application"));
    const QString prefix =
        saving ? QStringLiteral("Cannot write file %1:\n") : QStringLiteral("Cannot read file %1:\n");
    // Only the beginning is compared, as the reason after it comes from the system.
    QVERIFY2(answerer.seen().at(1).text.startsWith(prefix.arg(path)), qPrintable(answerer.seen().at(1).text));
    QCOMPARE(format, Qt::PlainText);
}

// Start in the documents folder (or home), then where the last file was chosen; Save As proposes the current name.
void TestZidIvaFiles::dialogFolders()
{
    // Kept so that the guard below can put it back even when a check fails and returns early;
    // later tests run in the same process.
    const QByteArray realHome = qgetenv("HOME");
    QTemporaryDir fakeHome(QStringLiteral("/tmp/vmh-XXXXXX"));
    QVERIFY(fakeHome.isValid());
    qputenv("HOME", QFile::encodeName(fakeHome.path()));
    const auto restoreHome = qScopeGuard([&realHome] { qputenv("HOME", realHome); });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Checked before the folder is created further down: if the documents folder were configured
    // to lie elsewhere, the test would otherwise write outside its own home.
    QVERIFY2(documents.startsWith(fakeHome.path()), qPrintable(documents));

    QStringList folders;
    QStringList proposed;
    // Wraps an answer so that it first notes the folder and the proposed name. Both lists are held
    // by reference, so they are declared ahead of the answerer that runs the handlers.
    const auto look = [&folders, &proposed](const DialogAnswerer::Handler &then) {
        return [&folders, &proposed, then](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                folders << dialog->directory().absolutePath();
                // The line edit's object name in Qt's own file dialog. If it is not found, an
                // empty string is added, which keeps the two lists in step.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                proposed << (name ? name->text() : QString());
            }
            then(w);
        };
    };
    const QString file = doc(QStringLiteral("letter.txt"));
    QVERIFY(TestHome::writeFile(file, "text\n"));

    DialogAnswerer answerer;
    // The documents folder does not exist yet, so this first dialog has to fall back to the home
    // folder. Once mkpath() has made it, the second one starts there. The file chosen in the
    // second lies in docs, which is where the third and fourth begin.
    answerer.enqueue(look(DialogAnswerer::reject()));
    window->open();
    QVERIFY(QDir().mkpath(documents));
    answerer.enqueue(look(DialogAnswerer::chooseFile(file)));
    window->open();
    answerer.enqueue(look(DialogAnswerer::reject()));
    QVERIFY(!window->saveAs());
    // The agent's files in the keyring folder may have brought a new listing, which locks the action.
    QVERIFY(waitForIdle(window.get()));
    QVERIFY(action("importFromFileAct")->isEnabled());
    answerer.enqueue(look(DialogAnswerer::reject()));
    action("importFromFileAct")->trigger();

    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(folders, (QStringList{fakeHome.path(), documents, docs->path(), docs->path()}));
    QCOMPARE(proposed.at(2), QStringLiteral("letter.txt"));
    // The dialog's history goes beside the keyring, not into the home folder.
    QVERIFY(QFileInfo::exists(home->appDir() + QStringLiteral("/settings/QtProject.conf")));
    // Hidden entries are listed too, as settings and history files usually have names starting
    // with a dot.
    QCOMPARE(QDir(fakeHome.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Documents")});
}

void TestZidIvaFiles::modifiedTextBeforeOpen_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // What the first file holds afterwards: the edit is in it only if Save was pressed.
    QTest::addColumn<QByteArray>("firstAfter");
    QTest::addColumn<QString>("shown");

    QTest::newRow("save") << QMessageBox::Save << QByteArray("first\nedited") << QStringLiteral("second");
    QTest::newRow("discard") << QMessageBox::Discard << QByteArray("first\n") << QStringLiteral("second");
    QTest::newRow("cancel") << QMessageBox::Cancel << QByteArray("first\n") << QStringLiteral("first\nedited");
}

void TestZidIvaFiles::modifiedTextBeforeOpen()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QByteArray, firstAfter);
    QFETCH(QString, shown);
    const QString first = doc(QStringLiteral("first.txt"));
    const QString second = doc(QStringLiteral("second.txt"));
    QVERIFY(TestHome::writeFile(first, "first\n"));
    QVERIFY(TestHome::writeFile(second, "second"));
    openFile(first);
    editor()->moveCursor(QTextCursor::End);
    // Typed rather than set, because only an edit marks the document as modified.
    QTest::keyClicks(editor(), QStringLiteral("edited"));
    QVERIFY(editor()->document()->isModified());

    DialogAnswerer answerer;
    QMessageBox::StandardButtons offered;
    answerer.enqueue([&offered, answer](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            offered = box->standardButtons();
        DialogAnswerer::press(answer)(dialog);
    });
    // Cancel ends the whole command, so no file dialog follows. An answer queued for it would stay
    // pending and fail the test.
    if (answer != QMessageBox::Cancel)
        answerer.enqueue(DialogAnswerer::chooseFile(second));
    action("openAct")->trigger();

    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(0).className, QStringLiteral("QMessageBox"));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Application"));
    QCOMPARE(answerer.seen().at(0).text, modifiedQuestion);
    QCOMPARE(offered, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(answerer.seen().size(), answer == QMessageBox::Cancel ? 1 : 2);
    QCOMPARE(TestHome::readFile(first), firstAfter);
    QCOMPARE(editor()->toPlainText(), shown);
    QCOMPARE(editor()->document()->isModified(), answer == QMessageBox::Cancel);
}

void TestZidIvaFiles::closeWithModifiedText_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // Whether the save dialog gets a name or is dismissed; it matters only for the Save answers.
    QTest::addColumn<bool>("chooseName");
    QTest::addColumn<bool>("closed");

    QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
    QTest::newRow("discard") << QMessageBox::Discard << false << true;
    QTest::newRow("save, save dialog cancelled") << QMessageBox::Save << false << false;
    QTest::newRow("save under a new name") << QMessageBox::Save << true << true;
}

// The text was never saved and has no file, so Save leads on to the file dialog. Dismissing that
// dialog must keep the window open just as Cancel does, or the words would be lost.
void TestZidIvaFiles::closeWithModifiedText()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, chooseName);
    QFETCH(bool, closed);
    const QString target = doc(QStringLiteral("new.txt"));
    QTest::keyClicks(editor(), QStringLiteral("unsaved words"));

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(answer));
    QStringList expected{QStringLiteral("QMessageBox")};
    if (answer == QMessageBox::Save) {
        answerer.enqueue(chooseName ? DialogAnswerer::chooseFile(target) : DialogAnswerer::reject());
        expected << QStringLiteral("QFileDialog");
    }
    // QWidget::close() returns false when the window refuses the close event.
    QCOMPARE(window->close(), closed);

    QCOMPARE(answerer.seenClasses(), expected);
    QCOMPARE(answerer.seen().at(0).text, modifiedQuestion);
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(window->isVisible(), !closed);
    if (chooseName)
        QCOMPARE(TestHome::readFile(target), QByteArray("unsaved words"));
    else
        QVERIFY(QDir(docs->path()).isEmpty());
}

void TestZidIvaFiles::closeWithoutAsking_data()
{
    QTest::addColumn<QString>("open"); // what is open when the signal comes
    QTest::newRow("modified text") << QString();
    QTest::newRow("a message box") << QStringLiteral("aboutAct");
    QTest::newRow("a passphrase prompt") << QStringLiteral("decryptAct");
}

// A logout closes the window whatever is open, asking nothing and saving nothing.
void TestZidIvaFiles::closeWithoutAsking()
{
    QFETCH(QString, open);
    QSignalSpy closed(window.get(), &ZidIva::closedWithoutAsking);
    QTest::keyClicks(editor(), QStringLiteral("unsaved words"));
    // Puts the encrypted text that the passphrase row adds on a line of its own.
    QTest::keyClick(editor(), Qt::Key_Return);
    if (open == QLatin1String("decryptAct")) {
        // The secret key has to be in the keyring, as otherwise decrypting would not get as far as
        // asking for a passphrase.
        QVERIFY(home->importKeys({TestKeys::aliceFile}));
        editor()->moveCursor(QTextCursor::End);
        editor()->insertPlainText(QString::fromLatin1(home->encryptFor({TestKeys::alice}, "for Alice")));
    }

    DialogAnswerer answerer;
    if (open.isEmpty()) {
        window->closeWithoutAsking();
    } else {
        // Runs while the dialog is open, inside the trigger() below, and leaves the dialog
        // unanswered. The window has to get rid of it by itself, or trigger() would not return.
        answerer.enqueue([this](QWidget *) { window->closeWithoutAsking(); });
        action(open.toLatin1().constData())->trigger();
    }
    // The signal may arrive after the call has returned, hence the wait of up to 30 seconds. A
    // count of exactly 1 also rules out that it is sent twice before the check.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 30000);
    QVERIFY(!window->isVisible());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
    if (!open.isEmpty()) {
        const QString dialog =
            open == QLatin1String("decryptAct") ? QStringLiteral("QInputDialog") : QStringLiteral("QMessageBox");
        QCOMPARE(answerer.seenClasses(), QStringList{dialog});
    }
    // Covers the dialog as well as the window: nothing may stay on the screen.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), widget->metaObject()->className());
    QVERIFY(QDir(docs->path()).isEmpty());
    // Not even the window's layout.
    QVERIFY(!TestHome::readFile(home->appDir() + QStringLiteral("/settings/velmora.ini")).contains("geometry"));
}

void TestZidIvaFiles::saveAsMakesFileCurrent()
{
    // "%2" in a name must come through the title and status texts as it is.
    const QString path = doc(QStringLiteral("notes %2.txt"));
    // The globe lies outside the 16-bit range: two units in a QString, but four bytes in UTF-8.
    // Saving has to treat the pair as one character.
    editor()->setPlainText(QStringLiteral("Grüße, мир 🌍\nlast line"));

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    QVERIFY(window->saveAs());
    QCOMPARE(TestHome::readFile(path), QStringLiteral("Grüße, мир 🌍\nlast line").toUtf8());
    QCOMPARE(window->windowTitle(), QStringLiteral("notes %2.txt[*] - velmora"));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Saved '%1'").arg(path));
    QVERIFY(!editor()->document()->isModified());

    // Now the current file: Save writes there without asking, and closing asks nothing.
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), QStringLiteral("!"));
    QVERIFY(window->save());
    QCOMPARE(TestHome::readFile(path), QStringLiteral("Grüße, мир 🌍\nlast line!").toUtf8());
    QVERIFY(window->close());
    // The single file dialog is the one from saveAs(); neither the later save nor the close added
    // another.
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QFileDialog")});
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestZidIvaFiles::saveCannotOpenFile_data()
{
    QTest::addColumn<bool>("directoryInTheWay");
    QTest::newRow("directory vanished") << false;
    QTest::newRow("directory where the file was") << true;
}

void TestZidIvaFiles::saveCannotOpenFile()
{
    QFETCH(bool, directoryInTheWay);
    // The "%2" would be replaced if the message were put together with one arg() call after
    // another.
    const QString folder = doc(QStringLiteral("a%2b"));
    const QString path = folder + QStringLiteral("/doc.txt");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(TestHome::writeFile(path, "old text\n"));
    openFile(path);
    QTest::keyClicks(editor(), QStringLiteral("new "));
    const QString movedFolder = doc(QStringLiteral("moved"));
    if (directoryInTheWay) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else {
        // Moved rather than deleted, so that the old file can still be read and shown to be
        // unchanged.
        QVERIFY(QDir().rename(folder, movedFolder));
    }

    // A marker: it must still be there after the failed save, which shows that no success was
    // reported.
    window->statusBar()->showMessage(QStringLiteral("before saving"));
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    QVERIFY(!window->save());

    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QMessageBox")});
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("File"));
    const QString text = answerer.seen().at(0).text;
    // The path is the only thing filled in here. A second arg() call would replace the "%2" in the
    // folder name.
    const QString prefix = QStringLiteral("Cannot write file %1:\n").arg(path);
    // The size check asks for at least one character of reason between the line break and the
    // final full stop.
    QVERIFY2(text.startsWith(prefix) && text.endsWith(QLatin1Char('.')) && text.size() > prefix.size() + 1,
             qPrintable(text));
    if (directoryInTheWay) {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).isEmpty());
    } else {
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(QDir(movedFolder).entryList(QDir::Files), QStringList{QStringLiteral("doc.txt")});
        QCOMPARE(TestHome::readFile(movedFolder + QStringLiteral("/doc.txt")), QByteArray("old text\n"));
    }
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("before saving"));
    // The text still counts as unsaved, so that closing the window later asks about it.
    QVERIFY(editor()->document()->isModified());
    QCOMPARE(window->windowTitle(), QStringLiteral("doc.txt[*] - velmora"));
}

// A file size limit holds for a whole process and would also hit the test's own files and output,
// so the save runs in a helper program.
void TestZidIvaFiles::saveCannotFinishWriting()
{
    TestHome::Options options;
    options.withEngine = false; // nothing else should write under the limit
    // A home of its own, as the fixture's window is already using the other one.
    TestHome helperHome(options);
    QVERIFY(helperHome.isValid());
    const QString path = doc(QStringLiteral("kept.txt"));
    QVERIFY(TestHome::writeFile(path, "the old version\n"));

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The helper opens a window too; this platform plugin needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(env);
    // Runs in the child between fork and exec. The limit and the ignored signal both survive exec,
    // while the test process itself stays unlimited.
    helper.setChildProcessModifier([] {
        // A full disk as seen by the writer: writes beyond the limit fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sets the soft and the hard limit to 16384 bytes. The 20000 passed to the helper lies
        // above that, so a write of that size cannot complete.
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    helper.start(QStringLiteral(VELMORA_SAVE_HELPER), {helperHome.appDir(), path, QString::number(20000)});
    QVERIFY(helper.waitForFinished(60000));
    // A failing exit code means that the helper itself went wrong. The failed save under test is
    // reported in the JSON instead.
    QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
             helper.readAllStandardError().constData());

    const QJsonObject report = QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
    QCOMPARE(report.value(QStringLiteral("loaded")).toString(), QStringLiteral("the old version\n"));
    // Each default is the opposite of the expected value, here and below, so that a key absent
    // from the report fails the check instead of passing it.
    QCOMPARE(report.value(QStringLiteral("saved")).toBool(true), false);
    QCOMPARE(report.value(QStringLiteral("unexpected")).toInt(-1), 0);
    const QJsonArray dialogs = report.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    const QJsonObject box = dialogs.at(1).toObject();
    QCOMPARE(box.value(QStringLiteral("class")).toString(), QStringLiteral("QMessageBox"));
    QCOMPARE(box.value(QStringLiteral("title")).toString(), QStringLiteral("File"));
    QCOMPARE(box.value(QStringLiteral("text")).toString(),
             QStringLiteral("Cannot write file %1:\n%2.").arg(path, QString::fromLocal8Bit(strerror(EFBIG))));
    QCOMPARE(report.value(QStringLiteral("status")).toString(), QStringLiteral("before saving"));
    QCOMPARE(report.value(QStringLiteral("modified")).toBool(false), true);

    // The file must come through the broken write with its old content, not cut short at the
    // limit.
    QCOMPARE(TestHome::readFile(path), QByteArray("the old version\n"));
    // Hidden files count as well, so a leftover temporary file would be noticed.
    QCOMPARE(QDir(docs->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
}

void TestZidIvaFiles::printToPdf()
{
    const QString pdf = doc(QStringLiteral("out.pdf"));
    editor()->setPlainText(QStringLiteral("Zebra quilt 42\nGrüße"));
    window->statusBar()->showMessage(QStringLiteral("before printing"));

    DialogAnswerer answerer;
    // Set inside the handler and checked after the command, because a check inside the lambda
    // would return only from the lambda.
    bool toFile = false;
    answerer.enqueue([pdf, &toFile](QWidget *dialog) {
        // The dialog hands its own destination to the printer on accept: "Print to File" with our name.
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        toFile = fileName && printers;
        if (!toFile) {
            qobject_cast<QDialog *>(dialog)->reject(); // never on a real printer
            return;
        }
        // The entry for printing to a file is the last in the list.
        printers->setCurrentIndex(printers->count() - 1);
        // Filled in after the entry is selected, so that a name put there by the selection cannot
        // replace it.
        fileName->setText(pdf);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    action("printAct")->trigger();

    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QPrintDialog")});
    QVERIFY2(toFile, "the print dialog has no file destination to choose");
    const QByteArray bytes = TestHome::readFile(pdf);
    QVERIFY2(bytes.startsWith("%PDF-"), bytes.left(40).constData());
    const QString printed = withoutSpaces(pdfText(bytes));
    // Only the beginning is compared, since the page may carry more than the text, such as a page
    // number.
    QVERIFY2(printed.startsWith(QStringLiteral("Zebraquilt42Grüße")), qPrintable(printed));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

void TestZidIvaFiles::printCancelled()
{
    editor()->setPlainText(QStringLiteral("not printed"));
    window->statusBar()->showMessage(QStringLiteral("before printing"));

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::reject());
    action("printAct")->trigger();

    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QPrintDialog")});
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("before printing"));
    // Dismissing the dialog must not leave an output file behind.
    QVERIFY(QDir(docs->path()).isEmpty());
}

// Supplies main() with a QApplication. As the Q_OBJECT class is defined in a source file and not
// in a header, the moc output has to be included after it.
QTEST_MAIN(TestZidIvaFiles)
#include "tst_zidiva_files.moc"
