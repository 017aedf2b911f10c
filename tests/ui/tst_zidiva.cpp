/*
 * Runs the main window of a Qt program through QtTest: titles, actions, menus, tool bars, the key
 * dock, clipboard work and the start without icons or without the engine. One TestHome supplies
 * the application directory for the whole run, while a new window and a new dialog guard are made
 * before a test function or data row and dropped after it. Tests look up widgets and actions by
 * object name, then compare their properties or trigger them. Where boxes are expected, replies
 * are queued in a DialogAnswerer first and what it saw is compared afterwards. The two start-up
 * tests build a second home and window of their own with one part left out.
 */
#include "commands/aboutcommand.h"
#include "commands/decryptcommand.h"
#include "commands/encryptcommand.h"
#include "commands/keyimportcommand.h"
#include "dialoganswerer.h"
#include "keylist.h"
#include "messagecapture.h"
#include "testhome.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <memory>

// QtTest runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data fills the table for the slot of the same name without that ending, which then runs once
// per row.
class TestZidIva : public QObject
{
    Q_OBJECT

private slots:
    // QtTest knows these four by name: the TestCase pair runs once around the whole run, init()
    // and cleanup() around a single test function or data row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void titleAndStatus();
    void actions_data();
    void actions();
    void menus_data();
    void menus();
    void toolBars_data();
    void toolBars();
    void toolButtonsAndIconSize();
    void keyDock();
    void clipboardCommands();
    void slotsTriggerCommands();
    void quitClosesWindow();
    void missingIconsDirectory();
    void missingEngine();
    void cryptBoxesOverWindow();

private:
    // Kept out of the slots section, as it is a helper for the tests and not a test itself.
    QAction *action(const QString &name) const;

    // Members are destroyed in reverse order, so the guard and the window go before the home whose
    // directory the window was given.
    std::unique_ptr<TestHome> home;
    // Replaced by init() for each run, so a test may disconnect actions, change the text or close
    // the window without touching the next one.
    std::unique_ptr<ZidIva> window;
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

// The name is set before the first window is built, because the tests expect "velmora" in the
// window title and in the About box. If the home is not valid, the check fails here and QtTest
// runs none of the test functions.
void TestZidIva::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
}

void TestZidIva::init()
{
    // The guard comes before the window, so that it is already there for a dialog that opens while
    // the window is built or the key list loads.
    guard = std::make_unique<DialogAnswerer>();
    window = std::make_unique<ZidIva>(home->appDir());
    // The key list fills in the background; commands wait for it.
    QVERIFY(waitForIdle(window.get()));
}

// Runs after a failed test as well. The guard's findings are taken first and kept in a string,
// since the window is gone by the time they are reported.
void TestZidIva::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    window.reset();
    // Comes last because a failing QVERIFY2 returns from the function at once, which would skip
    // the reset of the window.
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestZidIva::cleanupTestCase()
{
    // By now cleanup() has dropped the last window built on this home.
    home.reset();
}

// The crypt layer's prompt and boxes belong to the window, not to no window at all.
void TestZidIva::cryptBoxesOverWindow()
{
    // The context passes this parent on to its dialogs; the two parts below check it on real
    // boxes.
    QCOMPARE(window->context()->dialogParent(), window.get());
    DialogAnswerer answerer;
    QWidget *parent = nullptr;
    // The parent has to be read while the box is still open, so the reply notes it first and only
    // then presses Ok. press() yields a callable, which is applied to the same widget.
    answerer.enqueue([&parent](QWidget *w) {
        parent = w->parentWidget();
        DialogAnswerer::press(QMessageBox::Ok)(w);
    });
    QByteArray output;
    // The empty recipient list makes encrypt() return false after one box. The box has been
    // answered by the time the call returns, so the checks below need no waiting.
    QVERIFY(!window->context()->encrypt({}, "text", output));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("No Key Selected"));
    QCOMPARE(parent, window.get());

    // And so do the boxes of the commands that go beyond it.
    parent = nullptr;
    answerer.enqueue([&parent](QWidget *w) {
        parent = w->parentWidget();
        DialogAnswerer::press(QMessageBox::Ok)(w);
    });
    // Plain text without a signed message makes the verify command end in its error box.
    window->findChild<QPlainTextEdit *>(QStringLiteral("edit"))->setPlainText(QStringLiteral("no message here"));
    action(QStringLiteral("verifyAct"))->trigger();
    // Polls until the second box has been seen, as trigger() may return before the command gets as
    // far as showing it.
    QTRY_COMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Error verifying:"));
    QCOMPARE(parent, window.get());
    QVERIFY(answerer.unexpected().isEmpty());
}

