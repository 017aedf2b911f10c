/*
 * Checks what assistive technology and a keyboard user get from the window: accessible names and
 * descriptions, the words spoken for key rows, the alert for a signature verdict, and where the
 * focus keys lead. One keyring is made in initTestCase() and shared, while each test function
 * builds its own window on it. A DialogAnswerer stands by during every test, and cleanup() fails
 * the test if a dialog came up unexpectedly. Accessible events are gathered in two file-level
 * lists, which init() empties.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "keytexts.h"
#include "testhome.h"
#include "testwindow.h"
#include "zidiva.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Entry i here belongs to entry i of seenObjects, so the two lists are always appended to and
// cleared together. They are globals because the update handler is a plain function that carries
// no context.
QList<QAccessible::Event> seenEvents;
QList<QObject *> seenObjects;

void noteEvent(QAccessibleEvent *event)
{
    seenEvents.append(event->type());
    seenObjects.append(event->object());
}

// An object without an accessible interface yields an empty string, so it counts as unnamed in the
// checks.
QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// What a screen reader and the keyboard alone meet in the window.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void namesInTheTree();
    void rowsSayTheirMarks();
    void verdictAnnounced();
    void focusChain_data();
    void focusChain();
    void tabInTheEditor();

private:
    // Shared by all test functions, so they must leave its keys as they are; they only list them
    // and sign with one.
    std::unique_ptr<TestHome> home;
    std::unique_ptr<DialogAnswerer> guard;
};

void TestAccessibility::initTestCase()
{
    // One key for each kind of row: Bob's is secret, Carol's public only, Dave's public and
    // sign-only. Bob's has no password, which lets verdictAnnounced() sign without a prompt.
    home = sharedKeyring({TestKeys::bobFile, TestKeys::carolFile, TestKeys::daveFile});
    QVERIFY(home);
}

void TestAccessibility::init()
{
    // Made anew for each test function and data row, so a stray dialog is charged to the test it
    // appeared in.
    guard = std::make_unique<DialogAnswerer>();
    seenEvents.clear();
    seenObjects.clear();
}

void TestAccessibility::cleanup()
{
    // Done here because a failed check leaves a test function early, and the handler would then
    // stay installed for the next one.
    QAccessible::installUpdateHandler(nullptr);
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestAccessibility::cleanupTestCase()
{
    home.reset();
}

// Every widget the keyboard reaches has a name in the accessible tree; a few need a description too.
void TestAccessibility::namesInTheTree()
{
    TestWindow w(home->appDir());
    w.window.activateWindow();
    // A widget gets keyboard focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QCOMPARE(nameOf(w.edit), QStringLiteral("Text"));
    auto *search = w.window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    QVERIFY(search);
    QCOMPARE(nameOf(search), QStringLiteral("Search keys"));
    QCOMPARE(nameOf(w.list), QStringLiteral("Keys"));
    for (QObject *object :
         {static_cast<QObject *>(w.edit), static_cast<QObject *>(search), static_cast<QObject *>(w.list)}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    }

    // Walking the tab chain from the editor round to it again: each stop has a name.
    QStringList unnamed;
    w.edit->setFocus();
    QWidget *stop = w.edit;
    QSet<QWidget *> seen;
    // The focus chain is a ring, so meeting a widget for the second time ends the walk; 200 is the
    // upper bound should that not happen.
    for (int i = 0; i < 200 && !seen.contains(stop); ++i) {
        seen.insert(stop);
        // The chain also holds widgets Tab passes over, such as hidden or disabled ones, and those
        // need no name. Offenders are collected so that one failure lists them all.
        if (stop->isVisible() && stop->isEnabled() && (stop->focusPolicy() & Qt::TabFocus) && nameOf(stop).isEmpty())
            unnamed << QLatin1String(stop->metaObject()->className()) + QLatin1Char(' ') + stop->objectName();
        stop = stop->nextInFocusChain();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    // Shows that the walk really went through the window and did not end near the editor.
    QVERIFY(seen.contains(w.list) && seen.contains(search));
}

// A row is read with the marks it shows: own key, not certified, cannot be encrypted to.
void TestAccessibility::rowsSayTheirMarks()
{
    TestWindow w(home->appDir());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.list);
    QVERIFY(list);
    QStringList spoken;
    for (int i = 0; i < list->childCount(); ++i)
        spoken << list->child(i)->text(QAccessible::Name);
    // Rows follow the engine's listing order, so an id's position here is its row number.
    const QStringList ids = home->keyIds();
    QCOMPARE(spoken.size(), ids.size());
    QCOMPARE(spoken.at(int(ids.indexOf(TestKeys::bob))), QStringLiteral("Bob Example <bob@example.org>, your own key"));
    QCOMPARE(spoken.at(int(ids.indexOf(TestKeys::carol))),
             QStringLiteral("Carol Example <carol@example.org>, not certified"));
    QVERIFY2(spoken.at(int(ids.indexOf(TestKeys::dave)))
                 .endsWith(QLatin1String(", not certified, cannot be encrypted to: the key has no subkey that can "
                                         "encrypt")),
             qPrintable(spoken.at(int(ids.indexOf(TestKeys::dave)))));
    // The tick box is the row's own state.
    QAccessibleInterface *carol = list->child(int(ids.indexOf(TestKeys::carol)));
    QVERIFY(carol->state().checkable);
    QVERIFY(!carol->state().checked);
    // The change is made on the item and read back through a freshly fetched accessible row, which
    // ties the two together.
    w.list->item(int(ids.indexOf(TestKeys::carol)))->setCheckState(Qt::Checked);
    QVERIFY(list->child(int(ids.indexOf(TestKeys::carol)))->state().checked);

    // The expiry warning's sign, in words.
    KeyInfo peer;
    peer.name = QStringLiteral("Bob Peer");
    peer.email = QStringLiteral("bob@example.org");
    peer.canEncrypt = true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // That is 9 days and 23 hours ahead and must be spoken as 10 days, so a day already begun
    // counts. Passing the same now to keySpokenText() keeps the result independent of the clock.
    peer.expires = now.addSecs(10 * 86400 - 3600);
    QCOMPARE(keySpokenText(peer, now), QStringLiteral("Bob Peer <bob@example.org>, not certified, expires in 10 days"));
    // The same key turned into an own, expired one: "your own key" replaces "not certified", and
    // the expiry moves from a warning into the reason it cannot be encrypted to.
    peer.hasSecretKey = true;
    peer.expires = now.addDays(-2);
    peer.expired = true;
    peer.canEncrypt = false;
    QCOMPARE(keySpokenText(peer, now),
             QStringLiteral("Bob Peer <bob@example.org>, your own key, cannot be encrypted to: the key expired on %1")
                 .arg(peer.expires.date().toString(Qt::ISODate)));
}

// The verdict bar has a name, says what it shows, and sends its alert as it appears.
void TestAccessibility::verdictAnnounced()
{
    TestWindow w(home->appDir());
    QByteArray signedText;
    QVERIFY(home->gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"), TestKeys::bob,
                       QStringLiteral("--clearsign")},
                      "Meet me at noon.\n", &signedText) == 0);
    w.edit->setPlainText(QString::fromUtf8(signedText));
    // Installed only once the window is up and the text is set, so events from building them are
    // not recorded.
    QAccessible::installUpdateHandler(noteEvent);
    w.trigger("verifyAct");
    auto *bar = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    QVERIFY(bar && bar->isVisible());
    // Qt hands events on only while assistive technology is active, which the offscreen platform never is.
    if (QAccessible::isActive()) {
        // The first alert recorded must come from the bar itself; the index fits both lists.
        const qsizetype alert = seenEvents.indexOf(QAccessible::Alert);
        QVERIFY(alert >= 0);
        QCOMPARE(seenObjects.at(alert), bar);
    }
    QCOMPARE(nameOf(bar), QStringLiteral("Signature check"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    QVERIFY2(iface->text(QAccessible::Description).contains(QLatin1String("signature")),
             qPrintable(iface->text(QAccessible::Description)));
    QStringList buttons;
    for (QAbstractButton *button : bar->findChildren<QAbstractButton *>())
        buttons << nameOf(button);
    QVERIFY2(buttons.contains(QStringLiteral("Hide the signature check")), qPrintable(buttons.join(QLatin1Char('|'))));
}

void TestAccessibility::focusChain_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys"); // F6 forward, S Shift+F6, F Ctrl+F, T Ctrl+Tab
    // One object name for each character in keys: the widget that has focus after that press.
    QTest::addColumn<QStringList>("stops");
    const QString edit = QStringLiteral("edit"), search = QStringLiteral("keyFilter"),
                  list = QStringLiteral("listWidget");
    // The fourth press repeats the first stop, which shows that the round goes on after returning
    // to the editor.
    QTest::newRow("F6 round") << edit << QStringLiteral("6666") << QStringList{search, list, edit, search};
    QTest::newRow("Shift+F6 round") << edit << QStringLiteral("SSS") << QStringList{list, search, edit};
    // The start lies outside the three stops of the round, and F6 leads from there to the editor.
    QTest::newRow("F6 from a tick box") << QStringLiteral("tickedOnly") << QStringLiteral("6") << QStringList{edit};
    QTest::newRow("Ctrl+F from the editor") << edit << QStringLiteral("F") << QStringList{search};
    QTest::newRow("Ctrl+F from the list") << list << QStringLiteral("F") << QStringList{search};
    QTest::newRow("Ctrl+Tab leaves the editor") << edit << QStringLiteral("T") << QStringList{search};
}

// F6 and Shift+F6 go round the editor, the key search and the key list; Ctrl+F finds the
// search from anywhere; Ctrl+Tab leaves the editor.
void TestAccessibility::focusChain()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QStringList, stops);
    TestWindow w(home->appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    auto *first = w.window.findChild<QWidget *>(start);
    QVERIFY(first);
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    QStringList reached;
    for (const QChar key : keys) {
        // Each key goes to whichever widget has focus now, as from a real keyboard, so every press
        // starts where the last one ended.
        QWidget *at = QApplication::focusWidget();
        QVERIFY(at);
        // Any character other than 6, S and F is sent as Ctrl+Tab.
        if (key == QLatin1Char('6'))
            QTest::keyClick(at, Qt::Key_F6);
        else if (key == QLatin1Char('S'))
            QTest::keyClick(at, Qt::Key_F6, Qt::ShiftModifier);
        else if (key == QLatin1Char('F'))
            QTest::keySequence(at, QKeySequence::Find);
        else
            QTest::keyClick(at, Qt::Key_Tab, Qt::ControlModifier);
        // With no focus widget an empty name is recorded, so the comparison of stops fails and
        // shows at which press it was lost.
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    QCOMPARE(reached, stops);
    // The shortcuts must not type either; Ctrl+Tab in particular must leave no tab behind.
    QCOMPARE(w.edit->toPlainText(), QString());
}

// Tab still types a tab.
void TestAccessibility::tabInTheEditor()
{
    TestWindow w(home->appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setFocus();
    QTest::keyClicks(w.edit, QStringLiteral("a"));
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QTest::keyClicks(w.edit, QStringLiteral("b"));
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("a\tb"));
    // The keys are sent straight to the editor wherever the focus is, so the text alone would not
    // show that Tab kept it there.
    QVERIFY(w.edit->hasFocus());
}

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
