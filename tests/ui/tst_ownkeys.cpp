/*
 * Drives the main window's key handling under Qt Test: making, importing, exporting, inspecting
 * and backing up the user's keys, and refusing keys that cannot encrypt. A window test builds a
 * temporary TestHome first, fills its keyring if needed, and only then opens a TestWindow on it.
 * Answers for modal dialogs are queued on a DialogAnswerer before the action is triggered, because
 * the dialog appears while the action runs. The test then waits for the window to be idle and
 * compares what the widgets show with what the gpg command reports. The wording of import results
 * is checked without a window, on hand-filled ImportResult values.
 */
#include "dialoganswerer.h"
#include "importresultdialog.h"
#include "keydetailsdialog.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

using Window = TestWindow;

// A key made with the gpg command, without a password.
bool makeKey(const TestHome &home, const QString &userId, const QStringList &extra = QStringList(),
             const QString &expiry = QStringLiteral("never"))
{
    // Extra options have to come first: gpg takes options before the command and reads what
    // follows --quick-gen-key as its arguments, here user id, algorithm, usage and expiry in that
    // order.
    QStringList args = extra;
    args << QStringLiteral("--passphrase-fd") << QStringLiteral("0") << QStringLiteral("--quick-gen-key") << userId
         << QStringLiteral("future-default") << QStringLiteral("default") << expiry;
    // File descriptor 0 is standard input, and gpg reads the passphrase from its first line. The
    // lone line break makes that an empty passphrase, so the key is left unprotected.
    return home.gpg(args, "\n") == 0;
}

// Reads the machine-readable listing and returns the fingerprint from its first "fpr" record,
// which belongs to the primary key because gpg lists a primary key before its subkeys. The result
// is empty when the keyring holds no key, so callers make or import one first.
QString firstFingerprint(const TestHome &home)
{
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")}, QByteArray(), &out);
    for (const QByteArray &line : out.split('\n')) {
        // Fields are separated by colons and the fingerprint is the tenth, hence index 9. A
        // shorter line would give an empty value instead of reading out of range.
        if (line.startsWith("fpr:"))
            return QString::fromLatin1(line.split(':').value(9));
    }
    return QString();
}

