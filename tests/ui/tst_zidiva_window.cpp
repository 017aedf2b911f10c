/*
 * Drives the main window end to end with Qt Test, against real keyrings that gpg reads and writes.
 * A test fills a TestHome with keys, opens a TestWindow on its appDir, triggers actions by object
 * name and then reads the editor, the status bar, the lists or the dialogs. Where a command opens
 * modal dialogs, the answers are queued on a DialogAnswerer before the trigger, because the
 * dialogs appear while the command runs. Commands that work in the background are followed by
 * waitForIdle or a QTRY check before their outcome is read. The German tests install a translator
 * before the window is built and take it out again through a scope guard.
 */
#include "dialoganswerer.h"
#include "elidingstatusbar.h"
#include "keylist.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTranslator>
#include <QtTest>

namespace {

// A key without password made by the gpg command, expiring expiry after created (or now).
bool makeKey(TestHome &home, const QString &userId, const QString &expiry, const QString &created = QString())
{
    // The empty passphrase together with loopback pinentry lets gpg create the key without asking
    // anybody.
    QStringList args{QStringLiteral("--passphrase"), QString(), QStringLiteral("--pinentry-mode"),
                     QStringLiteral("loopback")};
    // A faked creation time gives keys that have expired already: created 20200101T000000 with an
    // expiry of "1y", a key ran out around the end of 2020.
    if (!created.isEmpty())
        args << QStringLiteral("--faked-system-time") << created;
    // The order is fixed by gpg: user ID, algorithm, usage, expiry.
    args << QStringLiteral("--quick-gen-key") << userId << QStringLiteral("future-default") << QStringLiteral("default")
         << expiry;
    // The result is taken before the agent is stopped, so the agent that gpg started goes away
    // after a failed call too.
    const bool made = home.gpg(args) == 0;
    home.stopAgent();
    return made;
}

// A line edit's Ctrl+E and Ctrl+D on X11 desktops ("end of line", "delete"), which the offscreen
// platform lacks.
class LineEditBindings : public QObject
{
public:
    using QObject::QObject;

protected:
    // Qt sends ShortcutOverride to the focus widget before it looks for a matching shortcut.
    // Accepting it claims the key for the field, so it arrives as an ordinary key press and the
    // usual shortcut lookup is skipped. The window has to cope with exactly this for Ctrl+E and
    // Ctrl+D to work from a line edit.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be Ctrl alone; Ctrl+Shift+E, for example, passes through untouched.
        if ((key->key() != Qt::Key_E && key->key() != Qt::Key_D) || key->modifiers() != Qt::ControlModifier)
            return false;
        key->accept();
        // Returning true keeps the event from the line edit itself, so the accepted state set here
        // stands.
        return true;
    }
};

} // namespace

// The letter after the "&" of text (lower case), or none.
QChar accessKey(const QString &text)
{
    // Stopping one short of the end makes a trailing "&" count as no access key and keeps at(i +
    // 1) in range. For "Save && &Quit" the pair at 5 and 6 is skipped, and the "&" at 8 yields
    // "q".
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        // "&&" stands for a literal ampersand; without this extra step its second half would be
        // taken for a marker.
        ++i;
    }
    // A null QChar means no access key; callers can test it with isNull().
    return QChar();
}

// The window as a whole: its keyboard, its status line and its words.
class TestZidIvaWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the private slots by itself: initTestCase runs once before the tests, and
    // cleanup after each test function, once per data row.
    void initTestCase();
    void cleanup();

    // A slot ending in _data supplies the rows for the slot of the same name without the ending;
    // renaming one without the other separates them.
    void shortcutsFromEveryField_data();
    void shortcutsFromEveryField();
    void fieldsKeepTheirEditingKeys();
    void cancelLeavesFocusInEditor();
    void onlyOwnKey_data();
    void onlyOwnKey();
    void myKeyWithoutOwnKey_data();
    void myKeyWithoutOwnKey();
    void expiryNamesEveryKeyAtRisk();
    void verdictGivesWayToLaterReport();
    void verifyFileNamesTheFile();
    void accessKeysApart_data();
    void accessKeysApart();
    void revokeReasonNotChosenForTheUser();
    void cancelledPrompt_data();
    void cancelledPrompt();
    void encryptFileSaysFoldersAreNotEncrypted();
    void longStatusElided();
    void importSummaryOneRowPerKey();
    void germanFitsAt800();
    void keyDetailsNameCertifiers();
    void germanRevocationFits();
};

void TestZidIvaWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Each test destroys its window when it returns. Without this, closing the last one could ask
    // the application to quit while later tests still need their event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestZidIvaWindow::cleanup()
{
    // Runs also when a QVERIFY has ended the test early, so a dialog left open by a failure does
    // not block the next test.
    DialogAnswerer::closeAllModals();
}

void TestZidIvaWindow::shortcutsFromEveryField_data()
{
    // The column holds the object name by which the test looks up the widget that gets the focus.
    QTest::addColumn<QString>("field");
    QTest::newRow("editor") << QStringLiteral("edit");
    QTest::newRow("key search") << QStringLiteral("keyFilter");
    QTest::newRow("key list") << QStringLiteral("listWidget");
    QTest::newRow("ticked only") << QStringLiteral("tickedOnly");
}

// Makes a round trip from each field: Ctrl+E encrypts the editor's text for Bob, Ctrl+D brings it
// back. No dialog answers are queued, so both steps have to finish without a prompt.
void TestZidIvaWindow::shortcutsFromEveryField()
{
    QFETCH(QString, field);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    TestWindow w(home.appDir());
    w.window.activateWindow();
    // Only an active window can give a widget the keyboard focus, so this must come before
    // setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.tick(home, {TestKeys::bob});
    w.edit->setPlainText(QStringLiteral("From any field."));
    auto *widget = w.window.findChild<QWidget *>(field);
    QVERIFY(widget);
    // Declared after the window, the filter is destroyed first; Qt drops a destroyed filter from
    // the objects it watches.
    LineEditBindings binding;
    // Among the rows only a line edit needs the imitated bindings; the other widgets get their
    // keys unfiltered.
    if (qobject_cast<QLineEdit *>(widget))
        widget->installEventFilter(&binding);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);

    QTest::keyClick(widget, Qt::Key_E, Qt::ControlModifier);
    // The result is written to the editor only when the operation has ended; reading earlier would
    // see the plain text.
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(w.edit->toPlainText().startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")),
             qPrintable(w.edit->toPlainText()));
    QTest::keyClick(widget, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(waitForIdle(&w.window));
    // An exact comparison, so a newline added on the way through gpg would fail the test as well.
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("From any field."));
}

void TestZidIvaWindow::fieldsKeepTheirEditingKeys()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setPlainText(QStringLiteral("The editor's text."));
    auto *search = w.window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    QVERIFY(search);
    search->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), search);
    QTest::keyClicks(search, QStringLiteral("anna"));
    // Select All is the window's too, but in the field it selects the field's text.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    // Both halves are needed: the field must select its own text, and the same key press must not
    // reach the editor.
    QCOMPARE(search->selectedText(), QStringLiteral("anna"));
    QVERIFY(!w.edit->textCursor().hasSelection());
}

// Checks where the focus goes after a cancel: the click moves it to the Cancel button, and once
// the operation is over it has to be back in the editor.
void TestZidIvaWindow::cancelLeavesFocusInEditor()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.edit);

    // An operation that lasts until it is cancelled.
    QVERIFY(w.runner->start<velmora::OperationResult>(
        QStringLiteral("Waiting"), velmora::RunOptions(),
        [](const velmora::RunOptions &options) {
            // Polls every 5 ms and ends only on cancel. The test goes on to find and click the
            // button while this loop runs, so the work has to take place away from the GUI thread
            // and must touch no widget.
            while (!options.cancel->isCancelled())
                QThread::msleep(5);
            velmora::OperationResult result;
            // The error code is how the work reports a cancel rather than a failure; the status
            // line checked below follows from it.
            result.error = gpg_error(GPG_ERR_CANCELED);
            return result;
        },
        [](velmora::OperationResult &) {}));
    auto *cancel = w.window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    // The button may be shown only after start() has returned, hence the retry instead of a plain
    // check.
    QTRY_VERIFY(cancel->isVisible());
    // A click gives the button the focus, as a user's does.
    cancel->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(waitForIdle(&w.window));
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Cancelled; nothing changed."));
    QCOMPARE(QApplication::focusWidget(), w.edit);
}

