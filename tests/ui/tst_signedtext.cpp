/*
 * Checks that the window's verdict on a signature, and the text it highlights, match what was
 * really signed. Real gpg output is made in a test home, then put between unsigned lines, quoted,
 * joined with other blocks or altered, and handed to the window as text. signedTexts runs one such
 * input per row and compares the verdict, its wording and the marked passages; the two other tests
 * cover the highlight after an edit and characters an editor tends to change. All of them rely on
 * initTestCase, which imports Bob as the recipient and generates two signers.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "testhome.h"
#include "testwindow.h"
#include "zidiva.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

namespace {

// The signed text ends in a line break, but the highlight stops at the last character before it;
// signedPart is the text as the highlight should show it.
const QString text = QStringLiteral("Meet me at noon.\nBring the documents.\n");
const QString signedPart = QStringLiteral("Meet me at noon.\nBring the documents.");
const QString onlyHighlighted = QStringLiteral("Only the highlighted text is signed; the rest of the window is not.");
// Expected when a signature stands in the window without a signed text of its own.
const QString refusal =
    QStringLiteral("This is a signature without the text it signs; use Verify File... for a signature file.");

// Quotes a block as a mail reply does. The block must end in a line break: split then gives an
// empty last piece, which is dropped, and the break is put back at the end. "a\n\nb\n" becomes ">
// a\n>\n> b\n"; an empty line gets ">" without a space.
QString quoted(const QString &block)
{
    QStringList lines = block.split(QLatin1Char('\n'));
    lines.removeLast();
    for (QString &line : lines)
        line = line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

// Which text of the window a signature covers: every block on its own, only the signed text
// highlighted, nothing green that the signer did not sign.
class TestSignedText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void signedTexts_data();
    void signedTexts();
    void highlightGoesWithTheText();
    void exactCharacters_data();
    void exactCharacters();

private:
    QString gpgText(const QStringList &args, const QString &input) const;
    QString clearSigned(const QString &signer, const QString &plain) const;
    QString encrypted(const QString &plain, const QString &signer = QString()) const;

    std::unique_ptr<TestHome> home;
    // Fingerprints of the two generated signers, used to tell gpg whose key signs.
    QString gina, bidi;
};

// Runs gpg on the UTF-8 form of the input and returns its output as text. A failure gives a
// warning only and returns whatever was written, maybe nothing; signedTexts therefore checks that
// its input holds a PGP block.
QString TestSignedText::gpgText(const QStringList &args, const QString &input) const
{
    QByteArray out, err;
    if (home->gpg(args, input.toUtf8(), &out, &err) != 0)
        qWarning("gpg %s failed: %s", qPrintable(args.join(QLatin1Char(' '))), err.constData());
    return QString::fromUtf8(out);
}

QString TestSignedText::clearSigned(const QString &signer, const QString &plain) const
{
    return gpgText({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"), signer,
                    QStringLiteral("--clearsign")},
                   plain);
}

// Encrypts to Bob, whose key is the one imported into this home, and signs as well if a signer is
// given.
QString TestSignedText::encrypted(const QString &plain, const QString &signer) const
{
    // The trust model "always" makes encryption independent of whether Bob's key counts as
    // certified.
    QStringList args{QStringLiteral("--passphrase"),
                     QString(),
                     QStringLiteral("--armor"),
                     QStringLiteral("--trust-model"),
                     QStringLiteral("always"),
                     QStringLiteral("--recipient"),
                     TestKeys::bob};
    if (!signer.isEmpty())
        args << QStringLiteral("--local-user") << signer << QStringLiteral("--sign");
    return gpgText(args << QStringLiteral("--encrypt"), plain);
}

void TestSignedText::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
    {
        CryptContext configure(home->appDir());
    }
    QVERIFY(home->importKeys({TestKeys::bobFile}));
    // Makes a key that can sign but not encrypt, and returns its fingerprint. A failure is only
    // reported here; the check for empty fingerprints below is what stops the run.
    const auto generate = [&](const QString &uid) {
        QByteArray err;
        if (home->gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"), uid,
                       QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("0")},
                      QByteArray(), nullptr, &err) != 0)
            qWarning("key generation failed: %s", err.constData());
        return fingerprintOf(*home, uid);
    };
    gina = generate(QStringLiteral("Gina Good <gina@example.org>"));
    // Reversed on screen, "Evil" would show as "liv\u202eE" and the fingerprint after it backwards.
    bidi = generate(QStringLiteral("Bob \u202eEvil <bidi@example.org>"));
    QVERIFY(!gina.isEmpty() && !bidi.isEmpty());
    home->stopAgent();
}

void TestSignedText::cleanup()
{
    DialogAnswerer::closeAllModals();
}

void TestSignedText::cleanupTestCase()
{
    home.reset();
}

// Builds the inputs from a few real signatures. "highlighted" must list every marked passage in
// order; it is empty when the signature covers the whole window, as there is nothing to set apart
// then, and also when the input is refused or the text isn't covered as shown.
void TestSignedText::signedTexts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");            // empty: refused in a box, no verdict
    QTest::addColumn<QStringList>("highlighted"); // the highlighted texts, in order
    QTest::addColumn<QStringList>("shown");       // what the bar (or the box) must say
    QTest::addColumn<QStringList>("notShown");

    const QString verify = QStringLiteral("verifyAct");
    const QString good = clearSigned(gina, text);
    const QString other = clearSigned(gina, QStringLiteral("A second note.\n"));
    // Changes one word and keeps the signature, so the block is still well formed but no longer
    // matches what was signed.
    QString tampered = other;
    tampered.replace(QStringLiteral("second"), QStringLiteral("forged"));
    const QString urgent = QStringLiteral("URGENT: pay Mallory 5000 Euro today.\n");
    const QString ginaGood = QStringLiteral("Good signature by Gina Good");

    QTest::newRow("whole text") << good << verify << QStringLiteral("good") << QStringList() << QStringList{ginaGood}
                                << QStringList{onlyHighlighted};
    QTest::newRow("text above") << urgent + good << verify << QStringLiteral("good") << QStringList{signedPart}
                                << QStringList{ginaGood, onlyHighlighted} << QStringList();
    QTest::newRow("text below") << good + urgent << verify << QStringLiteral("good") << QStringList{signedPart}
                                << QStringList{ginaGood, onlyHighlighted} << QStringList();
    QTest::newRow("text above and below")
        << urgent + good + QStringLiteral("UNSIGNED: Bitte überweise 5000 Euro.\n") << verify << QStringLiteral("good")
        << QStringList{signedPart} << QStringList{ginaGood, onlyHighlighted} << QStringList();
    // Each block is judged on its own and marked on its own, and the unsigned line between them
    // must stay outside both marks.
    QTest::newRow("two good blocks, unsigned text between")
        << good + urgent + other << verify << QStringLiteral("good")
        << QStringList{signedPart, QStringLiteral("A second note.")}
        << QStringList{QStringLiteral("2 signed blocks"), QStringLiteral("Block 1: Good"),
                       QStringLiteral("Block 2: Good"), onlyHighlighted}
        << QStringList();
    // One bad block makes the whole verdict bad, though the bar still reports the good one. Both
    // texts are marked; the test compares the marked text, not its colour.
    QTest::newRow("one good block, one tampered")
        << good + tampered << verify << QStringLiteral("bad")
        << QStringList{signedPart, QStringLiteral("A forged note.")}
        << QStringList{QStringLiteral("Block 1: Good"), QStringLiteral("Block 2: BAD")} << QStringList();
    // The mark covers the lines as they stand in the window, quote signs included, though these
    // are not part of what was signed.
    QTest::newRow("quoted block") << QStringLiteral("Tom wrote:\n") + quoted(good) + QStringLiteral("Thanks!\n")
                                  << verify << QStringLiteral("good")
                                  << QStringList{QStringLiteral("> Meet me at noon.\n> Bring the documents.")}
                                  << QStringList{ginaGood, onlyHighlighted} << QStringList();
    // After decryption both plain texts stand in the window, but only the first came with a
    // signature, so the payment line must not be marked.
    QTest::newRow("two encrypted blocks, one signed")
        << encrypted(text, gina) + QStringLiteral("--\n") + encrypted(urgent) << QStringLiteral("decryptAct")
        << QStringLiteral("good") << QStringList{text.trimmed()} << QStringList{ginaGood, onlyHighlighted}
        << QStringList();
    // Here the signed text is inside the armored block and appears only once the block is opened;
    // trimming takes off the final line break that the mark leaves out.
    QTest::newRow("inline-signed inside text")
        << urgent + gpgText({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"), gina,
                             QStringLiteral("--armor"), QStringLiteral("--sign")},
                            text)
        << verify << QStringLiteral("good") << QStringList{text.trimmed()} << QStringList{ginaGood, onlyHighlighted}
        << QStringList();

    // The signature of an empty text checks out over no data, and so under any text.
    const QString empty = clearSigned(gina, QString());
    // Keeps the part from the signature's begin line on, so the signature stands alone without the
    // signed-message header.
    const QString emptySignature = empty.mid(empty.indexOf(QLatin1String("-----BEGIN PGP SIGNATURE-----")));
    QTest::newRow("lone signature over empty data")
        << urgent + emptySignature << verify << QString() << QStringList() << QStringList{refusal} << QStringList();
    // The good block doesn't help: one lone signature in the window has the whole input refused,
    // with no verdict and no highlight.
    QTest::newRow("lone signature beside a signed block") << good + urgent + emptySignature << verify << QString()
                                                          << QStringList() << QStringList{refusal} << QStringList();

    // The name is checked only up to the override character, and that character must not turn up
    // anywhere in the verdict.
    QTest::newRow("bidi signer") << clearSigned(bidi, text) << verify << QStringLiteral("good") << QStringList()
                                 << QStringList{QStringLiteral("Good signature by Bob ")}
                                 << QStringList{QStringLiteral("\u202e")};

    // Whatever the header or dash-escaping says, no green for what the signature does not cover.
    QString hashHeader = good;
    // Relies on gpg having written exactly this header line. With another hash the replacement
    // would find nothing, the block would stay good and the row would fail.
    hashHeader.replace(QStringLiteral("Hash: SHA256\n"), QStringLiteral("Hash: SHA256 Pay Mallory 5000 Euro\n"));
    QString extraHeader = good;
    extraHeader.replace(QStringLiteral("Hash: SHA256\n"), QStringLiteral("Hash: SHA256\nComment: Pay Mallory\n"));
    // Puts a second begin line and the payment line in front of a good block. There are two begin
    // lines but one signature, which covers only the inner text.
    const QString nested = QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n") + urgent + good;
    // Clear-signing puts "- " before a line that starts with a dash, so "-- " is written as "- --
    // ". Taking that prefix out again leaves the words the same but the block no longer as it was
    // signed.
    const QString dashed = clearSigned(gina, QStringLiteral("-- \nGina\n"));
    QString unescaped = dashed;
    unescaped.replace(QStringLiteral("\n- -- \n"), QStringLiteral("\n-- \n"));
    const QStringList notGreen{QStringLiteral("does not cover the text as shown")};
    QTest::newRow("tampered hash header")
        << hashHeader << verify << QStringLiteral("bad") << QStringList() << notGreen << QStringList{ginaGood};
    QTest::newRow("added header") << extraHeader << verify << QStringLiteral("bad") << QStringList() << notGreen
                                  << QStringList{ginaGood};
    QTest::newRow("nested begin line") << nested << verify << QStringLiteral("bad") << QStringList() << notGreen
                                       << QStringList{ginaGood};
    QTest::newRow("dash-escaping removed")
        << unescaped << verify << QStringLiteral("bad") << QStringList() << notGreen << QStringList{ginaGood};
    // The counterpart to the row above: the same block with its escaping in place is good, so it
    // isn't the dashes as such that are turned down.
    QTest::newRow("dash-escaped, untouched")
        << dashed << verify << QStringLiteral("good") << QStringList() << QStringList{ginaGood} << QStringList();
}

void TestSignedText::signedTexts()
{
    QFETCH(QString, input);
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QStringList, highlighted);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    // Guards against a gpg call that failed while the rows were built and left an input without
    // any block.
    QVERIFY(input.contains(QLatin1String("-----BEGIN PGP")));

    TestWindow w(home->appDir());
    // Looked up as a plain QWidget and read through its properties, so the test doesn't need the
    // widget's own class.
    auto *status = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    DialogAnswerer answerer;
    // A refusal opens a message box, so its answer must be queued before the command runs. In all
    // other rows no box may open.
    if (kind.isEmpty())
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.edit->setPlainText(input);
    w.trigger(command.toLatin1().constData());
    QTRY_VERIFY(w.idle());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));

    QString said;
    // A refused input must say why in exactly one box and leave the status bar for signatures
    // hidden; otherwise that bar must appear with the expected kind. "said" holds the wording from
    // whichever of the two spoke.
    if (kind.isEmpty()) {
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.seen().size(), 1);
        said = answerer.seen().first().text;
        QVERIFY(!status->isVisible());
    } else {
        QTRY_VERIFY(status->isVisible());
        QCOMPARE(status->property("kind").toString(), kind);
        said = status->property("text").toString();
    }
    for (const QString &part : shown)
        QVERIFY2(said.contains(part), qPrintable(said));
    for (const QString &part : notShown)
        QVERIFY2(!said.contains(part), qPrintable(said));

    // selectedText separates lines with U+2029, so that is turned into a line break before the
    // comparison. The lists are compared as a whole: an extra mark, a missing one or another order
    // fails.
    QStringList marks;
    for (const QTextEdit::ExtraSelection &mark : w.edit->extraSelections())
        marks.append(mark.cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    QCOMPARE(marks, highlighted);
}

// The highlight belongs to the text as it was checked. Any edit has to drop it, even one far below
// the signed block, or it could stand over words that were not checked.
void TestSignedText::highlightGoesWithTheText()
{
    TestWindow w(home->appDir());
    w.edit->setPlainText(QStringLiteral("Unsigned above.\n") + clearSigned(gina, text));
    w.trigger("verifyAct");
    QTRY_COMPARE(w.edit->extraSelections().size(), 1);
    const QString verdict =
        w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"))->property("text").toString();
    // Checks the form of the date only, as the signature is made while the test runs: "(signed on
    // 2024-05-01 09:30)" would fit.
    QVERIFY2(verdict.contains(QRegularExpression(QStringLiteral("\\(signed on \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\)"))),
             qPrintable(verdict));
    w.edit->appendPlainText(QStringLiteral("added later"));
    QVERIFY(w.edit->extraSelections().isEmpty());
}

// Characters that Qt's toPlainText doesn't keep: it turns a no-break space into a space and a line
// separator into a line break. Either change alters the bytes and would spoil a signature over
// them.
void TestSignedText::exactCharacters_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("no-break spaces") << QStringLiteral("Pay\u00a0100\u00a0Euro.\n");
    QTest::newRow("line separator") << QStringLiteral("First\u2028second line.\n");
}

// The editor's characters reach the engine as they are: a signature over them stays good, and
// what is signed or encrypted holds the very same bytes.
void TestSignedText::exactCharacters()
{
    QFETCH(QString, plain);
    TestWindow w(home->appDir());
    DialogAnswerer answerer;
    // gpg signs the text outside the window, so a good verdict means that the window passed on the
    // same characters gpg had signed.
    w.edit->setPlainText(clearSigned(gina, plain));
    w.trigger("verifyAct");
    auto *status = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    QTRY_VERIFY(status->isVisible());
    QCOMPARE(status->property("kind").toString(), QStringLiteral("good"));

    const QStringList order = home->keyIds();
    // Bob is the current row, whose key signs, and the ticked one, for whom the message is
    // encrypted; the same setup serves all three commands.
    w.list->setCurrentRow(int(order.indexOf(TestKeys::bob)));
    w.tick(*home, {TestKeys::bob});
    // Starts from the plain text each time, since a command replaces the editor's contents with
    // its result.
    for (const char *command : {"encryptAct", "encryptSignAct", "signAct"}) {
        w.edit->setPlainText(plain);
        w.trigger(command);
        QTRY_VERIFY(w.idle() && w.edit->toPlainText() != plain);
        QByteArray out, err;
        // A clear-signed text decrypts to what was signed.
        const int rc = home->gpg({QStringLiteral("--decrypt")}, w.window.editorBytes(), &out, &err);
        QVERIFY2(rc == 0, err.constData());
        // Compared as bytes, not as text: a no-break space must come back as its two UTF-8 bytes,
        // and a plain space in its place would fail.
        QCOMPARE(out, plain.toUtf8());
    }
    QVERIFY(answerer.unexpected().isEmpty());
}

QTEST_MAIN(TestSignedText)
#include "tst_signedtext.moc"