// Characters that must never reach the screen from a user id.
bool hasHostileCharacter(const QString &text)
{
    // Going through UCS-4 checks whole code points. As UTF-16, a format character beyond the basic
    // plane would be two surrogates, and neither half has the format category.
    for (const char32_t u : text.toUcs4()) {
        const QChar::Category cat = QChar::category(u);
        // Line breaks count as hostile too, so a caller checking text that has line breaks of its
        // own, such as a tooltip, must strip those first.
        if (u == '\n' || u == '\r' || cat == QChar::Other_Format || cat == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

// Qt Test calls the private slots in the order declared. Where a slot has a partner ending in
// _data, the partner builds a table first and the slot then runs once per row, fetching the
// columns by name.
class TestOwnKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void generateThroughWindow();
    void generateDialogRefuses_data();
    void generateDialogRefuses();
    void unusableKeyStopsEncryption_data();
    void unusableKeyStopsEncryption();
    void hostileUserIds_data();
    void hostileUserIds();
    void importResultDialog_data();
    void importResultDialog();
    void cancelledImportSummary();
    void importStatusLine_data();
    void importStatusLine();
    void restoredOwnKey_data();
    void restoredOwnKey();
    void exportIntoEditorAndFingerprint();
    void backUpRefusesPublicKey();
    void keyDetailsColumnsFit();
    void emptyKeyringHint();
};

void TestOwnKeys::initTestCase()
{
    // The application name is set once, before the first window exists.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Windows and dialogs are closed over and over within this one process. With Qt's default,
    // closing the last visible one would ask the application to quit in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Runs after each test function and each data row, also after a failure. A failed check returns
// from the test at once and can leave a modal dialog open, which would then get in the way of the
// next test.
void TestOwnKeys::cleanup()
{
    DialogAnswerer::closeAllModals();
}

// Makes a key pair the way a user does, through the dialog, and then checks the outcome with gpg.
// The last check exports the secret key with a wrong passphrase and expects gpg to exit with 2,
// which shows that the typed password really protects the key.
void TestOwnKeys::generateThroughWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    Window w(home.appDir());
    QCOMPARE(w.list->count(), 0);

    DialogAnswerer answerer;
    // A failed check in this lambda leaves only the lambda. The failure is recorded, but the lines
    // after it, including the click on OK, do not run.
    answerer.enqueue([](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("generateKeyDialog"));
        dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Nora Neu"));
        dialog->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("nora@example.org"));
        dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("nora-pass"));
        dialog->findChild<QLineEdit *>(QStringLiteral("passwordRepeat"))->setText(QStringLiteral("nora-pass"));
        QCOMPARE(dialog->findChild<QDateEdit *>(QStringLiteral("expires"))->date(), QDate::currentDate().addYears(3));
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("neverExpires"))->isChecked());
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("algorithm"))->currentData().toString(),
                 QStringLiteral("future-default"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    w.trigger("generateKeyAct");
    // A quick engine may be done by the time the trigger returns, so either a running operation or
    // a finished key is accepted here.
    QVERIFY(w.runner->isBusy() || w.list->count() == 1);
    // Generating a key can take far longer than the five seconds the plain QTRY macros allow,
    // hence a full minute.
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 60000);
    QVERIFY(answerer.unexpected().isEmpty());

    QCOMPARE(w.list->count(), 1);
    QCOMPARE(w.list->item(0)->text(), QStringLiteral("Nora Neu <nora@example.org>"));
    QVERIFY(!w.list->item(0)->icon().isNull()); // the secret-key icon
    const QString fingerprint = firstFingerprint(home);
    // A version 4 OpenPGP fingerprint has 20 bytes, so 40 hexadecimal digits. This also catches
    // the empty result firstFingerprint gives for an empty keyring.
    QCOMPARE(fingerprint.size(), 40);
    QString message = w.window.statusBar()->currentMessage();
    // Spaces are removed before the comparison so that a fingerprint shown in groups still matches
    // gpg's unbroken form. The message is a local copy, so the status bar itself does not change.
    QVERIFY2(message.remove(QLatin1Char(' ')).contains(fingerprint), qPrintable(message));
    // The password was asked of nobody: the dialog's answer went to the engine.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(home.keyIds(true).size(), 1);
    // It is protected by that password.
    QCOMPARE(home.gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--armor"),
                       QStringLiteral("--export-secret-keys"), fingerprint},
                      "wrong\n"),
             2);
}

// Each row gives the four dialog fields and a fragment of the refusal expected for them. The other
// fields of a row are kept acceptable, so that the fragment tells which rule refused the input.
void TestOwnKeys::generateDialogRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("why"); // part of the box's text

    const auto row = [](const char *tag, const char *name, const char *email, const char *password, const char *repeat,
                        const char *why) {
        QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(email) << QString::fromUtf8(password)
                           << QString::fromUtf8(repeat) << QString::fromUtf8(why);
    };
    row("neither name nor e-mail", "", "", "p", "p", "name or an e-mail");
    row("e-mail without domain", "Nora", "nora@", "p", "p", "look like");
    row("e-mail without at", "Nora", "nora.example.org", "p", "p", "look like");
    row("passwords differ", "Nora", "nora@example.org", "one", "two", "differ");
    // Here the passwords agree, so the box is about the missing protection instead. The test
    // declines it, and the dialog has to come back just as it does after an error.
    row("empty password, not confirmed", "Nora", "nora@example.org", "", "", "not protected");
    const QString controls = QStringLiteral("must not contain control characters");
    const QString mail = QStringLiteral("nora@example.org");
    const QString p = QStringLiteral("p");
    // The row helper takes C strings, which end at the first NUL, and would pass on only "Nora".
    // Joining QStrings keeps all nine characters, with the NUL in the middle.
    QTest::newRow("NUL in the name") << QStringLiteral("Nora") + QChar(0) + QStringLiteral("Evil") << mail << p << p
                                     << controls;
    QTest::newRow("newline in the name") << QStringLiteral("Nora\nBob") << mail << p << p << controls;
    QTest::newRow("escape in the name") << QStringLiteral("Nora\x1b[31m") << mail << p << p << controls;
    // A hexadecimal escape runs on for as long as hexadecimal digits follow. It ends here because
    // "r" is not one; a letter from a to f in that place would become part of the escape.
    QTest::newRow("bell in the e-mail") << QStringLiteral("Nora") << QStringLiteral("no\x07ra@example.org") << p << p
                                        << controls;
    QTest::newRow("right-to-left override") << QStringLiteral("Nora \u202Egro.elpmaxe") << mail << p << p << controls;
    QTest::newRow("isolate in the e-mail")
        << QStringLiteral("Nora") << QStringLiteral("nora@exa\u2066mple.org") << p << p << controls;
    // U+2028 is a separator by Unicode category, not a control or format character, yet the dialog
    // is expected to refuse it with the same message.
    QTest::newRow("line separator") << QStringLiteral("Nora\u2028Bob") << mail << p << p << controls;
}