void TestZidIvaWindow::onlyOwnKey_data()
{
    // The rows tell apart three cases: a single own key is used whether or not it is highlighted,
    // while two own keys with none highlighted leave the choice to the user. Carol's key is there
    // as a key that is not the user's own.
    QTest::addColumn<QStringList>("keyFiles");
    QTest::addColumn<bool>("highlighted"); // Alice's row is highlighted
    QTest::addColumn<bool>("changes");     // false: the command asks to select a key

    QTest::newRow("one own key, none highlighted")
        << QStringList{TestKeys::aliceFile, TestKeys::carolFile} << false << true;
    QTest::newRow("one own key, highlighted") << QStringList{TestKeys::aliceFile, TestKeys::carolFile} << true << true;
    QTest::newRow("two own keys, none highlighted")
        << QStringList{TestKeys::aliceFile, TestKeys::malloryFile} << false << false;
}

void TestZidIvaWindow::onlyOwnKey()
{
    QFETCH(QStringList, keyFiles);
    QFETCH(bool, highlighted);
    QFETCH(bool, changes);

    TestHome home;
    QVERIFY(home.importKeys(keyFiles));
    TestWindow w(home.appDir());
    // Takes the order of keyIds() to be the order of the rows in the window's list.
    const int aliceRow = int(home.keyIds().indexOf(TestKeys::alice));
    if (highlighted)
        w.list->setCurrentRow(aliceRow);
    // The spy records each message from here on, so a line that is soon replaced by the next one
    // is still found below.
    QSignalSpy statusLines(w.window.statusBar(), &QStatusBar::messageChanged);
    QCOMPARE(w.action("changeExpiryAct")->isEnabled(), true);

    DialogAnswerer answerer;
    if (changes) {
        // The answers are used in order: first the expiry dialog, then the passphrase prompt. A
        // failed check inside such a handler returns from the handler only, not from the test.
        answerer.enqueue([](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("changeExpiryDialog"));
            dialog->findChild<QCheckBox *>(QStringLiteral("neverExpires"))->setChecked(false);
            dialog->findChild<QDateEdit *>(QStringLiteral("expires"))->setDate(QDate::currentDate().addYears(2));
            // The click is put off until control is back in the event loop, so the handler has
            // returned before the dialog closes.
            QTimer::singleShot(0, dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                               &QAbstractButton::click);
        });
        answerer.enqueue([](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY2(input, dialog->metaObject()->className());
            input->setTextValue(TestKeys::alicePass);
            input->accept();
        });
    } else {
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    }
    w.trigger("changeExpiryAct");
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    // Nothing may be left in the queue; otherwise a dialog that never opened would go unnoticed.
    QCOMPARE(answerer.pending(), 0);
    if (!changes) {
        QVERIFY(answerer.seen().first().text.contains(QStringLiteral("Select a key first")));
        return;
    }
    QByteArray colons;
    // The outcome is read back through gpg, not from the window, so the test sees what the keyring
    // really holds.
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("-k"), TestKeys::alice}, QByteArray(), &colons);
    // The primary key's expiry field, empty before.
    QByteArrayList primary;
    for (const QByteArray &line : colons.split('\n')) {
        if (line.startsWith("pub:"))
            primary = line.split(':');
    }
    // In gpg's colon format the expiry is the seventh field, which is index 6 after the split.
    // value() gives an empty array when no "pub:" line was found, so that case fails here too
    // instead of reading out of range.
    QVERIFY2(!primary.value(6).isEmpty(), colons.constData());
    bool said = false;
    for (const QList<QVariant> &line : std::as_const(statusLines))
        said = said || line.first().toString().contains(QStringLiteral("your only key"));
    // The remark is expected exactly when the command picked the key by itself; with Alice's row
    // highlighted the user has chosen, and it must stay away.
    QCOMPARE(said, !highlighted);
    // Whatever the command changed, the row the user chose stays chosen.
    if (highlighted) {
        QVERIFY(w.list->item(aliceRow)->isSelected());
        QCOMPARE(w.list->currentRow(), aliceRow);
    }
}