// Searches by object name through all levels below the window and returns null if nothing matches.
// Most callers use the result unchecked, so a renamed action crashes them; actions() checks it
// first.
QAction *TestZidIva::action(const QString &name) const
{
    // The window's own actions are its children, the commands' ones its grandchildren.
    return window->findChild<QAction *>(name);
}

namespace {

// Whether act is connected to command's trigger (the connection is taken away).
bool triggers(QAction *act, Command *command)
{
    // The command must exist and own the action before the connection is tried. disconnect()
    // returns true only if it removed something, so asking also changes the state: a second call
    // for the same pair gives false.
    return command && act->parent() == command &&
           QObject::disconnect(act, &QAction::triggered, command, &Command::trigger);
}

} // namespace

void TestZidIva::titleAndStatus()
{
    // windowTitle() gives back the raw string, with the [*] placeholder still in it.
    QCOMPARE(window->windowTitle(), QStringLiteral("untitled.txt[*] - velmora"));
    QVERIFY(!window->isWindowModified());
    // The native window behind windowHandle() is only there once the widget has been shown.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The title the platform shows: the [*] mark hidden while the document is unmodified.
    QCOMPARE(window->windowHandle()->title(), QStringLiteral("untitled.txt - velmora"));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

void TestZidIva::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("statusTip");

    // Turns the plain literals into the QString cells the columns ask for and uses the action name
    // as the row's tag too, so a failure names the action.
    const auto row = [](const char *name, const char *text, const char *icon, const char *shortcut, const char *tip) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(text) << QString::fromUtf8(icon)
                            << QString::fromUtf8(shortcut) << QString::fromUtf8(tip);
    };
    row("openAct", "&Open...", "fileopen.png", "Ctrl+O", "Open an existing file");
    row("saveAct", "&Save", "filesave.png", "Ctrl+S", "Save the current File");
    row("saveAsAct", "Save &As", "filesaveas.png", "", "Save the current File as...");
    row("printAct", "&Print", "fileprint.png", "Ctrl+P", "Print Document");
    row("quitAct", "&Quit", "exit.png", "Ctrl+Q", "Quit Program");
    row("pasteAct", "&Paste", "button_paste.png", "Ctrl+V", "Paste Text From Clipboard");
    row("cutAct", "Cu&t", "button_cut.png", "Ctrl+X", "Cut the current selection's contents to the clipboard");
    row("copyAct", "&Copy", "button_copy.png", "Ctrl+C", "Copy the current selection's contents to the clipboard");
    row("selectAllAct", "Select &All", "edit.png", "Ctrl+A", "Select the whole text");
    row("encryptAct", "&Encrypt", "encrypted.png", "Ctrl+E", "Encrypt Message");
    row("decryptAct", "&Decrypt", "decrypted.png", "Ctrl+D", "Decrypt Message");
    row("importFromFileAct", "&Import Key From File", "key_import.png", "Ctrl+I", "Import New Key From File");
    row("importFromEditAct", "Import Key From &Editor", "importkey_editor.png", "", "Import New Key From Editor");
    row("aboutAct", "&About", "help.png", "", "Show the application's About box");
}