// Expects three dialogs in a fixed order: the generate dialog, the box that refuses the input, and
// the same generate dialog again. The answers are queued in that order, and the recorded dialogs
// are checked by position afterwards.
void TestOwnKeys::generateDialogRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, why);

    TestHome home;
    QVERIFY(home.isValid());
    Window w(home.appDir());
    DialogAnswerer answerer;
    bool stillOpen = false;
    // Capturing by reference works because the answerer is declared after the fetched values and
    // they all live until the function ends.
    answerer.enqueue([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(name);
        dialog->findChild<QLineEdit *>(QStringLiteral("email"))->setText(email);
        dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
        dialog->findChild<QLineEdit *>(QStringLiteral("passwordRepeat"))->setText(repeat);
        // The click opens a box of its own: click after this handler returns, so the next one answers it.
        QTimer::singleShot(0, dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                           &QAbstractButton::click);
    });
    answerer.enqueue([](QWidget *box) {
        auto *message = qobject_cast<QMessageBox *>(box);
        QVERIFY(message);
        // The refusal comes in two shapes. A question offers No, which declines to go on without a
        // password; a plain message has no such button and is simply accepted.
        if (message->button(QMessageBox::No))
            message->button(QMessageBox::No)->click();
        else
            message->accept();
    });
    // Once the box is gone the generate dialog is on top again. Its name is recorded as proof that
    // the refusal did not close it, and rejecting it ends the action without making a key.
    answerer.enqueue([&](QWidget *dialog) {
        stillOpen = dialog->objectName() == QStringLiteral("generateKeyDialog");
        static_cast<QDialog *>(dialog)->reject();
    });
    w.trigger("generateKeyAct");
    QVERIFY(w.idle());
    QCOMPARE(answerer.seen().size(), 3);
    // Index 1 is the refusal box, between the two appearances of the generate dialog.
    QVERIFY2(answerer.seen().at(1).text.contains(why), qPrintable(answerer.seen().at(1).text));
    QVERIFY(stillOpen);
    QCOMPARE(w.list->count(), 0);
}

// The expected text is the user id, then ": ", then the reason. The test splits it at that
// separator, since the tooltip is checked for the reason alone and the message box for both parts.
void TestOwnKeys::unusableKeyStopsEncryption_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sign-only") << QStringLiteral("sign-only")
                               << QStringLiteral(
                                      "Dave Signer <dave@example.org>: the key has no subkey that can encrypt.");
    QTest::newRow("expired") << QStringLiteral("expired")
                             << QStringLiteral("Old Timer <old@example.org>: the key expired on 2020-12-31.");
    QTest::newRow("revoked") << QStringLiteral("revoked")
                             << QStringLiteral("Rev Oked <rev@example.org>: the key has been revoked.");
}