void TestZidIvaWindow::myKeyWithoutOwnKey_data()
{
    // The second column is a part of the explanation expected on each disabled entry; the two
    // keyrings must give different reasons.
    QTest::addColumn<QStringList>("keyFiles");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty keyring") << QStringList() << QStringLiteral("holds no keys");
    QTest::newRow("only others' keys") << QStringList{TestKeys::carolFile} << QStringLiteral("no key of your own");
}

void TestZidIvaWindow::myKeyWithoutOwnKey()
{
    QFETCH(QStringList, keyFiles);
    QFETCH(QString, why);
    TestHome home;
    QVERIFY(home.importKeys(keyFiles));
    TestWindow w(home.appDir());
    QAction *myKey = w.action("keyCareMenu");
    QVERIFY(myKey && myKey->menu());
    // Qt menus do not show their entries' tool tips unless told to, so the reason would stay
    // hidden without this property.
    QVERIFY(myKey->menu()->toolTipsVisible());
    for (QAction *action : myKey->menu()->actions()) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        QVERIFY2(action->toolTip().contains(why), qPrintable(action->toolTip()));
        QVERIFY2(action->statusTip().contains(why), qPrintable(action->statusTip()));
    }
}

// The keys are made in the order Late, Old, Soon, Fine, which differs from the expected order by
// expiry date, so a list in order of creation cannot pass.
void TestZidIvaWindow::expiryNamesEveryKeyAtRisk()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(makeKey(home, QStringLiteral("Late <late@example.org>"), QStringLiteral("20d")));
    QVERIFY(makeKey(home, QStringLiteral("Old <old@example.org>"), QStringLiteral("1y"),
                    QStringLiteral("20200101T000000")));
    QVERIFY(makeKey(home, QStringLiteral("Soon <soon@example.org>"), QStringLiteral("10d")));
    QVERIFY(makeKey(home, QStringLiteral("Fine <fine@example.org>"), QStringLiteral("2y")));
    QVERIFY(home.importKeys({TestKeys::carolFile}));

    TestWindow w(home.appDir());
    // Read right after construction with no command triggered: the warning has to come from
    // opening the window.
    const QString status = w.window.statusBar()->currentMessage();
    const QString old = QStringLiteral("Old expired on ");
    const QString soon = QStringLiteral("Soon expires on ") + QDate::currentDate().addDays(10).toString(Qt::ISODate);
    const QString late = QStringLiteral("Late expires on ") + QDate::currentDate().addDays(20).toString(Qt::ISODate);
    QVERIFY2(status.endsWith(QStringLiteral("Extend them with Crypt > My Key > Change Expiry...")), qPrintable(status));
    // Each name must occur once, so a key is neither left out nor listed twice; Fine, with two
    // years to go, must not appear.
    QCOMPARE(status.count(QStringLiteral("Old")), 1);
    QCOMPARE(status.count(QStringLiteral("Soon")), 1);
    QCOMPARE(status.count(QStringLiteral("Late")), 1);
    QVERIFY(!status.contains(QStringLiteral("Fine")));
    // indexOf() gives -1 for a missing text, which would sort before the others. Requiring old to
    // be at 0 or later, and each next one after it, proves that all three were found.
    QVERIFY2(status.indexOf(old) >= 0 && status.indexOf(old) < status.indexOf(soon) &&
                 status.indexOf(soon) < status.indexOf(late),
             qPrintable(status));
}

void TestZidIvaWindow::verdictGivesWayToLaterReport()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    QByteArray signedText;
    // The text to sign goes in through gpg's standard input, and the clearsigned message comes
    // back in signedText.
    QCOMPARE(home.gpg({QStringLiteral("--local-user"), TestKeys::bob, QStringLiteral("--clearsign")}, "Signed.\n",
                      &signedText),
             0);
    TestWindow w(home.appDir());
    auto *bar = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    QVERIFY(bar);
    w.edit->setPlainText(QString::fromUtf8(signedText));
    w.trigger("verifyAct");
    QTRY_VERIFY(bar->isVisible());
    // The bar is looked up as a plain QWidget, so its text is read through the property system and
    // the test does not depend on its class.
    QVERIFY2(bar->property("text").toString().contains(QStringLiteral("Bob")),
             qPrintable(bar->property("text").toString()));

    // A later command's report is not hidden behind the old verdict.
    w.list->setCurrentRow(0);
    // No waiting here: the fingerprint report is expected in the status bar as soon as the trigger
    // returns.
    w.trigger("copyFingerprintAct");
    QVERIFY(w.window.statusBar()->currentMessage().startsWith(QStringLiteral("Fingerprint copied")));
    QVERIFY(!bar->isVisible());
}