void TestZidIva::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, iconFile);
    QFETCH(QString, shortcut);
    QFETCH(QString, statusTip);

    // The window's own nine above and Undo and Redo; every command owns its action.
    QCOMPARE(window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).size(), 11);
    // The object name is the key to the row: it finds the action here and picks the wiring check
    // further down.
    QAction *act = action(name);
    QVERIFY(act);
    QCOMPARE(act->text(), text);
    QCOMPARE(act->shortcut(), QKeySequence(shortcut));
    QCOMPARE(act->statusTip(), statusTip);
    QVERIFY(!act->isCheckable());
    QVERIFY(act->isEnabled());

    QVERIFY(!act->icon().isNull());
    // Loads the same file the action should use and renders it at the same size, so the two images
    // can be compared pixel by pixel.
    const QImage expected = QIcon(home->appDir() + QStringLiteral("/icons/") + iconFile).pixmap(32).toImage();
    // Without this check a missing file would give a null image, which equals another null image,
    // and the comparison would pass with no picture at all.
    QVERIFY(!expected.isNull());
    QCOMPARE(act->icon().pixmap(32).toImage(), expected);

    // disconnect() succeeds only for an existing connection to exactly that slot.
    auto *edit = window->findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    QVERIFY(edit);
    ZidIva *w = window.get();
    // Maps an action name to a check that removes its connection. The lambdas only run when
    // called, so building the map leaves the other actions alone. For the row "openAct" the call
    // takes away the link from triggered to ZidIva::open and returns true. This harms no later
    // row, because init() builds a new window for it.
    const QMap<QString, std::function<bool()>> wiring{
        {QStringLiteral("openAct"), [=] { return disconnect(act, &QAction::triggered, w, &ZidIva::open); }},
        {QStringLiteral("saveAct"), [=] { return disconnect(act, &QAction::triggered, w, &ZidIva::save); }},
        {QStringLiteral("saveAsAct"), [=] { return disconnect(act, &QAction::triggered, w, &ZidIva::saveAs); }},
        {QStringLiteral("printAct"), [=] { return disconnect(act, &QAction::triggered, w, &ZidIva::print); }},
        {QStringLiteral("quitAct"), [=] { return disconnect(act, &QAction::triggered, w, &QWidget::close); }},
        {QStringLiteral("pasteAct"),
         [=] { return disconnect(act, &QAction::triggered, edit, &QPlainTextEdit::paste); }},
        {QStringLiteral("cutAct"), [=] { return disconnect(act, &QAction::triggered, edit, &QPlainTextEdit::cut); }},
        {QStringLiteral("copyAct"), [=] { return disconnect(act, &QAction::triggered, edit, &QPlainTextEdit::copy); }},
        {QStringLiteral("selectAllAct"),
         [=] { return disconnect(act, &QAction::triggered, edit, &QPlainTextEdit::selectAll); }},
        // The window's slots trigger these commands.
        {QStringLiteral("encryptAct"), [=] { return triggers(act, w->command<EncryptCommand>()); }},
        {QStringLiteral("decryptAct"), [=] { return triggers(act, w->command<DecryptCommand>()); }},
        {QStringLiteral("importFromFileAct"), [=] { return triggers(act, w->command<ImportKeyFromFileCommand>()); }},
        {QStringLiteral("importFromEditAct"), [=] { return triggers(act, w->command<ImportKeyFromEditorCommand>()); }},
        {QStringLiteral("aboutAct"), [=] { return triggers(act, w->command<AboutCommand>()); }},
    };
    // value() on an unknown name would return an empty std::function, and calling that throws. A
    // new row in actions_data() therefore needs an entry in the map as well.
    QVERIFY(wiring.contains(name));
    QVERIFY(wiring.value(name)());
    // Connected once: the slot does not run twice per trigger.
    QVERIFY(!wiring.value(name)());
}

// Rows give the menu's position in the bar, its title and its whole content in order. Submenus
// stand by the object name of their entry, such as "clipboardMenu"; what is inside them is not
// compared.
void TestZidIva::menus_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries"); // action names, "-" for a separator

    const QString sep = QStringLiteral("-");
    QTest::newRow("File") << 0 << QStringLiteral("&File") << QStringList{QStringLiteral("openAct"),
                                                                         QStringLiteral("saveAct"),
                                                                         QStringLiteral("saveAsAct"),
                                                                         QStringLiteral("printAct"),
                                                                         sep,
                                                                         QStringLiteral("quitAct")};
    QTest::newRow("Edit, Copy before Cut")
        << 1 << QStringLiteral("&Edit") << QStringList{QStringLiteral("copyAct"),
                                                       QStringLiteral("cutAct"),
                                                       QStringLiteral("pasteAct"),
                                                       QStringLiteral("selectAllAct"),
                                                       sep,
                                                       QStringLiteral("undoAct"),
                                                       QStringLiteral("redoAct")};
    QTest::newRow("Crypt") << 2 << QStringLiteral("&Crypt")
                           << QStringList{QStringLiteral("encryptAct"),
                                          QStringLiteral("decryptAct"),
                                          sep,
                                          QStringLiteral("importFromFileAct"),
                                          QStringLiteral("importFromEditAct"),
                                          sep,
                                          QStringLiteral("verifyAct"),
                                          QStringLiteral("signAct"),
                                          QStringLiteral("encryptSignAct"),
                                          QStringLiteral("encryptPasswordAct"),
                                          sep,
                                          QStringLiteral("clipboardMenu"),
                                          sep,
                                          QStringLiteral("generateKeyAct"),
                                          QStringLiteral("exportKeyAct"),
                                          QStringLiteral("copyFingerprintAct"),
                                          QStringLiteral("backUpKeyAct"),
                                          QStringLiteral("keyDetailsAct"),
                                          QStringLiteral("certifyKeyAct"),
                                          sep,
                                          QStringLiteral("keyCareMenu"),
                                          sep,
                                          QStringLiteral("encryptFileAct"),
                                          QStringLiteral("decryptFileAct"),
                                          QStringLiteral("signFileAct"),
                                          QStringLiteral("verifyFileAct"),
                                          sep,
                                          QStringLiteral("findKeyAct"),
                                          QStringLiteral("keyListAct"),
                                          sep,
                                          QStringLiteral("networkMenu")};
    QTest::newRow("Help") << 3 << QStringLiteral("&Help") << QStringList{QStringLiteral("aboutAct")};
}