// Puts one key that cannot encrypt into the keyring, ticks it and asks for encryption. The window
// must name the key and the reason in a single box and leave the editor's text alone.
void TestOwnKeys::unusableKeyStopsEncryption()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);

    TestHome home;
    QVERIFY(home.isValid());
    if (how == QStringLiteral("sign-only")) {
        QVERIFY(home.importKeys({TestKeys::daveFile}));
    } else if (how == QStringLiteral("expired")) {
        // The exclamation mark freezes gpg's clock at the given time, so the key is made as if on
        // 1 January 2020 and its expiry on 31 December 2020 is already past when the window opens.
        QVERIFY(makeKey(home, QStringLiteral("Old Timer <old@example.org>"),
                        {QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000!")},
                        QStringLiteral("2020-12-31")));
    } else {
        QVERIFY(makeKey(home, QStringLiteral("Rev Oked <rev@example.org>")));
        // While making a key, gpg also writes a revocation certificate to this directory, in a
        // file named after the fingerprint. Importing that file is what revokes the key.
        QFile cert(home.homeDir() + QStringLiteral("/openpgp-revocs.d/") + firstFingerprint(home) +
                   QStringLiteral(".rev"));
        QVERIFY(cert.open(QIODevice::ReadOnly));
        // gpg puts a colon before the armor header so that the certificate cannot be imported by
        // accident. The colon has to go, or the import finds no armor block.
        QCOMPARE(home.gpg({QStringLiteral("--import")}, cert.readAll().replace("\n:-----BEGIN", "\n-----BEGIN")), 0);
    }
    home.stopAgent();

    Window w(home.appDir());
    QCOMPARE(w.list->count(), 1);
    QListWidgetItem *item = w.list->item(0);
    // Section 1 onwards is the part after the first ": ", for example "the key has been revoked."
    // in the last row.
    QVERIFY2(item->toolTip().contains(expected.section(QStringLiteral(": "), 1)), qPrintable(item->toolTip()));
    QVERIFY(item->toolTip().contains(QStringLiteral("Fingerprint: ")));
    // The row is drawn in the disabled text colour but can still be ticked below. The refusal
    // therefore has to come from the encrypt action, not from the list.
    QCOMPARE(item->foreground().color(), w.list->palette().color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(item->flags(), Qt::ItemFlags(0x31));

    item->setCheckState(Qt::Checked);
    w.edit->setPlainText(QStringLiteral("stays as it is"));
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("encryptAct");
    QVERIFY(w.idle());
    QCOMPARE(answerer.seen().size(), 1);
    // The user id is isolated for direction within the sentence.
    QCOMPARE(answerer.seen().at(0).text, QChar(0x2068) + expected.section(QStringLiteral(": "), 0, 0) + QChar(0x2069) +
                                             QStringLiteral(": ") + expected.section(QStringLiteral(": "), 1));
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("stays as it is"));
}

// Names that could forge or disturb what the window shows: reversed text, invisible characters,
// extra lines, terminal escapes and markup. The test adds the same address to each of them.
void TestOwnKeys::hostileUserIds_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("right-to-left override") << QStringLiteral("Alice \u202Egro.elpmaxe@ecila\u202C");
    QTest::newRow("zero-width characters") << QStringLiteral("al\u200Bi\u200Dce\uFEFF");
    QTest::newRow("newline") << QStringLiteral("Bob\nCarol Example");
    QTest::newRow("control characters") << QStringLiteral("Eve\x07\x1b[2J");
    // This name has no control or format characters. It is here for the plain-text checks, since a
    // label or box that guessed at rich text would render the tags.
    QTest::newRow("HTML") << QStringLiteral("<b>Mallory</b><img src=x>");
}

