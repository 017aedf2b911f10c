#include "commands/command.h"
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

const QString plain = QStringLiteral("Meet me at noon.\nBring the documents.\n");
const QString editorText = QStringLiteral("The editor's own text stays.\n");

struct Window : TestWindow
{
    explicit Window(const QString &appDir) : TestWindow(appDir)
    {
        verdict = window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    }
    QString status() const { return window.statusBar()->currentMessage(); }
    QString verdictText() const { return verdict->property("text").toString(); }
    QString verdictKind() const { return verdict->property("kind").toString(); }

    QWidget *verdict = nullptr;
};

QString clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// The access key of an entry's text, lower case; empty for none.
QString accessKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("&([^&])"));
    return key.match(text).captured(1).toLower();
}

// The access keys of a menu's entries, in order.
QStringList accessKeys(const QMenu *menu)
{
    QStringList keys;
    for (const QAction *entry : menu->actions()) {
        if (!accessKey(entry->text()).isEmpty())
            keys.append(accessKey(entry->text()));
    }
    return keys;
}

QMenu *cryptMenu(const ZidIva &window)
{
    return window.menuBar()->actions().at(2)->menu();
}

} // namespace

class TestTextOperation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void clipboardMenu_data();
    void clipboardMenu();
    void clipboardRoundTrips_data();
    void clipboardRoundTrips();
    void clipboardWithoutMessage();
    void clipboardInlineSigned();
    void unusableKeyWarnsEveryEncryption_data();
    void unusableKeyWarnsEveryEncryption();
    void exportToClipboard();
    void oneLock();
    void modifiedAfterUndoAndCancel_data();
    void modifiedAfterUndoAndCancel();

private:
    std::unique_ptr<TestHome> home;
};

void TestTextOperation::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Bob signs and decrypts without a password, Alice needs hers, Dave's key only signs.
    home = sharedKeyring({TestKeys::aliceFile, TestKeys::bobFile, TestKeys::daveFile});
    QVERIFY(home);
}

void TestTextOperation::cleanup()
{
    DialogAnswerer::closeAllModals();
}

void TestTextOperation::cleanupTestCase()
{
    home.reset();
}

void TestTextOperation::clipboardMenu_data()
{
    QTest::addColumn<QString>("language"); // empty: English
    QTest::newRow("English") << QString();
    QTest::newRow("German") << QStringLiteral("de");
}

// The submenu ends the message entries, after a separator; its access key and its entries' ones
// clash with nothing in their menus.
void TestTextOperation::clipboardMenu()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    ZidIva window(home->appDir());
    QVERIFY(waitForIdle(&window));

    QMenu *crypt = cryptMenu(window);
    const QList<QAction *> entries = crypt->actions();
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->objectName() == QLatin1String("clipboardMenu"))
            at = i;
    }
    QVERIFY(at > 0);
    QVERIFY(entries.at(at - 1)->isSeparator());
    QCOMPARE(entries.at(at - 2)->objectName(), QStringLiteral("encryptPasswordAct"));
    QCOMPARE(entries.at(at)->text(),
             language.isEmpty() ? QStringLiteral("Clipb&oard") : QStringLiteral("&Über die Zwischenablage"));

    QMenu *submenu = entries.at(at)->menu();
    QVERIFY(submenu);
    QStringList names;
    for (const QAction *entry : submenu->actions())
        names.append(entry->objectName());
    QCOMPARE(names, (QStringList{QStringLiteral("clipboardEncryptAct"), QStringLiteral("clipboardSignAct"),
                                 QStringLiteral("clipboardEncryptSignAct"), QStringLiteral("clipboardDecryptAct")}));

    // The submenu's own key is the only one of its letter in the Crypt menu.
    const QString own = accessKey(entries.at(at)->text());
    QVERIFY(!own.isEmpty());
    QCOMPARE(accessKeys(crypt).count(own), 1);
    const QStringList keys = accessKeys(submenu);
    QCOMPARE(keys.size(), submenu->actions().size());
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
}

