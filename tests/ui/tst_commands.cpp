/*
 * Exercises the menu commands through a live main window: when they are enabled, what they answer
 * when they cannot run, where their file dialogs start, which status line they leave and which
 * access keys they use. Every test builds its own TestHome and window, so no key carries over to
 * the next. ProbeCommand shows the rules of the Command base class on their own, while the other
 * tests use the window's own actions, found by object name. Dialog handlers are queued before the
 * trigger, and waitForIdle() comes before results that an engine run has to produce.
 */
#include "commands/command.h"
#include "dialoganswerer.h"
#include "keylist.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTranslator>
#include <QtTest>

namespace {

// A command that cannot work on a key without its secret part, and records what it ran on.
class ProbeCommand : public Command
{
public:
    explicit ProbeCommand(CommandHost &host) : Command(host)
    {
        // The ampersand and the dots belong to the menu only: the message box for this command is
        // expected to be titled "Probe".
        setUpAction("probeAct", QStringLiteral("&Probe..."), QString(), QStringLiteral("Probe the key"));
    }
    Restrictions restrictions() const override { return NeedsIdle | NeedsKey; }
    Group group() const override { return Group::Keys; }

    // Empty until execute() has run, which is how the test tells a refused trigger from a real
    // one.
    QString ranOn;

protected:
    void execute(const KeyInfo &key) override { ranOn = key.fingerprint; }
    QString unavailableReason(const KeyInfo *key) const override
    {
        // No key gives no reason, so the action stays enabled with nothing highlighted and its
        // trigger can explain what is missing.
        return key && !key->hasSecretKey ? QStringLiteral("Needs a secret key") : QString();
    }
};

// The row of the key with this ID, or -1. keyStateAndLock() passes the result straight to
// keys.at(), so the ID must be that of an imported key.
int rowOf(TestWindow &w, const QString &keyId)
{
    const QList<KeyInfo> keys = w.window.keyListPanel()->keys();
    for (int row = 0; row < keys.size(); ++row) {
        if (keys.at(row).keyId == keyId)
            return row;
    }
    return -1;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void keyStateAndLock();
    void keyMenuFollowsDeleteKey();
    void oneFolderMemory();
    void statusLines_data();
    void statusLines();
    void cryptMenuAccessKeys_data();
    void cryptMenuAccessKeys();
};

void TestCommands::initTestCase()
{
    // Each test destroys its own window, and that must not end the application before the next
    // test.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestCommands::cleanup()
{
    // Clears away a dialog left open by a test that stopped at a failed check.
    DialogAnswerer::closeAllModals();
}

void TestCommands::keyStateAndLock()
{
    TestHome home;
    QVERIFY(home.isValid());
    QCOMPARE(home.gpg({QStringLiteral("--import"), TestHome::dataFile(TestKeys::bobFile),
                       TestHome::dataFile(TestKeys::carolFile)}),
             0);
    TestWindow w(home.appDir());
    ProbeCommand probe(w.window);
    QAction *copy = w.action("copyFingerprintAct");
    QVERIFY(copy);

    // Nothing highlighted: enabled, and the one answer explains.
    probe.updateState(false, nullptr);
    // A disabled action could not be triggered, and the user would get no hint of what to do.
    QVERIFY(probe.action()->isEnabled());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    probe.action()->trigger();
    QTRY_COMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen().last().title, QStringLiteral("Probe"));
    QCOMPARE(answerer.seen().last().text,
             QStringLiteral("Select a key first: highlight it in the list, or tick just one."));
    QVERIFY(probe.ranOn.isEmpty());

    // A public key: disabled, the reason as its status tip; the secret one: enabled again.
    const QList<KeyInfo> keys = w.window.keyListPanel()->keys();
    // The pointer goes into the local list, so keys has to stay alive and unchanged while the
    // probe may use it.
    probe.updateState(false, &keys.at(rowOf(w, TestKeys::carol)));
    QVERIFY(!probe.action()->isEnabled());
    QCOMPARE(probe.action()->statusTip(), QStringLiteral("Needs a secret key"));
    // The highlight and the key given to updateState() both become Bob's, so the command's state
    // and the window's selection agree when it is triggered.
    w.list->setCurrentRow(rowOf(w, TestKeys::bob));
    probe.updateState(false, &keys.at(rowOf(w, TestKeys::bob)));
    QVERIFY(probe.action()->isEnabled());
    QCOMPARE(probe.action()->statusTip(), QStringLiteral("Probe the key"));
    probe.action()->trigger();
    QCOMPARE(probe.ranOn, keys.at(rowOf(w, TestKeys::bob)).fingerprint);

    // The window's own commands follow the highlight and the lock: those that wait are locked
    // while an operation runs, Copy Fingerprint is not.
    QAction *details = w.action("keyDetailsAct");
    QVERIFY(details);
    // refresh() returns while its run is still going, so the lock can be checked at once. Nothing
    // may process events before these checks, or the run could end first.
    w.window.keyListPanel()->refresh();
    QVERIFY(w.runner->isBusy());
    QVERIFY(!details->isEnabled());
    QVERIFY(copy->isEnabled());
    QVERIFY(waitForIdle(&w.window));
    QVERIFY(details->isEnabled());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
}

void TestCommands::keyMenuFollowsDeleteKey()
{
    TestHome home;
    QVERIFY(home.isValid());
    QCOMPARE(home.gpg({QStringLiteral("--import"), TestHome::dataFile(TestKeys::bobFile)}), 0);
    TestWindow w(home.appDir());
    w.list->setCurrentRow(0);

    QStringList seen;
    // Queued before the menu opens: seen is checked right after sendEvent(), so the menu has to
    // open and close within that call. The timer fires from the menu's event loop, reads the
    // entries and closes it; without the close the call would not return.
    QTimer::singleShot(0, [&seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *act : menu->actions())
            seen << (act->isSeparator() ? QStringLiteral("-") : act->objectName());
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w.list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.window.keyListPanel(), &event);
    // value() gives an empty string when no menu came up, so the test fails here rather than
    // reading past the end.
    QCOMPARE(seen.value(0), QStringLiteral("deleteKeyAct"));
    QCOMPARE(seen.value(1), QStringLiteral("-"));
    for (const char *name : {"exportKeyAct", "copyFingerprintAct", "backUpKeyAct", "keyDetailsAct"})
        QVERIFY2(seen.contains(QLatin1String(name)), name);
    QVERIFY(!seen.contains(QStringLiteral("signAct")));
}

void TestCommands::oneFolderMemory()
{
    TestHome home;
    QVERIFY(home.isValid());
    QCOMPARE(home.gpg({QStringLiteral("--import"), TestHome::dataFile(TestKeys::bobFile)}), 0);
    TestWindow w(home.appDir());
    w.list->setCurrentRow(0);
    // A new folder, so the back-up dialog cannot start there by chance.
    QTemporaryDir elsewhere;
    const QString exported = elsewhere.filePath(QStringLiteral("bob.asc"));

    DialogAnswerer answerer;
    answerer.enqueue([](QWidget *dialog) {
        // The button is found by its label, so this handler depends on the untranslated text.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->text() == QLatin1String("Save to File"))
                button->click();
        }
    });
    answerer.enqueue(DialogAnswerer::chooseFile(exported));
    w.trigger("exportKeyAct");
    QTRY_VERIFY(QFile::exists(exported));
    // The file can exist before the run is over, and the back-up must not be triggered while
    // commands are locked.
    QVERIFY(waitForIdle(&w.window));