// Follows one awkward user id through the places that show it: the list row, its tooltip, the
// details dialog and the delete question. Each must show it without control or format characters.
void TestOwnKeys::hostileUserIds()
{
    QFETCH(QString, name);

    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(makeKey(home, name + QStringLiteral(" <mallory@example.net>")));
    home.stopAgent();
    Window w(home.appDir());
    QCOMPARE(w.list->count(), 1);
    QListWidgetItem *item = w.list->item(0);
    QVERIFY2(!hasHostileCharacter(item->text()), qPrintable(item->text()));
    // The tooltip has several lines of its own, and its line breaks would count as hostile, so
    // they are taken out of the returned copy first.
    QVERIFY(!hasHostileCharacter(item->toolTip().remove(QLatin1Char('\n'))));
    // GPGME splits a user id at its first "<", so only the others keep the address in the row.
    if (!name.contains(QLatin1Char('<')))
        QVERIFY(item->text().endsWith(QStringLiteral("<mallory@example.net>")));

    // Details: the user id as text, neutralised.
    item->setSelected(true);
    w.trigger("keyDetailsAct");
    // The details dialog is looked up repeatedly, since it need not exist yet when the trigger
    // returns.
    QTRY_VERIFY(w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog")));
    auto *details = w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog"));
    auto *userIds = details->findChild<QLabel *>(QStringLiteral("userIds"));
    QVERIFY(userIds);
    // Left to itself, QLabel guesses whether its text is rich text. The format has to be plain for
    // markup in a user id to appear as typed.
    QCOMPARE(userIds->textFormat(), Qt::PlainText);
    QVERIFY2(!hasHostileCharacter(userIds->text()), qPrintable(userIds->text()));
    QVERIFY(userIds->text().contains(QStringLiteral("mallory@example.net")));
    auto *fingerprint = details->findChild<QLabel *>(QStringLiteral("fingerprint"));
    // The dialog's fingerprint is compared without spaces because gpg prints it unbroken.
    QCOMPARE(fingerprint->text().remove(QLatin1Char(' ')), firstFingerprint(home));
    QVERIFY(fingerprint->textInteractionFlags() & Qt::TextSelectableByMouse);
    details->close();

    // The delete question names the key in the same safe form, as plain text.
    DialogAnswerer answerer;
    QString shownFormat;
    // The format can be read only while the box is open, so the handler notes it for the check
    // after the trigger. Answering No keeps the key.
    answerer.enqueue([&shownFormat](QWidget *box) {
        auto *message = qobject_cast<QMessageBox *>(box);
        shownFormat = message && message->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QString();
        message->button(QMessageBox::No)->click();
    });
    w.window.findChild<QAction *>(QStringLiteral("deleteKeyAct"))->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(shownFormat, QStringLiteral("plain"));
    // The question lists the keys in its detailed text.
    const QString names = answerer.seen().at(0).details;
    // The question has to use the very text of the list row, so that the user recognises the key
    // about to be deleted.
    QVERIFY(names.contains(item->text()));
    QVERIFY(!hasHostileCharacter(QString(names).remove(QLatin1Char('\n'))));
}

// The expected lines are the whole summary, not a selection. "Unchanged: 0" is listed even at
// zero, while the lines about secret or expired keys belong only to the rows that have such keys.
// An unset name means the key list must stay empty.
void TestOwnKeys::importResultDialog_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QStringList>("expected"); // lines of the summary
    QTest::addColumn<QString>("named");        // a key the list names

    QTest::newRow("new key from the editor")
        << TestHome::readData(TestKeys::carolFile) << false
        << QStringList{QStringLiteral("Keys found: 1"), QStringLiteral("New keys: 1"), QStringLiteral("Unchanged: 0")}
        << QStringLiteral("Carol Example <carol@example.org>");
    QTest::newRow("secret key from a file")
        << TestHome::readData(TestKeys::bobFile) << true
        << QStringList{QStringLiteral("Keys found: 1"), QStringLiteral("New keys: 1"), QStringLiteral("Unchanged: 0"),
                       QStringLiteral("Secret keys read: 1"), QStringLiteral("Secret keys imported: 1")}
        << QStringLiteral("Bob Example <bob@example.org>");
    QTest::newRow("no key in the text") << QByteArray("Dear Bob,\nhere is no key.\n") << false
                                        << QStringList{QStringLiteral("No OpenPGP key found in the text.")}
                                        << QString();
    QTest::newRow("empty file") << QByteArray() << true
                                << QStringList{QStringLiteral("No OpenPGP key found in the file.")} << QString();

    // The expired key is made in a keyring of its own, which disappears when this function ends;
    // only the exported bytes live on in the row. Should making it fail, the input stays empty and
    // the row fails on its summary.
    TestHome maker;
    QByteArray expired;
    if (makeKey(maker, QStringLiteral("Old Timer <old@example.org>"),
                {QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000!")}, QStringLiteral("1y")))
        maker.gpg({QStringLiteral("--armor"), QStringLiteral("--export")}, QByteArray(), &expired);
    QTest::newRow("expired key") << expired << false
                                 << QStringList{QStringLiteral("Keys found: 1"), QStringLiteral("New keys: 1"),
                                                QStringLiteral("Unchanged: 0"),
                                                QStringLiteral("Expired, not usable: 1")}
                                 << QStringLiteral("Old Timer <old@example.org>");
}

void TestOwnKeys::importResultDialog()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, fromFile);
    QFETCH(QStringList, expected);
    QFETCH(QString, named);

    TestHome home;
    QVERIFY(home.isValid());
    Window w(home.appDir());
    DialogAnswerer answerer;
    if (fromFile) {
        // The directory is removed at the end of this block, so the window must have read the file
        // by the time the trigger returns.
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("keys.asc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(input);
        // Closing flushes the data to disk before the window opens the file.
        file.close();
        // The file dialog comes before any question about the imported key, and the answers are
        // queued in that order.
        answerer.enqueue(DialogAnswerer::chooseFile(path));
        // A secret key: is it the user's own?
        if (QByteArray(QTest::currentDataTag()) == "secret key from a file")
            answerer.enqueue(DialogAnswerer::press(QMessageBox::No));
        w.trigger("importFromFileAct");
    } else {
        w.edit->setPlainText(QString::fromUtf8(input));
        w.trigger("importFromEditAct");
    }
    QTRY_VERIFY(w.idle());
    QTRY_VERIFY(w.window.findChild<QDialog *>(QStringLiteral("importResult")));
    auto *dialog = w.window.findChild<QDialog *>(QStringLiteral("importResult"));
    // The summary is compared line by line as a whole, so an extra, missing or reordered line
    // fails as well.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("summary"))->text().split(QLatin1Char('\n')), expected);
    auto *keys = dialog->findChild<QListWidget *>(QStringLiteral("keys"));
    QStringList rows;
    for (int i = 0; i < keys->count(); ++i)
        rows << keys->item(i)->text();
    if (named.isEmpty())
        QVERIFY(rows.isEmpty());
    else
        QVERIFY2(!rows.isEmpty() && rows.first().startsWith(named), qPrintable(rows.join(QLatin1Char('\n'))));
    // The tag is wrapped in a QByteArray because comparing two C strings with == would compare
    // their addresses. Reading the first row is fine here, as the check above has shown that the
    // list is not empty.
    if (QByteArray(QTest::currentDataTag()) == "expired key")
        QVERIFY2(rows.first().endsWith(QStringLiteral(": new, expired")), qPrintable(rows.first()));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestOwnKeys::cancelledImportSummary()
{
    // A cancelled import that had taken keys already says so, with what the keyring gained.
    velmora::ImportResult result;
    result.error = gpgme_error(GPG_ERR_CANCELED);
    result.partial = true;
    result.imported = 40;
    // Only one key is listed although 40 count as imported. The expected "New keys: 40" thus shows
    // that the summary takes its number from the counter, not from the length of this list.
    result.keys.append({QStringLiteral("D8C1C23D155A23753C668B746D3D14D1ACC18450"), 0, GPGME_IMPORT_NEW});
    QCOMPARE(ImportResultDialog::summary(result, ImportResultDialog::Source::File).split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("The import was cancelled. GnuPG cannot undo what it had imported by then:"),
                          QStringLiteral("New keys: 40")}));
}

// The error code is stored as a plain int, which Qt Test can hold in a column without further
// registration; the test turns it back into a gpg error code.
void TestOwnKeys::importStatusLine_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("status");
    QTest::newRow("finished") << int(GPG_ERR_NO_ERROR) << false
                              << QStringLiteral("Import finished: 95 new, 2 unchanged.");
    QTest::newRow("engine killed after some keys")
        << int(GPG_ERR_EPIPE) << true
        << QStringLiteral("The import failed: The engine ended before the import was done. New keys: 95.");
    QTest::newRow("cancelled after some keys")
        << int(GPG_ERR_CANCELED) << true
        << QStringLiteral("The import was cancelled; GnuPG cannot undo the 95 new keys it had imported by then.");
    QTest::newRow("cancelled before any") << int(GPG_ERR_CANCELED) << false << QString();
}