void TestZidIvaWindow::verifyFileNamesTheFile()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    const QString data = home.appDir() + QStringLiteral("/contract.txt");
    QVERIFY(TestHome::writeFile(data, "Terms.\n"));
    // With --armor, gpg writes the detached signature beside the data as contract.txt.asc. The
    // test picks that file, yet the verdict has to name contract.txt.
    QCOMPARE(home.gpg({QStringLiteral("--local-user"), TestKeys::bob, QStringLiteral("--armor"),
                       QStringLiteral("--detach-sign"), data}),
             0);
    TestWindow w(home.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::chooseFile(data + QStringLiteral(".asc")));
    w.trigger("verifyFileAct");
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    auto *bar = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    QTRY_VERIFY(bar->isVisible());
    const QString text = bar->property("text").toString();
    // The name set apart for direction, as every name in a sentence.
    QVERIFY2(text.startsWith(QStringLiteral("\u2068contract.txt\u2069: ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Bob")), qPrintable(text));
}

void TestZidIvaWindow::accessKeysApart_data()
{
    // Both languages run through the same check, since each translation places its own "&" marks.
    QTest::addColumn<QString>("catalogue"); // empty: English
    QTest::newRow("English") << QString();
    QTest::newRow("German") << QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm");
}

void TestZidIvaWindow::accessKeysApart()
{
    QFETCH(QString, catalogue);
    QTranslator translator;
    if (!catalogue.isEmpty()) {
        QVERIFY2(translator.load(catalogue), qPrintable(catalogue));
        QCoreApplication::installTranslator(&translator);
    }
    // Declared after the translator and before the window: the window goes first, then the
    // translator is removed, then it is destroyed. The guard also covers early returns, so German
    // does not leak into later tests; for the English row, removing a translator that was not
    // installed does nothing.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    QAction *encrypt = w.action("encryptAct");
    QAction *importFromEdit = w.action("importFromEditAct");
    QVERIFY(encrypt && importFromEdit);
    // Shows that the catalogue took effect: the text equals the English one in the English row and
    // must differ in the German row.
    QCOMPARE(encrypt->text() == QStringLiteral("&Encrypt"), catalogue.isEmpty());

    // The Crypt menu's "&Encrypt" and "Import Key From &Editor" have shared their key from the start.
    const QSet<QString> sharedFromTheStart{encrypt->text(), importFromEdit->text()};
    // A work list that starts with the menus of the menu bar; the loop below appends the submenus
    // it meets.
    QList<QMenu *> menus;
    for (QAction *top : w.window.menuBar()->actions()) {
        if (top->menu())
            menus.append(top->menu());
    }
    QStringList clashes;
    QHash<QChar, QString> menuBarKeys;
    for (QAction *top : w.window.menuBar()->actions()) {
        const QChar key = accessKey(top->text());
        // The menu bar's entries form a group of their own. Titles without an access key share the
        // null QChar, so two of them are reported as a clash.
        if (menuBarKeys.contains(key))
            clashes << menuBarKeys.value(key) + QStringLiteral(" / ") + top->text();
        menuBarKeys.insert(key, top->text());
    }
    // The list grows during the walk, so size() is asked again on each turn and the menus are
    // reached by index; iterators would not survive the append.
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QMenu *menu = menus.at(i);
        // Access keys need to differ only within one menu, so each menu starts with an empty
        // table.
        QHash<QChar, QString> taken;
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            if (entry->menu())
                menus.append(entry->menu());
            const QChar key = accessKey(entry->text());
            if (key.isNull()) {
                clashes << menu->title() + QStringLiteral(": no access key in ") + entry->text();
                continue;
            }
            const QString other = taken.value(key);
            // Both entries must belong to the exempt pair. "&Encrypt" and "Import Key From
            // &Editor" may both use "e", but a third entry with "e" is reported against whichever
            // of them came last.
            if (!other.isEmpty() && !(sharedFromTheStart.contains(other) && sharedFromTheStart.contains(entry->text())))
                clashes << menu->title() + QStringLiteral(": ") + other + QStringLiteral(" / ") + entry->text();
            taken.insert(key, entry->text());
        }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