void TestTextOperation::clipboardRoundTrips_data()
{
    QTest::addColumn<QString>("there"); // the command that makes the message from the clipboard's text
    QTest::addColumn<QString>("armor");
    QTest::addColumn<QString>("statusThere");
    QTest::addColumn<QString>("back");    // what the clipboard holds after Decrypt/Verify
    QTest::addColumn<QString>("verdict"); // empty: none

    QTest::newRow("encrypt") << QStringLiteral("clipboardEncryptAct") << QStringLiteral("-----BEGIN PGP MESSAGE-----")
                             << QStringLiteral("Encrypted for you.") << plain << QString();
    QTest::newRow("sign") << QStringLiteral("clipboardSignAct") << QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----")
                          << QStringLiteral("Signed as Bob Example <bob@example.org>.") << QString()
                          << QStringLiteral("yes");
    QTest::newRow("encrypt and sign") << QStringLiteral("clipboardEncryptSignAct")
                                      << QStringLiteral("-----BEGIN PGP MESSAGE-----")
                                      << QStringLiteral("Encrypted for you.") << plain << QStringLiteral("yes");
}

// The clipboard's text goes to the engine and back to the clipboard; the editor, its history and
// its modified state stay as they were.
void TestTextOperation::clipboardRoundTrips()
{
    QFETCH(QString, there);
    QFETCH(QString, armor);
    QFETCH(QString, statusThere);
    QFETCH(QString, back);
    QFETCH(QString, verdict);

    Window w(home->appDir());
    w.tick(*home, {TestKeys::bob});
    // Bob highlighted is the signer: Alice has a secret key too.
    w.list->setCurrentRow(int(home->keyIds().indexOf(TestKeys::bob)));
    w.edit->setPlainText(editorText);
    w.edit->document()->setModified(false);
    QGuiApplication::clipboard()->setText(plain);

    DialogAnswerer answerer;
    w.trigger(there.toLatin1().constData());
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seenClasses().join(QLatin1Char(' '))));
    const QString message = clipboard();
    QVERIFY2(message.startsWith(armor), qPrintable(message));
    QCOMPARE(w.status(), statusThere);

    w.trigger("clipboardDecryptAct");
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seenClasses().join(QLatin1Char(' '))));
    // A clear-signed text stays as it is; a message is opened.
    QCOMPARE(clipboard(), back.isEmpty() ? message : back);
    if (verdict.isEmpty()) {
        QCOMPARE(w.status(), QStringLiteral("Decrypted; the message was not signed."));
        QVERIFY(w.verdictKind().isEmpty());
    } else {
        QVERIFY2(w.verdictText().contains(QLatin1String("Bob")), qPrintable(w.verdictText()));
        QVERIFY(!w.verdictText().contains(QLatin1String("highlighted")));
    }

    QCOMPARE(w.edit->toPlainText(), editorText);
    QVERIFY(!w.edit->document()->isModified());
    QVERIFY(!w.edit->document()->isUndoAvailable());
    QVERIFY(w.edit->extraSelections().isEmpty());
}

void TestTextOperation::clipboardWithoutMessage()
{
    Window w(home->appDir());
    QGuiApplication::clipboard()->setText(plain);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("clipboardDecryptAct");
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("No OpenPGP message found in the text."));
    QCOMPARE(clipboard(), plain);
}

// An inline-signed message is opened and its signature checked, as Verify does in the editor.
void TestTextOperation::clipboardInlineSigned()
{
    QByteArray message;
    QCOMPARE(home->gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"), TestKeys::bob,
                        QStringLiteral("--armor"), QStringLiteral("--sign")},
                       plain.toUtf8(), &message),
             0);
    Window w(home->appDir());
    QGuiApplication::clipboard()->setText(QString::fromLatin1(message));
    DialogAnswerer answerer;
    w.trigger("clipboardDecryptAct");
    QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
    QCOMPARE(clipboard(), plain);
    QVERIFY2(w.verdictText().contains(QLatin1String("Bob")), qPrintable(w.verdictText()));
}