// The status bar and the summary tell one outcome.
void TestOwnKeys::importStatusLine()
{
    QFETCH(int, error);
    QFETCH(bool, partial);
    QFETCH(QString, status);
    velmora::ImportResult result;
    // gpgme_error combines the code with an error source, so the stored value is not the bare
    // code. Zero stays zero and means success.
    result.error = error ? gpgme_error(gpg_err_code_t(error)) : 0;
    result.partial = partial;
    // The finished row gets 97 keys considered, 95 new and 2 unchanged, which add up. The partial
    // rows get 97, 95 and 0, as if the import had stopped after the new keys.
    result.considered = partial || !error ? 97 : 0;
    result.imported = partial || !error ? 95 : 0;
    result.unchanged = partial ? 0 : 2;
    if (error == GPG_ERR_EPIPE)
        result.detail = QStringLiteral("The engine ended before the import was done.");
    QCOMPARE(ImportResultDialog::statusLine(result, ImportResultDialog::Source::Text), status);
    // Only the row with the broken pipe gets here, being neither a success nor a cancellation. Its
    // summary must open with the same words as the status line above.
    if (!result.ok() && !result.cancelled())
        QVERIFY(ImportResultDialog::summary(result, ImportResultDialog::Source::Text)
                    .startsWith(QStringLiteral("The import failed: The engine ended before the import was done.")));
}