void TestZidIvaWindow::revokeReasonNotChosenForTheUser()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    TestWindow w(home.appDir());
    w.list->setCurrentRow(0);
    DialogAnswerer answerer;
    // Yes to the first question leads on to the dialog with the reason.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    answerer.enqueue([](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("revokeKeyDialog"));
        auto *reason = dialog->findChild<QComboBox *>(QStringLiteral("reason"));
        QPushButton *revoke = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(reason && revoke);
        // An index of -1 means that nothing is selected: the reason must be a deliberate choice,
        // and OK stays disabled until there is one.
        QCOMPARE(reason->currentIndex(), -1);
        QVERIFY(!revoke->isEnabled());
        reason->setCurrentIndex(2);
        QVERIFY(revoke->isEnabled());
        // Rejected at the end, so the test does not go through with the revocation.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    w.trigger("revokeKeyAct");
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
}

void TestZidIvaWindow::cancelledPrompt_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("decrypt") << QByteArray("decryptAct");
    QTest::newRow("sign") << QByteArray("signAct");
}

void TestZidIvaWindow::cancelledPrompt()
{
    QFETCH(QByteArray, action);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    // Encrypted for Alice, so decrypting needs her secret key and brings up the prompt that is
    // then rejected.
    const QByteArray message = home.encryptFor({TestKeys::alice}, "Secret.\n");
    QVERIFY(!message.isEmpty());
    TestWindow w(home.appDir());
    w.edit->setPlainText(action == "decryptAct" ? QString::fromLatin1(message) : QStringLiteral("To sign."));
    const QString before = w.edit->toPlainText();
    // An older message is put up first, so the check at the end shows that the cancel report
    // replaces what was there.
    w.window.statusBar()->showMessage(QStringLiteral("Something earlier."));
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::reject());
    w.trigger(action.constData());
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
    // A cancelled command must leave the editor's text exactly as it was, whether ciphertext or
    // text to sign.
    QCOMPARE(w.edit->toPlainText(), before);
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Cancelled; nothing changed."));
}