void TestZidIva::menus()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);

    const QList<QAction *> bar = window->menuBar()->actions();
    // Fails here when the count differs, before bar.at(index) could reach past the end.
    QCOMPARE(bar.size(), 4);
    QMenu *menu = bar.at(index)->menu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), title);
    // Flattens the menu into names, with "-" for separators, so that a single comparison catches a
    // missing, added or moved entry. The Help menu, for example, gives a list with just
    // "aboutAct".
    QStringList names;
    for (QAction *entry : menu->actions())
        names << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
    QCOMPARE(names, entries);
}

void TestZidIva::toolBars_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("File") << 0 << QStringLiteral("File")
                          << QStringList{QStringLiteral("encryptAct"), QStringLiteral("decryptAct")};
    QTest::newRow("Edit, no Cut") << 1 << QStringLiteral("Edit")
                                  << QStringList{QStringLiteral("copyAct"), QStringLiteral("pasteAct"),
                                                 QStringLiteral("selectAllAct")};
}

void TestZidIva::toolBars()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);

    // Tool bars get their final x position from the layout, which the sort below relies on, so the
    // window has to be on screen first.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    QCOMPARE(bars.size(), 2);
    // Both in the top area, left to right in the order they were added.
    std::sort(bars.begin(), bars.end(), [](QToolBar *a, QToolBar *b) { return a->x() < b->x(); });
    QToolBar *bar = bars.at(index);
    QCOMPARE(bar->windowTitle(), title);
    QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    QStringList names;
    for (QAction *button : bar->actions())
        names << button->objectName();
    QCOMPARE(names, buttons);
}

void TestZidIva::toolButtonsAndIconSize()
{
    QCOMPARE(window->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(window->iconSize(), QSize(32, 32));
}

void TestZidIva::keyDock()
{
    auto *dock = window->findChild<QDockWidget *>(QStringLiteral("keyDock"));
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for:"));
    QCOMPARE(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QCOMPARE(dock->widget(), window->findChild<KeyList *>(QStringLiteral("keyList")));
    // Two null pointers would pass the comparison above, so the widget is checked to exist as
    // well.
    QVERIFY(dock->widget());
}

void TestZidIva::clipboardCommands()
{
    auto *edit = window->findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    QVERIFY(edit);
    QCOMPARE(window->centralWidget(), edit);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A marker text: if copying did nothing, the clipboard would still hold "before" and the
    // comparison would fail. The editor's text has letters beyond ASCII to show that they survive
    // the round trip.
    clipboard->setText(QStringLiteral("before"));
    edit->setPlainText(QStringLiteral("Grüße, Ωμέγα"));

    action(QStringLiteral("selectAllAct"))->trigger();
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("Grüße, Ωμέγα"));
    action(QStringLiteral("copyAct"))->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("Grüße, Ωμέγα"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("Grüße, Ωμέγα"));

    // The copy left the very text that cut should put there, so the marker is set again. The
    // selection from selectAllAct still stands, and cutting it empties the editor.
    clipboard->setText(QStringLiteral("before"));
    action(QStringLiteral("cutAct"))->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("Grüße, Ωμέγα"));
    QCOMPARE(edit->toPlainText(), QString());

    // Pasting leaves the cursor behind the inserted text, so the second paste goes after the first
    // and the text appears twice in a row. It also shows that the clipboard keeps its content
    // after a paste.
    action(QStringLiteral("pasteAct"))->trigger();
    action(QStringLiteral("pasteAct"))->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Grüße, ΩμέγαGrüße, Ωμέγα"));
}