void TestOwnKeys::restoredOwnKey_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QByteArray>("validity"); // of the key's user id afterwards, as the gpg command lists it
    // In gpg's listing "u" stands for ultimate validity, which a user id has once its key is
    // trusted as the user's own. "-" means that no validity is known, so answering No must leave
    // the trust unset.
    QTest::newRow("my own key") << QMessageBox::Yes << QByteArray("u");
    QTest::newRow("someone else's") << QMessageBox::No << QByteArray("-");
}

// A restored secret key is the user's own again once the user says so; it is never taken for
// one unasked.
void TestOwnKeys::restoredOwnKey()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QByteArray, validity);
    TestHome home;
    QVERIFY(home.isValid());
    Window w(home.appDir());
    DialogAnswerer answerer;
    answerer.enqueue([answer](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("Bob Example")) &&
                     box->text().contains(QStringLiteral("Is this your own key?")),
                 qPrintable(box->text()));
        box->button(answer)->click();
    });
    w.edit->setPlainText(QString::fromUtf8(TestHome::readData(TestKeys::bobFile)));
    w.trigger("importFromEditAct");
    // Waiting for the question to be answered comes first. The window might look idle before the
    // question appears, and the checks would then run too early.
    QTRY_COMPARE(answerer.pending(), 0);
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), TestKeys::bob}, QByteArray(), &out);
    QByteArray uidValidity;
    for (const QByteArray &line : out.split('\n')) {
        // The second field of a "uid" record is the validity, hence index 1.
        if (line.startsWith("uid:"))
            uidValidity = line.split(':').value(1);
    }
    QCOMPARE(uidValidity, validity);
    if (answer == QMessageBox::Yes)
        QTRY_VERIFY(w.window.statusBar()->currentMessage().contains(QStringLiteral("marked as your own key")));

    // Asked once: importing it again asks no more once it is the user's own.
    if (answer == QMessageBox::Yes) {
        // No answer is queued for this second import, so if the question came up again it would be
        // recorded as unexpected.
        w.trigger("importFromEditAct");
        QVERIFY(waitForIdle(&w.window));
        QTRY_VERIFY(w.window.findChild<QDialog *>(QStringLiteral("importResult")));
        QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    }
}

void TestOwnKeys::exportIntoEditorAndFingerprint()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    Window w(home.appDir());
    const QStringList order = home.keyIds();
    // The row number is taken from the order in which gpg lists the keys, so this relies on the
    // window showing them in the same order.
    QListWidgetItem *alice = w.list->item(int(order.indexOf(TestKeys::alice)));
    // Ticked, none highlighted: the ticked one is meant.
    alice->setCheckState(Qt::Checked);

    DialogAnswerer answerer;
    answerer.enqueue([](QWidget *box) {
        auto *message = qobject_cast<QMessageBox *>(box);
        // "Into Editor" is not one of the standard buttons, so it has to be found by its label. A
        // changed label would leave the box without an answer from this handler.
        for (QAbstractButton *button : message->buttons()) {
            if (button->text() == QStringLiteral("Into Editor"))
                button->click();
        }
    });
    w.trigger("exportKeyAct");
    QTRY_VERIFY(w.idle());
    QTRY_VERIFY(w.edit->toPlainText().startsWith(QStringLiteral("-----BEGIN PGP PUBLIC KEY BLOCK-----")));
    QVERIFY(!w.edit->toPlainText().contains(QStringLiteral("PRIVATE")));

    // Importing the exported text into an empty keyring shows what it really holds: Alice's public
    // key, without Carol's and without a secret part.
    TestHome fresh;
    QCOMPARE(fresh.gpg({QStringLiteral("--import")}, w.edit->toPlainText().toUtf8()), 0);
    QCOMPARE(fresh.keyIds(), QStringList{TestKeys::alice});
    QVERIFY(fresh.keyIds(true).isEmpty());

    // Alice's row is still the ticked one, so it also decides which fingerprint is copied. The
    // clipboard must hold it without spaces, at exactly 40 digits, ending in the key id as version
    // 4 fingerprints do.
    w.trigger("copyFingerprintAct");
    const QString fingerprint = QGuiApplication::clipboard()->text();
    QCOMPARE(fingerprint.size(), 40);
    QVERIFY(fingerprint.endsWith(TestKeys::alice));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestOwnKeys::backUpRefusesPublicKey()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::carolFile}));
    Window w(home.appDir());
    w.list->item(0)->setSelected(true);
    // Disabled for the highlighted public key, with the reason where the user looks for one.
    QAction *backUp = w.action("backUpKeyAct");
    QVERIFY(!backUp->isEnabled());
    QVERIFY2(backUp->statusTip().contains(QStringLiteral("no secret key")), qPrintable(backUp->statusTip()));
    DialogAnswerer answerer;
    // Triggering the action while it is disabled must open no dialog and start no operation.
    w.trigger("backUpKeyAct");
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(w.idle());
    // With no row highlighted, the action is no longer tied to the public key and becomes
    // available again.
    w.list->item(0)->setSelected(false);
    QVERIFY(backUp->isEnabled());
}