void TestZidIvaWindow::encryptFileSaysFoldersAreNotEncrypted()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    TestWindow w(home.appDir());
    // Bob is ticked as the recipient before the command starts.
    w.tick(home, {TestKeys::bob});
    DialogAnswerer answerer;
    answerer.enqueue([](QWidget *dialog) {
        QVERIFY2(qobject_cast<QFileDialog *>(dialog), dialog->metaObject()->className());
        QVERIFY2(dialog->windowTitle().contains(QStringLiteral("folders are not encrypted")),
                 qPrintable(dialog->windowTitle()));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    w.trigger("encryptFileAct");
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
}

// The status bar keeps two texts apart: currentMessage() stays complete, while shownMessage() is
// what fits the width.
void TestZidIvaWindow::longStatusElided()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    w.window.resize(800, 450);
    auto *bar = qobject_cast<ElidingStatusBar *>(w.window.statusBar());
    QVERIFY(bar);
    // The text comes to 34 + 6 * 44 + 8 = 306 characters, far more than a window 800 pixels wide
    // shows on one line at usual font sizes.
    const QString longText = QStringLiteral("Your keys need a new expiry date: ") +
                             QStringLiteral("Margarethe Schneider expires on 2027-01-14; ").repeated(6) +
                             QStringLiteral("the end.");
    w.window.showStatus(longText);
    QCOMPARE(bar->currentMessage(), longText);
    QTRY_COMPARE(bar->toolTip(), longText);
    const QString shown = bar->shownMessage();
    // U+2026 is the ellipsis character; the shown text must be shorter and end in it, so the
    // reader can tell that something was cut.
    QVERIFY2(shown.size() < longText.size() && shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(bar->fontMetrics().horizontalAdvance(shown) < bar->width());

    w.window.showStatus(QStringLiteral("Short."));
    QCOMPARE(bar->shownMessage(), QStringLiteral("Short."));
    // A message that fits needs no tool tip, and the long one must not linger from before.
    QTRY_COMPARE(bar->toolTip(), QString());
}

void TestZidIvaWindow::importSummaryOneRowPerKey()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    // Two armored blocks are placed one after the other in the editor; a single import has to take
    // in both.
    w.edit->setPlainText(
        QString::fromLatin1(TestHome::readData(TestKeys::aliceFile) + TestHome::readData(TestKeys::carolFile)));
    // Alice's secret key came along: is it the user's own? Not here.
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::No));
    w.trigger("importFromEditAct");
    // The summary is awaited as a child of the window, not answered through the queue, and stays
    // open while the test inspects it.
    QTRY_VERIFY(w.window.findChild<QDialog *>(QStringLiteral("importResult")));
    QTRY_COMPARE(answerer.pending(), 0);
    auto *dialog = w.window.findChild<QDialog *>(QStringLiteral("importResult"));
    auto *keys = dialog->findChild<QListWidget *>(QStringLiteral("keys"));
    QVERIFY(keys);
    QStringList rows;
    for (int i = 0; i < keys->count(); ++i)
        rows << keys->item(i)->text();
    QCOMPARE(rows.size(), 2);
    // Alice's block brings a public and a secret key, which must share one row; Carol's row
    // reports just ": new".
    QVERIFY2(rows.at(0).startsWith(QStringLiteral("Alice")) &&
                 rows.at(0).endsWith(QStringLiteral(": public key new; secret key new")),
             qPrintable(rows.join(QLatin1Char('\n'))));
    QVERIFY2(rows.at(1).endsWith(QStringLiteral(": new")), qPrintable(rows.at(1)));
    // The rows have their final geometry only once the dialog is shown, so the measuring below has
    // to wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Each row whole within the list, wrapped where it is longer than the room.
    QVERIFY(!keys->horizontalScrollBar()->isVisible());
    for (int i = 0; i < keys->count(); ++i) {
        const QRect rect = keys->visualItemRect(keys->item(i));
        QVERIFY(rect.right() < keys->viewport()->width());
        const int needed = keys->fontMetrics().horizontalAdvance(rows.at(i));
        // A text wider than its row must have wrapped, so the row has to be at least two lines
        // high. With a line height of 17, for instance, that means 34 pixels or more.
        QVERIFY2(needed <= rect.width() || rect.height() >= 2 * keys->fontMetrics().height(), qPrintable(rows.at(i)));
    }
    dialog->close();
}