    // The back-up's dialog starts where the export went, with the key's own name.
    QString startedIn, suggested;
    // The back-up shows a message box first and the file dialog second, so the answers are queued
    // in that order.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue([&](QWidget *dialog) {
        // With any other kind of dialog both strings stay empty and the comparisons below fail.
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            startedIn = files->directory().absolutePath();
            suggested = files->selectedFiles().value(0);
        }
        // Cancelled, since only the proposed folder and name matter; no secret key is written.
        static_cast<QDialog *>(dialog)->reject();
    });
    w.trigger("backUpKeyAct");
    QTRY_COMPARE(answerer.pending(), 0);
    QCOMPARE(startedIn, QDir(elsewhere.path()).absolutePath());
    QVERIFY2(suggested.endsWith(QLatin1String("-secret.asc")), qPrintable(suggested));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
}

void TestCommands::statusLines_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::newRow("decrypt, unsigned") << QStringLiteral("decryptAct")
                                       << QStringLiteral("Decrypted; the message was not signed.");
    QTest::newRow("sign") << QStringLiteral("signAct") << QStringLiteral("Signed as Bob Example <bob@example.org>.");
    QTest::newRow("delete") << QStringLiteral("deleteKeyAct") << QStringLiteral("Deleted 1 key.");
    // Carol's key is in the keyring already and is imported again from the editor, hence 0 new and
    // 1 unchanged.
    QTest::newRow("import") << QStringLiteral("importFromEditAct")
                            << QStringLiteral("Import finished: 0 new, 1 unchanged.");
}

