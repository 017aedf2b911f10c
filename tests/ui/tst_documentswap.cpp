#include "dialoganswerer.h"
#include "documentswap.h"
#include "testhome.h"
#include "testwindow.h"
#include "zidiva.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// More than the editor takes in place: these texts go the way of a document built beside it.
QString largeText(const QString &word)
{
    QString text;
    for (int i = 0; text.size() <= DocumentSwap::largeText + 1000; ++i)
        text += QStringLiteral("%1 %2 of a long text\n").arg(word).arg(i);
    return text;
}

} // namespace

class TestDocumentSwap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void preparedText_data();
    void preparedText();
    void preparedTextOverLimit_data();
    void preparedTextOverLimit();
    void replacedTextUndo_data();
    void replacedTextUndo();
    void largeTextSearchedOnWorker();
    void largePaste();
    void largeOpen();
    void engineBytes_data();
    void engineBytes();
    void copiedText_data();
    void copiedText();

private:
    std::unique_ptr<TestHome> home; // bob
    std::unique_ptr<DialogAnswerer> guard;
};

void TestDocumentSwap::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    home = sharedKeyring({TestKeys::bobFile});
    QVERIFY(home);
}

void TestDocumentSwap::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestDocumentSwap::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestDocumentSwap::cleanupTestCase()
{
    home.reset();
}

void TestDocumentSwap::preparedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<qsizetype>>("writes"); // the output's length after each write of the engine

    const qsizetype piece = 300 * 1024;
    const QByteArray filler(piece - 1, 'a');
    QTest::newRow("CR LF across two writes")
        << filler + "\r\n" + filler + "\r\nend" << QList<qsizetype>{piece, 2 * piece + 1};
    QTest::newRow("UTF-8 sequences across writes") << filler + "\xc3\xbc" + filler + "\xf0\x9f\x98\x80 end\n"
                                                   << QList<qsizetype>{piece, 2 * piece + 1};
    // Broken UTF-8 decides only at the end between marks and Latin-1.
    QByteArray latin1;
    for (int i = 0; i < 4 * piece / 8; ++i)
        latin1 += "Gr\xfc\xdf"
                  "e\xe9\n";
    QTest::newRow("Latin-1 text") << latin1 << QList<qsizetype>{piece, 2 * piece, 3 * piece};
    QTest::newRow("one broken byte late") << filler + filler + "\xff\n" << QList<qsizetype>{piece, 2 * piece};
    QTest::newRow("zero byte in a later write")
        << filler + "\n" + filler + QByteArray("\0after", 6) << QList<qsizetype>{piece, 2 * piece};
    QTest::newRow("sequence cut off at the end") << filler + filler + "\xc3" << QList<qsizetype>{piece, 2 * piece};
    // A first run's output is dropped when the engine starts again (a rejected password).
    QTest::newRow("engine started over") << QByteArray(2 * piece, 'b') << QList<qsizetype>{piece, 2 * piece, -1};
}

void TestDocumentSwap::preparedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<qsizetype>, writes);
    PreparedText prepared(DocumentSwap::Look(), thread());
    for (const qsizetype written : writes) {
        if (written < 0) {
            prepared.feed(QByteArray());
            for (const qsizetype again : writes) {
                if (again > 0)
                    prepared.feed(bytes.left(again));
            }
            continue;
        }
        // What a first run wrote is not what the second one does.
        prepared.feed(writes.contains(-1) ? QByteArray(written, 'x') : bytes.left(written));
    }
    prepared.finish(bytes);

    bool expectedMarked = false;
    const QString expected = ZidIva::textFromBytes(bytes, &expectedMarked);
    bool marked = !expectedMarked;
    std::unique_ptr<QTextDocument> document(prepared.take(bytes, &marked));
    QVERIFY(document);
    QCOMPARE(document->thread(), thread());
    QCOMPARE(marked, expectedMarked);
    // As the editor's own document takes the text (CR LF is one line break there).
    QTextDocument reference;
    reference.setPlainText(expected);
    QCOMPARE(document->toPlainText(), reference.toPlainText());
}

// A text past the editor's limit is refused after the run: nothing may be built of it meanwhile,
// or the refused text costs a document several times its size. Within the limit, as before.
void TestDocumentSwap::preparedTextOverLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("built");
    const qint64 piece = 300 * 1024;
    QTest::newRow("within") << 4 * piece << true;
    QTest::newRow("past, after building began") << 2 * piece << false;
    QTest::newRow("past from the first write") << piece / 2 << false;
}