void TestZidIvaWindow::germanFitsAt800()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm")));
    QCoreApplication::installTranslator(&translator);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    TestWindow w(home.appDir());
    w.window.resize(800, 450);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_COMPARE(w.window.width(), 800);
    // The width alone would not show that the layout has room; the minimum size hint tells what
    // the German texts demand.
    QVERIFY2(w.window.minimumSizeHint().width() <= 800,
             qPrintable(QString::number(w.window.minimumSizeHint().width())));
    // No button or text squeezed below the room it needs.
    QStringList cut;
    for (QWidget *widget : w.window.findChildren<QWidget *>()) {
        // Qt's own dock buttons are drawn smaller than they ask for, in every language.
        if (!widget->isVisible() || !(qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget)) ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A wrapping label may be narrower than its text, since it grows in height instead.
        if (qobject_cast<QLabel *>(widget) && static_cast<QLabel *>(widget)->wordWrap())
            continue;
        // Faults are collected with both widths rather than stopping at the first, so one run
        // names each widget that is too narrow.
        if (widget->width() < widget->minimumSizeHint().width())
            cut << QLatin1String(widget->metaObject()->className()) + QStringLiteral(" ") + widget->objectName() +
                       QStringLiteral(": ") + QString::number(widget->width()) + QStringLiteral(" < ") +
                       QString::number(widget->minimumSizeHint().width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestZidIvaWindow::keyDetailsNameCertifiers()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    // Opens the details of Carol's key in the given window. The row is worked out anew on each
    // call, and the result is null if the dialog does not appear within the wait's time limit, so
    // callers check it.
    const auto openDetails = [&home](TestWindow &w) -> QDialog * {
        w.list->setCurrentRow(int(home.keyIds().indexOf(TestKeys::carol)));
        w.trigger("keyDetailsAct");
        QDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (dialog = w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog"))); });
        return dialog;
    };
    {
        // The inner scope closes this window before the key is certified; the second window then
        // starts from the changed keyring.
        TestWindow w(home.appDir());
        QDialog *dialog = openDetails(w);
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("userIds"))->text().contains(QStringLiteral("certified")));
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("certifyButton"))->isEnabled());
        dialog->close();
    }
    QByteArray colons;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("-k"), TestKeys::carol}, QByteArray(), &colons);
    QString carol;
    for (const QByteArray &line : colons.split('\n')) {
        // The first "fpr:" line belongs to the primary key and subkeys follow with their own,
        // hence the isEmpty() test. The fingerprint is the tenth field, index 9.
        if (line.startsWith("fpr:") && carol.isEmpty())
            carol = QString::fromLatin1(line.split(':').value(9));
    }
    QVERIFY(!carol.isEmpty());
    // Alice certifies Carol's key directly through gpg, her passphrase given by loopback so that
    // no prompt opens.
    QCOMPARE(home.gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
                       TestKeys::alicePass, QStringLiteral("--local-user"), TestKeys::alice,
                       QStringLiteral("--quick-sign-key"), carol}),
             0);
    home.stopAgent();
    TestWindow w(home.appDir());
    QDialog *dialog = openDetails(w);
    QVERIFY(dialog);
    const QString userIds = dialog->findChild<QLabel *>(QStringLiteral("userIds"))->text();
    // The certifier must appear with user ID and key ID, and be marked as the user's own, since
    // Alice's is the own key in this keyring.
    QVERIFY2(userIds.contains(QStringLiteral("certified by Alice Example <alice@example.org> (") + TestKeys::alice +
                              QStringLiteral(") - yours")),
             qPrintable(userIds));
    auto *certify = dialog->findChild<QPushButton *>(QStringLiteral("certifyButton"));
    QVERIFY(certify);
    // Alice has certified the key already, so certifying again is not offered, and the tool tip
    // must say why.
    QVERIFY(!certify->isEnabled());
    QVERIFY2(certify->toolTip().contains(QStringLiteral("certified this key already")), qPrintable(certify->toolTip()));
    dialog->close();
}

void TestZidIvaWindow::germanRevocationFits()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm")));
    QCoreApplication::installTranslator(&translator);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    TestWindow w(home.appDir());
    w.list->setCurrentRow(0);
    // Checks one open dialog. A failing QVERIFY returns only from this lambda, so the handlers
    // below still answer the dialog and the command can end; the failure is recorded all the same.
    const auto fits = [](QWidget *dialog) {
        // Labels get their real sizes only when the dialog is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY2(dialog->width() <= 800, qPrintable(QString::number(dialog->width())));
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // Wrapped or not, the whole text has room ("&" marks a form label's access key).
            QString text = label->text();
            // In a label with a buddy the "&" is a marker and not drawn, so counting it would
            // overstate the width.
            if (label->buddy())
                text.remove(QLatin1Char('&'));
            // The height of 100000 is practically no limit, so the text wraps at the label's own
            // width and the rectangle tells how tall it would be.
            const QRect needed =
                label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, text);
            // Wrapped labels are judged by height with 2 pixels of tolerance, others by width: a
            // text needing 51 pixels passes in a label 49 high but not in one 48 high.
            QVERIFY2(label->wordWrap() ? needed.height() <= label->height() + 2
                                       : label->fontMetrics().horizontalAdvance(text) <= label->width(),
                     qPrintable(text));
        }
    };
    DialogAnswerer answerer;
    // Yes on the question opens the revocation dialog, so both German dialogs are measured in one
    // run.
    answerer.enqueue([&fits](QWidget *dialog) {
        fits(dialog);
        qobject_cast<QMessageBox *>(dialog)->button(QMessageBox::Yes)->click();
    });
    answerer.enqueue([&fits](QWidget *dialog) {
        fits(dialog);
        // Rejecting the second dialog stops the command before the key is revoked.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    w.trigger("revokeKeyAct");
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
}

// Supplies main() with a QApplication. The .moc file has to be included below because the Q_OBJECT
// class is declared in a .cpp file, not in a header.
QTEST_MAIN(TestZidIvaWindow)
#include "tst_zidiva_window.moc"