void TestTextOperation::unusableKeyWarnsEveryEncryption_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Encrypt") << QStringLiteral("encryptAct");
    QTest::newRow("Encrypt and Sign") << QStringLiteral("encryptSignAct");
    QTest::newRow("clipboard Encrypt") << QStringLiteral("clipboardEncryptAct");
    QTest::newRow("clipboard Encrypt and Sign") << QStringLiteral("clipboardEncryptSignAct");
}

// A ticked key that cannot encrypt is named before any signer is asked for or engine runs.
void TestTextOperation::unusableKeyWarnsEveryEncryption()
{
    QFETCH(QString, command);

    Window w(home->appDir());
    w.tick(*home, {TestKeys::bob, TestKeys::dave});
    w.edit->setPlainText(plain);
    QGuiApplication::clipboard()->setText(plain);

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger(command.toLatin1().constData());
    QCOMPARE(answerer.seenClasses(), QStringList{QStringLiteral("QMessageBox")});
    // The user id isolated for direction within the sentence.
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("\u2068Dave Signer <dave@example.org>\u2069: the key has no subkey that can encrypt."));
    QCOMPARE(w.edit->toPlainText(), plain);
    QCOMPARE(clipboard(), plain);
}

void TestTextOperation::exportToClipboard()
{
    Window w(home->appDir());
    w.list->setCurrentRow(int(home->keyIds().indexOf(TestKeys::bob)));
    w.edit->setPlainText(editorText);
    QGuiApplication::clipboard()->setText(plain);

    DialogAnswerer answerer;
    answerer.enqueue([](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("Into Clipboard"))
                button->click();
        }
    });
    w.trigger("exportKeyAct");
    QCOMPARE(answerer.pending(), 0);
    QVERIFY2(clipboard().startsWith(QLatin1String("-----BEGIN PGP PUBLIC KEY BLOCK-----")), qPrintable(clipboard()));
    QCOMPARE(w.status(), QStringLiteral("Public key copied to the clipboard."));
    QCOMPARE(w.edit->toPlainText(), editorText);

    // What went to the clipboard is Bob's key, and his public part only.
    TestHome other;
    QVERIFY(other.isValid());
    QByteArray out, err;
    QCOMPARE(other.gpg({QStringLiteral("--import")}, clipboard().toLatin1(), &out, &err), 0);
    QCOMPARE(other.keyIds(), QStringList{TestKeys::bob});
    QVERIFY(other.keyIds(true).isEmpty());
}