// Fetches the details straight from the library and opens the dialog without a main window, so
// that only the dialog's own opening size decides whether the columns fit.
void TestOwnKeys::keyDetailsColumnsFit()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    const velmora::KeyDetailsResult result = velmora::keyDetails(options, TestKeys::alice);
    QVERIFY(result.ok());
    KeyDetailsDialog dialog(result.details);
    dialog.show();
    // The header and viewport get their final widths only once the dialog is laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *subkeys = dialog.findChild<QTreeWidget *>(QStringLiteral("subkeys"));
    QVERIFY(subkeys);
    // At the size it opens with, no column is cut short.
    QTRY_VERIFY2(
        subkeys->header()->length() <= subkeys->viewport()->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(subkeys->header()->length()).arg(subkeys->viewport()->width())));
    // A fitting total is not enough, since one column could be squeezed to make room for another.
    // The cast is needed because QTreeView makes sizeHintForColumn protected while its base class
    // has it public; the call still reaches the tree's own version.
    for (int column = 0; column < subkeys->columnCount(); ++column)
        QVERIFY(subkeys->header()->sectionSize(column) >=
                static_cast<QAbstractItemView *>(subkeys)->sizeHintForColumn(column));
}

void TestOwnKeys::emptyKeyringHint()
{
    TestHome home;
    QVERIFY(home.isValid());
    Window w(home.appDir());
    auto *hint = w.window.findChild<QLabel *>(QStringLiteral("emptyLabel"));
    QVERIFY(hint);
    QCOMPARE(w.list->count(), 0);
    // isVisible is true only if the parents are visible too, so this also needs the window to be
    // shown.
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(),
             QStringLiteral("No keys yet. Import a key (Crypt > Import Key From File) or make your own key pair "
                            "(Crypt > Generate Key Pair...)."));

    // What needs a key waits for one, and says why; Encrypt keeps its own answer.
    const char *needKeys[] = {"exportKeyAct", "copyFingerprintAct", "backUpKeyAct", "keyDetailsAct",
                              "signAct",      "encryptSignAct"};
    for (const char *name : needKeys) {
        QVERIFY2(!w.action(name)->isEnabled(), name);
        QVERIFY2(w.action(name)->statusTip().startsWith(QLatin1String("The keyring holds no keys yet")), name);
    }
    // Encrypt stays available because it explains for itself what is missing, and making a key is
    // one of the two ways out of an empty keyring.
    QVERIFY(w.action("encryptAct")->isEnabled());
    QVERIFY(w.action("generateKeyAct")->isEnabled());

    // Carol's file holds only a public key, yet that is enough for the hint to go and for all the
    // listed actions, even signing and backup, to become available.
    w.edit->setPlainText(QString::fromUtf8(TestHome::readData(TestKeys::carolFile)));
    w.trigger("importFromEditAct");
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.list->count(), 1);
    QVERIFY(!hint->isVisible());
    for (const char *name : needKeys)
        QVERIFY2(w.action(name)->isEnabled(), name);
}

// Supplies a main function that creates the application object and runs the test class. The moc
// output is included below because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestOwnKeys)
#include "tst_ownkeys.moc"