// Every finished operation leaves a line of its own in place of the one before.
void TestCommands::statusLines()
{
    QFETCH(QString, command);
    QFETCH(QString, line);
    TestHome home;
    QVERIFY(home.isValid());
    QCOMPARE(home.gpg({QStringLiteral("--import"), TestHome::dataFile(TestKeys::bobFile),
                       TestHome::dataFile(TestKeys::carolFile)}),
             0);
    // Encrypted but not signed, and for Bob, which is what the decrypt row's line reports.
    const QByteArray message = home.encryptFor({TestKeys::bob}, "for Bob");
    TestWindow w(home.appDir());
    if (command == QLatin1String("decryptAct"))
        w.edit->setPlainText(QString::fromLatin1(message));
    else if (command == QLatin1String("importFromEditAct"))
        w.edit->setPlainText(QString::fromLatin1(TestHome::readData(TestKeys::carolFile)));
    else
        w.edit->setPlainText(QStringLiteral("a text"));
    // The sign row expects Bob's name in its line, so his row is highlighted; only the deletion
    // takes Carol's.
    w.list->setCurrentRow(rowOf(w, command == QLatin1String("deleteKeyAct") ? TestKeys::carol : TestKeys::bob));
    // A command that leaves no line of its own would still show this one and fail the comparison.
    w.window.statusBar()->showMessage(QStringLiteral("stale"));

    DialogAnswerer answerer;
    if (command == QLatin1String("deleteKeyAct"))
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    QAction *act = w.window.findChild<QAction *>(command);
    QVERIFY(act);
    act->trigger();
    QVERIFY(waitForIdle(&w.window));
    QTRY_COMPARE(w.window.statusBar()->currentMessage(), line);
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    // The commands and setup above can change the text; with the flag cleared, the closing window
    // has no modified document to ask about.
    w.edit->document()->setModified(false);
}

void TestCommands::cryptMenuAccessKeys_data()
{
    QTest::addColumn<QString>("catalogue");
    // An empty catalogue means that no translator is installed and the source texts are used.
    QTest::newRow("English") << QString();
    QTest::newRow("German") << QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm");
}

void TestCommands::cryptMenuAccessKeys()
{
    QFETCH(QString, catalogue);
    QTranslator translator;
    if (!catalogue.isEmpty()) {
        QVERIFY(translator.load(catalogue));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    // The entries took their texts while the window was built, so the translator can go before the
    // checks, and the tests after this one see the source texts again.
    QCoreApplication::removeTranslator(&translator);

    QMenu *crypt = nullptr;
    for (QAction *entry : w.window.menuBar()->actions()) {
        // Found by an action it contains, because the menu's title differs from language to
        // language.
        if (entry->menu() && entry->menu()->actions().contains(w.action("encryptAct")))
            crypt = entry->menu();
    }
    QVERIFY(crypt);
    // The letter after the first ampersand that is not followed by another, or a null character if
    // there is none. For "&Probe..." the match is at 0 and the result is "p"; lower case makes "P"
    // and "p" count as the same key.
    const auto accessKey = [](const QString &text) {
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        return at < 0 ? QChar() : text.at(at + 1).toLower();
    };
    // The window's own four may share one (Encrypt and Import Key From Editor do); every other
    // entry has one of its own.
    const QStringList own{QStringLiteral("encryptAct"), QStringLiteral("decryptAct"),
                          QStringLiteral("importFromFileAct"), QStringLiteral("importFromEditAct")};
    QSet<QChar> ownKeys;
    // A pass of its own, because one of the window's entries may stand below an entry that has to
    // be compared with it.
    for (QAction *entry : crypt->actions()) {
        if (own.contains(entry->objectName()))
            ownKeys.insert(accessKey(entry->text()));
    }
    // Keeps the text of the entry that took each key, so a failure can name both.
    QHash<QChar, QString> taken;
    for (QAction *entry : crypt->actions()) {
        if (entry->isSeparator() || own.contains(entry->objectName()))
            continue;
        const QChar key = accessKey(entry->text());
        // Checked first: two entries without a key would otherwise be reported as sharing one.
        QVERIFY2(!key.isNull(), qPrintable(entry->text() + QStringLiteral(": no access key")));
        QVERIFY2(!ownKeys.contains(key), qPrintable(entry->text() + QStringLiteral(": the window's own key")));
        QVERIFY2(!taken.contains(key), qPrintable(entry->text() + QStringLiteral(" and ") + taken.value(key)));
        taken.insert(key, entry->text());
    }
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