// While an operation runs (here: asks for a password), every command that waits and the window's
// actions that change or save the text are locked, by the commands' own restrictions.
void TestTextOperation::oneLock()
{
    TestHome own;
    QVERIFY(own.isValid());
    QVERIFY(own.importKeys({TestKeys::aliceFile}));
    Window w(own.appDir());
    w.edit->setPlainText(QString::fromLatin1(own.encryptFor({TestKeys::alice}, plain.toUtf8())));

    const QList<Command *> commands = w.window.findChildren<Command *>();
    QVERIFY(commands.size() > 30);
    const QStringList windowActions{QStringLiteral("openAct"),  QStringLiteral("saveAct"), QStringLiteral("saveAsAct"),
                                    QStringLiteral("printAct"), QStringLiteral("cutAct"),  QStringLiteral("pasteAct"),
                                    QStringLiteral("undoAct"),  QStringLiteral("redoAct")};
    for (const QString &name : windowActions)
        QVERIFY2(w.action(name.toLatin1().constData())->isEnabled(), qPrintable(name));

    DialogAnswerer answerer;
    QStringList wrong;
    answerer.enqueue([&](QWidget *dialog) {
        for (const Command *command : commands) {
            const bool waits = command->restrictions() & Command::NeedsIdle;
            if (command->action()->isEnabled() == waits)
                wrong.append(command->action()->objectName());
        }
        for (const QString &name : windowActions) {
            if (w.action(name.toLatin1().constData())->isEnabled())
                wrong.append(name);
        }
        if (!w.edit->isReadOnly())
            wrong.append(QStringLiteral("edit"));
        if (w.window.findChild<QPushButton *>(QStringLiteral("deleteButton"))->isEnabled())
            wrong.append(QStringLiteral("deleteButton"));
        DialogAnswerer::reject()(dialog);
    });
    w.trigger("decryptAct");
    QCOMPARE(answerer.pending(), 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
    // All of it back once the operation has ended.
    for (const QString &name : windowActions)
        QVERIFY2(w.action(name.toLatin1().constData())->isEnabled(), qPrintable(name));
    QVERIFY(w.action("clipboardDecryptAct")->isEnabled());
    QVERIFY(w.window.findChild<QPushButton *>(QStringLiteral("deleteButton"))->isEnabled());
    QVERIFY(!w.edit->isReadOnly());
}

void TestTextOperation::modifiedAfterUndoAndCancel_data()
{
    // Steps, one letter each: e Encrypt, d Decrypt (Alice's password given), c Decrypt cancelled
    // at the password, u Undo, r Redo, s Save As another file.
    QTest::addColumn<QString>("steps");
    QTest::newRow("encrypt, decrypt, undo, cancelled decrypt") << QStringLiteral("educ");
    QTest::newRow("encrypt, decrypt, undo, redo, undo, cancelled decrypt, save, undo") << QStringLiteral("edurucsu");
    QTest::newRow("encrypt, save, undo, encrypt, cancelled decrypt") << QStringLiteral("esuec");
    QTest::newRow("encrypt, cancelled decrypt") << QStringLiteral("ec");
}

// Whatever was done, undone and cancelled, a text that is not what was loaded or saved makes Quit
// ask, and a cancelled operation leaves no status line of one that went through.
void TestTextOperation::modifiedAfterUndoAndCancel()
{
    QFETCH(QString, steps);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vt-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("note.txt"));
    QVERIFY(TestHome::writeFile(path, plain.toUtf8()));

    // Alice's key alone can decrypt: each decryption asks for her password.
    TestHome own;
    QVERIFY(own.isValid());
    QVERIFY(own.importKeys({TestKeys::aliceFile}));
    Window w(own.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.trigger("openAct");
    QCOMPARE(w.edit->toPlainText(), plain);
    QVERIFY(!w.edit->document()->isModified());
    w.tick(own, {TestKeys::alice});

    QString saved = plain;
    for (const QChar step : steps) {
        switch (step.unicode()) {
        case 'e':
            w.trigger("encryptAct");
            break;
        case 'd':
            answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
            w.trigger("decryptAct");
            QCOMPARE(w.edit->toPlainText(), plain);
            QCOMPARE(w.status(), QStringLiteral("Decrypted; the message was not signed."));
            break;
        case 'c': {
            const QString before = w.edit->toPlainText();
            // The passphrase kept from an earlier step would answer at once: without it, the
            // prompt is where the user cancels.
            w.window.context()->clearPassphrase();
            answerer.enqueue(DialogAnswerer::reject());
            w.trigger("decryptAct");
            QCOMPARE(w.edit->toPlainText(), before);
            QCOMPARE(w.status(), QStringLiteral("Cancelled; nothing changed."));
            break;
        }
        case 'u':
            w.trigger("undoAct");
            break;
        case 'r':
            w.trigger("redoAct");
            break;
        case 's':
            answerer.enqueue(DialogAnswerer::chooseFile(dir.filePath(QStringLiteral("saved.txt"))));
            w.trigger("saveAsAct");
            saved = w.edit->toPlainText();
            break;
        }
        QCOMPARE(answerer.pending(), 0);
        QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    }
    QVERIFY(w.edit->toPlainText() != saved);
    QVERIFY(w.edit->document()->isModified());
    QVERIFY(w.window.isWindowModified());

    // Quit asks; Cancel keeps the window and its text.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Cancel));
    w.action("quitAct")->trigger();
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.seen().last().text.startsWith(QLatin1String("The document has been modified.")));
    QVERIFY(w.window.isVisible());
}

QTEST_MAIN(TestTextOperation)
#include "tst_textoperation.moc"