void TestDocumentSwap::preparedTextOverLimit()
{
    QFETCH(qint64, limit);
    QFETCH(bool, built);
    const qsizetype piece = 300 * 1024;
    QByteArray bytes;
    while (bytes.size() < 3 * piece)
        bytes += "a line of the decrypted text\n";
    PreparedText prepared(DocumentSwap::Look(), thread());
    prepared.setLimit(limit);
    for (qsizetype written = piece; written < bytes.size(); written += piece)
        prepared.feed(bytes.left(written));
    prepared.feed(bytes);
    // Even when asked to show it: the limit decides.
    prepared.finish(bytes);
    bool marked = false;
    std::unique_ptr<QTextDocument> document(prepared.take(bytes, &marked));
    QCOMPARE(bool(document), built);
    if (document)
        QCOMPARE(document->characterCount(), bytes.size() + 1);
}

void TestDocumentSwap::replacedTextUndo_data()
{
    QTest::addColumn<bool>("decrypting");
    QTest::newRow("encrypt") << false;
    QTest::newRow("decrypt") << true;
}

void TestDocumentSwap::replacedTextUndo()
{
    QFETCH(bool, decrypting);
    const QString plain = largeText(QStringLiteral("line"));
    const QString before = decrypting ? QString::fromLatin1(home->encryptFor({TestKeys::bob}, plain.toUtf8())) : plain;
    QVERIFY(!before.isEmpty());
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.txt"));

    TestWindow w(home->appDir());
    QPlainTextEdit *const editor = w.edit;
    w.tick(*home, {TestKeys::bob});
    w.edit->setPlainText(before);
    w.edit->document()->setModified(false);
    w.trigger(decrypting ? "decryptAct" : "encryptAct");
    const QString after = w.edit->toPlainText();
    if (decrypting)
        QCOMPARE(after, plain);
    else
        QVERIFY(after.startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----\n")));
    QCOMPARE(w.window.centralWidget(), editor);
    QVERIFY(w.edit->document()->isModified());
    QVERIFY(w.window.isWindowModified());

    // An edit made afterwards goes first, by the editor's own key.
    w.edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.edit, QStringLiteral("xy"));
    QTest::keySequence(w.edit, QKeySequence::Undo);
    QCOMPARE(w.edit->toPlainText(), after);
    QTest::keySequence(w.edit, QKeySequence::Undo);
    QCOMPARE(w.edit->toPlainText(), before);
    QVERIFY(!w.edit->document()->isModified());
    QVERIFY(!w.window.isWindowModified());
    w.trigger("redoAct");
    QCOMPARE(w.edit->toPlainText(), after);
    QVERIFY(w.window.isWindowModified());
    w.trigger("redoAct");
    QCOMPARE(w.edit->toPlainText(), after + QStringLiteral("xy"));

    // Saved, the result is what the file holds: the text before it no longer is.
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("saveAsAct");
    QVERIFY(answerer.unexpected().isEmpty());
    QVERIFY(!w.window.isWindowModified());
    w.trigger("undoAct");
    w.trigger("undoAct");
    QCOMPARE(w.edit->toPlainText(), before);
    QVERIFY(w.edit->document()->isModified());
    QVERIFY(w.window.isWindowModified());
    // A new edit there makes the result unreachable, as with any undone edit.
    QTest::keyClicks(w.edit, QStringLiteral("z"));
    w.trigger("redoAct");
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("z") + before);
    // The signature bar and the title mark still follow the editor's document.
    QVERIFY(w.window.isWindowModified());
    w.edit->document()->setModified(false);
    QVERIFY(!w.window.isWindowModified());
}

// A large text is searched for messages beside the window: one inside it is decrypted where it
// stands, and a text without one says so as a small one does.
void TestDocumentSwap::largeTextSearchedOnWorker()
{
    const QString around = largeText(QStringLiteral("around"));
    const QString message = QString::fromLatin1(home->encryptFor({TestKeys::bob}, "the secret\n"));
    QVERIFY(!message.isEmpty());
    TestWindow w(home->appDir());
    w.edit->setPlainText(around + message + QStringLiteral("after\n"));
    w.trigger("decryptAct");
    QCOMPARE(w.edit->toPlainText(), around + QStringLiteral("the secret\nafter\n"));
    w.trigger("undoAct");
    QCOMPARE(w.edit->toPlainText(), around + message + QStringLiteral("after\n"));

    w.edit->setPlainText(around);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("decryptAct");
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("No OpenPGP message found in the text."));
    QCOMPARE(w.edit->toPlainText(), around);
}