// The window's slots run the commands behind their actions: each shows its first box.
void TestZidIva::slotsTriggerCommands()
{
    // Four replies are queued before the first call, one for each slot, and all of them dismiss
    // the dialog. The slots may return before their dialog has come up, so the results are read
    // only after the window is idle.
    DialogAnswerer answerer;
    for (int i = 0; i < 4; ++i)
        answerer.enqueue(DialogAnswerer::reject());
    window->about();
    window->encrypt();
    window->decrypt();
    window->importKeyFromFile();
    QVERIFY(waitForIdle(window.get()));
    // No reply left over means that four dialogs came; the class list below also fixes their
    // order, which is that of the calls.
    QCOMPARE(answerer.pending(), 0);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    QCOMPARE(answerer.seenClasses(), (QStringList{QStringLiteral("QMessageBox"), QStringLiteral("QMessageBox"),
                                                  QStringLiteral("QMessageBox"), QStringLiteral("QFileDialog")}));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("About velmora"));
    // No key was selected in the new window, so encrypting stops at this box; the editor holds no
    // message either, which gives the decrypt box below.
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("No Key Selected"));
    QCOMPARE(answerer.seen().at(2).text, QStringLiteral("No OpenPGP message found in the text."));
}

void TestZidIva::quitClosesWindow()
{
    // A window that was never shown is not visible either, so without this step the last check
    // would pass even if quitting did nothing.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    action(QStringLiteral("quitAct"))->trigger();
    QVERIFY(!window->isVisible());
}

void TestZidIva::missingIconsDirectory()
{
    // The shared home has icons, so this test needs one of its own. It is declared before the
    // window and therefore outlives it.
    TestHome::Options options;
    options.withIcons = false;
    TestHome bare(options);
    QVERIFY(bare.isValid());
    ZidIva plain(bare.appDir());
    QVERIFY(waitForIdle(&plain));
    // The window's own actions and its commands'.
    const QList<QAction *> acts = plain.findChildren<QAction *>();
    // Guards the loop below, which would pass without checking anything if the list were empty.
    QVERIFY(acts.size() >= 16);
    for (QAction *act : acts)
        QVERIFY2(act->icon().isNull(), qPrintable(act->objectName()));
    // The window must still come up and report "Ready" without its pictures.
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(plain.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

void TestZidIva::missingEngine()
{
    TestHome::Options options;
    options.withEngine = false;
    TestHome bare(options);
    QVERIFY(bare.isValid());
    // Has to exist before the window, since the message is already expected once the constructor
    // has returned.
    MessageCapture messages;
    ZidIva plain(bare.appDir());
    // The expected text ends in the path that was tried, built from this home's directory in the
    // file system's encoding.
    QVERIFY(messages.contains("engine not found or not executable: " + QFile::encodeName(bare.appDir()) + "/bin/gpg"));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(plain.windowTitle(), QStringLiteral("untitled.txt[*] - velmora"));
    // The cause stays in sight beside "Ready".
    QCOMPARE(plain.statusBar()->currentMessage(), QStringLiteral("Ready"));
    auto *problem = plain.findChild<QLabel *>(QStringLiteral("problemLabel"));
    // isVisible() is true only when the window around the label is shown too, so this check has to
    // follow show(). The pointer is tested first in case there is no such label.
    QVERIFY(problem && problem->isVisible());
    // Only the start is compared, so the label may go on with details; on failure its whole text
    // is printed.
    QVERIFY2(problem->text().startsWith(QStringLiteral("engine not found or not executable")),
             qPrintable(problem->text()));
}

// Supplies main(), which creates the application object and runs the class above. The moc output
// is included below because a class with Q_OBJECT defined in a .cpp file needs its meta-object
// code in the same file.
QTEST_MAIN(TestZidIva)
#include "tst_zidiva.moc"