void TestDocumentSwap::largePaste()
{
    const QString pasted = largeText(QStringLiteral("pasted"));
    TestWindow w(home->appDir());
    w.window.show();
    w.edit->setPlainText(QStringLiteral("before [selected] after"));
    w.edit->document()->setModified(false);
    QTextCursor cursor = w.edit->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(17, QTextCursor::KeepAnchor);
    w.edit->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(pasted);

    w.trigger("pasteAct");
    const QString expected = QStringLiteral("before ") + pasted + QStringLiteral(" after");
    QCOMPARE(w.edit->toPlainText(), expected);
    QCOMPARE(w.edit->textCursor().position(), 7 + pasted.size());
    QVERIFY(w.window.isWindowModified());
    // The scroll bar came in for the long text and still comes and goes with the text.
    QCOMPARE(w.edit->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(w.edit->verticalScrollBar()->isVisible());
    w.trigger("undoAct");
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("before [selected] after"));
    QVERIFY(!w.window.isWindowModified());
    w.trigger("redoAct");
    QCOMPARE(w.edit->toPlainText(), expected);
    QGuiApplication::clipboard()->clear();
}

void TestDocumentSwap::largeOpen()
{
    const QString text = largeText(QStringLiteral("file"));
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    QVERIFY(TestHome::writeFile(path, text.toUtf8()));

    TestWindow w(home->appDir());
    w.edit->setPlainText(QStringLiteral("typed before"));
    w.edit->document()->setModified(false);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("openAct");
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(w.edit->toPlainText(), text);
    QVERIFY(!w.window.isWindowModified());
    QVERIFY(w.window.windowTitle().startsWith(QStringLiteral("large.txt[*]")));
    // As with a small file: what was there before cannot be brought back.
    w.trigger("undoAct");
    QCOMPARE(w.edit->toPlainText(), text);
}

// The editor's raw text in the engine's UTF-8: block breaks become line ends, nothing else changes,
// also beside characters whose UTF-8 begins as the break's does.
void TestDocumentSwap::engineBytes_data()
{
    QTest::addColumn<QString>("raw");
    const QChar br = QChar::ParagraphSeparator;
    QTest::newRow("empty") << QString();
    QTest::newRow("no break") << QStringLiteral("one line");
    QTest::newRow("breaks") << QStringLiteral("a") + br + QStringLiteral("b") + br + br;
    QTest::newRow("break first") << br + QStringLiteral("text");
    QTest::newRow("neighbours of the break")
        << QStringLiteral("\u2026") + br + QStringLiteral("\u20ac\u2028") + br + QStringLiteral("\u00a0\u2030x\u2029");
    QTest::newRow("ends inside") << QStringLiteral("x\u2020");
}

void TestDocumentSwap::engineBytes()
{
    QFETCH(QString, raw);
    QCOMPARE(DocumentSwap::engineBytes(raw), DocumentSwap::engineText(raw).toUtf8());
}

// Copy gives the text as it stands: line ends for the breaks, no-break spaces and line separators
// kept (a clear-signed text copied out must still verify), and no markup beside it.
void TestDocumentSwap::copiedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");
    const QString text = QStringLiteral("one\u00a0two\nthree\u2028four\nfive");
    QTest::newRow("all") << text << 0 << int(text.size()) << text;
    QTest::newRow("part") << text << 4 << 13 << QStringLiteral("two\nthree");
    QTest::newRow("across a separator") << text << 8 << 18 << QStringLiteral("three\u2028four");
    QTest::newRow("nothing") << text << 3 << 3 << QString();
    const QString large = largeText(QStringLiteral("copied"));
    QTest::newRow("large, all") << large << 0 << int(large.size()) << large;
}

void TestDocumentSwap::copiedText()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, copied);
    TestWindow w(home->appDir());
    w.edit->setPlainText(text);
    QTextCursor cursor = w.edit->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    w.edit->setTextCursor(cursor);
    QGuiApplication::clipboard()->clear();
    w.edit->copy();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (from == to) {
        QVERIFY(!data || data->text().isEmpty());
        return;
    }
    QVERIFY(data);
    QCOMPARE(data->text(), copied);
    QVERIFY(!data->hasHtml());
    QGuiApplication::clipboard()->clear();
}

QTEST_MAIN(TestDocumentSwap)
#include "tst_documentswap.moc"
