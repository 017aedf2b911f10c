/*
 * Exercises the key list panel against throwaway GnuPG homes, alone and docked in the ZidIva
 * window: listing, search, ticks, deletion, context menu, keyboard, stored layout and live
 * refresh. Tests of the panel alone mostly build a Panel, which imports four fixed keys so that
 * row numbers can stand for keys; window tests build their own TestHome and wait for the
 * background work to go idle before looking. Modal questions are answered by a DialogAnswerer set
 * up before the action that opens them, since that action returns only after the answer. A second
 * answerer, renewed around each test, turns an unforeseen dialog into a failure.
 */
#include "commands/command.h"
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "keylist.h"
#include "keysearch.h"
#include "operationrunner.h"
#include "recipients.h"
#include "testhome.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

// The expected row texts, user id as displayed. They are compared whole, so a change in how a row
// is composed shows up here first.
const QString aliceRow = QStringLiteral("Alice Example <alice@example.org>");
const QString carolRow = QStringLiteral("Carol Example <carol@example.org>");
const QString juergenRow = QStringLiteral("J\u00fcrgen M\u00fcller <juergen@example.org>");
// GPGME splits "<b>Mallory</b> <mallory@example.org>" at its first "<".
const QString malloryRow = QStringLiteral("Mallory <b>");
// Looked for inside the question's text, not compared with the whole of it.
const QString secretWarning = QStringLiteral("A secret key is among them.");

// A keyring of alice (secret), carol, juergen and mallory (secret), in that row order,
// and a panel showing it.
struct Panel
{
    // Leaves the object half built when the home or the import fails: context stays null and the
    // widget pointers too, so a test has to check isValid() before it touches anything else.
    Panel()
    {
        if (!home.isValid() ||
            !home.importKeys({TestKeys::aliceFile, TestKeys::carolFile, TestKeys::juergenFile, TestKeys::malloryFile}))
            return;
        context = std::make_unique<CryptContext>(home.appDir());
        // The icon path goes in before the context, because the rows are already there when
        // setCryptContext() returns and rows() expects a loaded icon on alice's.
        keyList.setIconPath(home.appDir() + QStringLiteral("/icons/"));
        keyList.setCryptContext(context.get());
        // The widgets are private to the panel and reached by object name. Renaming one in the
        // panel still compiles, but makes isValid() false here.
        list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
        button = keyList.findChild<QPushButton *>(QStringLiteral("deleteButton"));
        action = keyList.findChild<QAction *>(QStringLiteral("deleteKeyAct"));
        filter = keyList.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
        count = keyList.findChild<QLabel *>(QStringLiteral("keyCount"));
        tickedOnly = keyList.findChild<QCheckBox *>(QStringLiteral("tickedOnly"));
    }
    // A context exists only once the home was valid and the keys were imported, so this one test
    // covers the early return of the constructor as well.
    bool isValid() const { return context && list && button && action && filter && count && tickedOnly; }

    // Asks for the row's own hidden flag, which the search sets, so it works on a panel that was
    // never shown on the screen.
    QStringList shownRows() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                texts << list->item(row)->text();
        }
        return texts;
    }
    // Counts hidden rows too: a tick on a key the search hides is still a tick.
    QList<int> tickedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->checkState() == Qt::Checked)
                rows << row;
        }
        return rows;
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
    // Adds ticks and takes none away: after tick({2, 0}) a tick({1, 3}) leaves all four rows
    // ticked.
    void tick(const QList<int> &rows)
    {
        for (int row : rows)
            list->item(row)->setCheckState(Qt::Checked);
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // panel goes before the context it was given a plain pointer to, and the context before the
    // home directory it works in.
    TestHome home;
    std::unique_ptr<CryptContext> context;
    KeyList keyList;
    // Owned by keyList as its children; null until the constructor has found them.
    QListWidget *list = nullptr;
    QPushButton *button = nullptr;
    QAction *action = nullptr;
    QLineEdit *filter = nullptr;
    QLabel *count = nullptr;
    QCheckBox *tickedOnly = nullptr;
};

// Gives null when the window has no action of that name, so callers verify the result before using
// it.
QAction *windowAction(const ZidIva &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, and init() and cleanup() run around each test function and
// each row of its table.
class TestKeyList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rows();
    void emptyKeyring();
    void checkedAndSelectedInRowOrder();
    void deleteWithConfirmation_data();
    void deleteWithConfirmation();
    void nothingToDeleteAsksNothing_data();
    void nothingToDeleteAsksNothing();
    void manyKeysFitTheScreen();
    void rowsLineUpAndElide();
    void contextMenu();
    void filledDockInMainWindow();
    void deleteThroughWindow();
    void search_data();
    void search();
    void searchFolding_data();
    void searchFolding();
    void countAndTickedOnly();
    void keyboard();
    void hiddenRowsUntouched_data();
    void hiddenRowsUntouched();
    void hiddenTicksCounted();
    void keyCommandsInContextMenu();
    void dockComesBack();
    void layoutRemembered();
    void keyringSeenLive();
    void firstListingBeforeThePanel();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

// A fresh guard each time, so that a dialog left over from one row of a table is not counted
// against the next.
void TestKeyList::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestKeyList::cleanup()
{
    // Hands back a description of what the guard had to answer; empty means that no unexpected
    // dialog came up. A failure here fails the test that has just run.
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

// Checks the freshly filled list: row order, icon for a secret key, flags, and no tick or
// highlight to begin with.
void TestKeyList::rows()
{
    Panel panel;
    QVERIFY(panel.isValid());
    QCOMPARE(panel.rowTexts(), (QStringList{aliceRow, carolRow, juergenRow, malloryRow}));
    // By row: alice and mallory have secret keys and carry the icon, carol and juergen have public
    // keys only.
    const QList<bool> withIcon{true, false, false, true};
    for (int row = 0; row < panel.list->count(); ++row) {
        const QListWidgetItem *item = panel.list->item(row);
        // 0x31 is selectable (0x01), user checkable (0x10) and enabled (0x20) together. Comparing
        // the whole value also rules out editing and dragging.
        QCOMPARE(int(item->flags()), 0x31);
        QCOMPARE(item->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Asks whether the row has any decoration set at all, not whether the icon can be drawn;
        // rowsLineUpAndElide() relies on the same distinction.
        QCOMPARE(item->data(Qt::DecorationRole).isValid(), withIcon.at(row));
        QCOMPARE(item->isSelected(), false);
    }
    // A decoration can be set and still be an empty icon, for instance when the file is not found
    // under the icon path, so one is checked for real content.
    QVERIFY(!panel.list->item(0)->icon().isNull());

    panel.tick({0, 1, 2, 3});
    // With every row ticked, the ids have to come in the order the keyring lists them. Later tests
    // depend on this match between row numbers and ids.
    QCOMPARE(panel.keyList.checkedKeyIds(), panel.home.keyIds(false));
}

// Builds the pieces by hand, as Panel would import keys. Both ways to delete must return quietly
// when there is no row at all.
void TestKeyList::emptyKeyring()
{
    TestHome home;
    QVERIFY(home.isValid());
    CryptContext context(home.appDir());
    KeyList keyList;
    keyList.setCryptContext(&context);
    auto *list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    QVERIFY(keyList.checkedKeyIds().isEmpty());
    QVERIFY(keyList.selectedKeyIds().isEmpty());

    // No answer is queued, so a question from either call would be recorded as seen or unexpected
    // and fail the checks below.
    DialogAnswerer answerer;
    keyList.deleteKeys();
    keyList.deleteKey();
    QCOMPARE(list->count(), 0);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestKeyList::checkedAndSelectedInRowOrder()
{
    Panel panel;
    QVERIFY(panel.isValid());
    // Ticked out of order on purpose: rows 3, 0, 2 must come back as 0, 2, 3, that is alice,
    // juergen, mallory. The highlight on carol must not leak into the ticked ids, nor the ticks
    // into the highlighted ones.
    panel.tick({3, 0, 2});
    panel.list->item(1)->setSelected(true);
    QCOMPARE(panel.keyList.checkedKeyIds(), (QStringList{TestKeys::alice, TestKeys::juergen, TestKeys::mallory}));
    QCOMPARE(panel.keyList.selectedKeyIds(), QStringList{TestKeys::carol});
}

// The button deletes the ticked rows and the menu entry the highlighted one. A highlighted value
// of -1 means no highlight; named holds the rows the question must list, in row order.
void TestKeyList::deleteWithConfirmation_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("warnsOfSecret");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QList<int>>("tickedAfter");

    // The highlighted, unticked carol is not the button's business.
    QTest::newRow("button, yes") << false << QList<int>{0, 2} << 1 << int(QMessageBox::Yes)
                                 << QStringList{aliceRow, juergenRow} << true << QStringList{carolRow, malloryRow}
                                 << QList<int>{};
    // Ticked as 2, 0, but named alice first: the question follows the rows, not the order of
    // ticking. After No both ticks are still there.
    QTest::newRow("button, no") << false << QList<int>{2, 0} << 1 << int(QMessageBox::No)
                                << QStringList{aliceRow, juergenRow} << true
                                << QStringList{aliceRow, carolRow, juergenRow, malloryRow} << QList<int>{0, 2};
    // Neither carol nor juergen has a secret key, so the warning must be missing from the
    // question.
    QTest::newRow("button, public keys only")
        << false << QList<int>{1, 2} << -1 << int(QMessageBox::Yes) << QStringList{carolRow, juergenRow} << false
        << QStringList{aliceRow, malloryRow} << QList<int>{};
    // This name contains what looks like a tag. It has to appear letter for letter in the
    // question, which only works when the text is not taken for HTML.
    QTest::newRow("button, HTML-like user id")
        << false << QList<int>{3} << -1 << int(QMessageBox::Yes) << QStringList{malloryRow} << true
        << QStringList{aliceRow, carolRow, juergenRow} << QList<int>{};
    // Only the highlighted row goes, ticked or not; the other ticks are cleared by the rebuild.
    QTest::newRow("menu, yes") << true << QList<int>{0, 2} << 2 << int(QMessageBox::Yes) << QStringList{juergenRow}
                               << false << QStringList{aliceRow, carolRow, malloryRow} << QList<int>{};
    // The reverse of the button's case: carol is ticked but not asked about, alice is highlighted
    // and named. Refusing leaves carol's tick alone.
    QTest::newRow("menu, no") << true << QList<int>{1} << 0 << int(QMessageBox::No) << QStringList{aliceRow} << true
                              << QStringList{aliceRow, carolRow, juergenRow, malloryRow} << QList<int>{1};
}

// Runs one deletion up to its answer, then compares three things with the table: what the question
// said, what the list shows, and what is left in the keyring.
void TestKeyList::deleteWithConfirmation()
{
    QFETCH(bool, fromMenu);
    QFETCH(QList<int>, ticked);
    QFETCH(int, highlighted);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    QFETCH(bool, warnsOfSecret);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QList<int>, tickedAfter);

    Panel panel;
    QVERIFY(panel.isValid());
    // Taken before the action, to prove after a No that the keyring is unchanged.
    const QStringList idsBefore = panel.home.keyIds(false);
    panel.tick(ticked);
    if (highlighted >= 0)
        panel.list->item(highlighted)->setSelected(true);

    // Has to exist, with its answer queued, before the action is triggered: the question is modal
    // and trigger() or click() does not return until it is closed.
    DialogAnswerer answerer;
    // Starting values that would fail the checks below, so that they also fail when the dialog
    // turns out not to be a message box.
    Qt::TextFormat format = Qt::AutoText;
    bool noIsDefault = false;
    // Captures by reference, which holds because the dialog opens and closes within trigger() or
    // click() below, while these variables are alive.
    answerer.enqueue([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box) {
            // Read before the button is pressed; afterwards the box is closed and may be gone.
            format = box->textFormat();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        }
        DialogAnswerer::press(QMessageBox::StandardButton(answer))(w);
    });
    if (fromMenu)
        panel.action->trigger();
    else
        panel.button->click();

    // One question for the whole set of keys, not one for each key.
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(0).className, QStringLiteral("QMessageBox"));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Delete Keys"));
    const QString text = answerer.seen().at(0).text;
    // The keys are listed in the details, apart from the question itself, so names and warning are
    // checked in different strings.
    const QString names = answerer.seen().at(0).details;
    // Checks both directions: a named row must be listed, and a row that is not named must be
    // absent, such as the highlighted carol in the button's cases.
    for (const QString &row : {aliceRow, carolRow, juergenRow, malloryRow})
        QCOMPARE(names.contains(row), named.contains(row));
    // Tests the order and serves single keys too. With two names the first must stand before the
    // last; with one, both positions are equal, so the left side is false and so is 1 > 1.
    QCOMPARE(names.indexOf(named.first()) < names.indexOf(named.last()), named.size() > 1);
    QCOMPARE(text.contains(secretWarning), warnsOfSecret);
    QVERIFY(text.startsWith(QLatin1String("Delete these keys from the keyring?")));
    // As plain text a user id such as mallory's shows its angle brackets instead of being
    // rendered.
    QCOMPARE(format, Qt::PlainText);
    // Pressing Enter without reading must not delete anything.
    QVERIFY(noIsDefault);

    QCOMPARE(panel.rowTexts(), rowsAfter);
    // Collected from the rebuilt list: after Yes no tick is left, after No the old ones are.
    QList<int> nowTicked;
    for (int row = 0; row < panel.list->count(); ++row) {
        if (panel.list->item(row)->checkState() == Qt::Checked)
            nowTicked << row;
    }
    QCOMPARE(nowTicked, tickedAfter);

    QCOMPARE(panel.home.keyIds(false).size(), rowsAfter.size());
    if (answer == QMessageBox::No)
        QCOMPARE(panel.home.keyIds(false), idsBefore);
    // Secret keys go with their public keys: exactly the remaining rows with an icon.
    QStringList secretLeft;
    // Pairs ids with rows by position, which is valid because the list and the keyring have the
    // same order. After "button, yes" the rows are carol and mallory; only mallory has the icon,
    // so her id alone must remain among the secret keys.
    const QStringList idsAfter = panel.home.keyIds(false);
    for (int row = 0; row < panel.list->count(); ++row) {
        if (panel.list->item(row)->data(Qt::DecorationRole).isValid())
            secretLeft << idsAfter.at(row);
    }
    QCOMPARE(panel.home.keyIds(true), secretLeft);
}

// Each case marks a key in the way the other command uses, so the command itself has nothing to
// work on.
void TestKeyList::nothingToDeleteAsksNothing_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button with only a highlighted row") << false;
    QTest::newRow("menu with only ticked rows") << true;
}

// The button must not fall back on the highlighted row, nor the menu entry on the ticked ones. No
// question comes and the keyring stays as it was.
void TestKeyList::nothingToDeleteAsksNothing()
{
    QFETCH(bool, fromMenu);

    Panel panel;
    QVERIFY(panel.isValid());
    const QStringList idsBefore = panel.home.keyIds(false);
    if (fromMenu)
        panel.tick({0, 1});
    else
        panel.list->item(1)->setSelected(true);

    // Nothing is queued here either; seen() and unexpected() both have to stay empty.
    DialogAnswerer answerer;
    if (fromMenu)
        panel.action->trigger();
    else
        panel.button->click();

    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(panel.home.keyIds(false), idsBefore);
    // Rebuilt all the same: no tick and no highlight is left.
    QCOMPARE(panel.list->count(), 4);
    QVERIFY(panel.keyList.checkedKeyIds().isEmpty());
    QVERIFY(panel.keyList.selectedKeyIds().isEmpty());
}

// The question for many keys stays on the screen, its buttons in reach, the keys listed in a scrolling view.
void TestKeyList::manyKeysFitTheScreen()
{
    // Uses a ready-made keyring because importing or generating this many keys would not fit
    // Panel's fixed set of four.
    TestHome home;
    QVERIFY(home.isValid());
    // Eighty key pairs "Many 0" to "Many 79".
    QVERIFY(home.useKeyring(QStringLiteral("many-keys")));
    CryptContext context(home.appDir());
    KeyList keyList;
    keyList.setCryptContext(&context);
    auto *list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QCOMPARE(list->count(), 80);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Checked);

    // The geometry can only be measured while the question is open, so the callback copies what it
    // needs into these variables before it presses No.
    DialogAnswerer answerer;
    QRect box;
    QRect screen;
    bool listShown = false;
    answerer.enqueue([&](QWidget *w) {
        // The frame's geometry includes the title bar, and the available geometry leaves out
        // panels and docks, so the two are compared as the user would see them.
        box = w->frameGeometry();
        screen = w->screen()->availableGeometry();
        for (QWidget *child : w->findChildren<QWidget *>()) {
            auto *view = qobject_cast<QAbstractScrollArea *>(child);
            // A scroll area counts only when it is visible and has some height; one that is folded
            // away would leave the user without the list of keys.
            listShown = listShown || (view && view->isVisible() && view->height() > 0);
        }
        DialogAnswerer::press(QMessageBox::No)(w);
    });
    keyList.deleteKeys();

    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.unexpected().isEmpty());
    // Eighty keys, one on each line and no line break after the last, make 79 breaks.
    QCOMPARE(answerer.seen().at(0).details.count(QLatin1Char('\n')), 79);
    QVERIFY2(box.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(box.height()).arg(screen.height())));
    QVERIFY(listShown);
    // No was pressed, so all the rows remain.
    QCOMPARE(list->count(), 80);
}

// Rows with and without the key icon start their text at the same place; a narrow dock shortens them.
void TestKeyList::rowsLineUpAndElide()
{
    Panel panel;
    QVERIFY(panel.isValid());
    QVERIFY(!panel.list->item(1)->data(Qt::DecorationRole).isValid());
    // The delegate is asked directly for the size of a row, with options close to those of the
    // view, so the first part needs no visible window.
    QStyleOptionViewItem option;
    option.initFrom(panel.list);
    // An unset icon size is invalid in Qt, so 16 by 16 stands in for it.
    option.decorationSize = panel.list->iconSize().isValid() ? panel.list->iconSize() : QSize(16, 16);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    // What a row needs besides its text: check box, icon space and margins. If a row without an
    // icon reserved no room for one, its value would be smaller by about the icon's width, and its
    // text would start further left.
    const auto space = [&](int row) {
        const QModelIndex index = panel.list->model()->index(row, 0);
        const int width = panel.list->itemDelegate()->sizeHint(option, index).width();
        return width - panel.list->fontMetrics().horizontalAdvance(panel.list->item(row)->text());
    };
    // carol, public only, beside alice's key pair; a pixel apart from rounding the text width
    QVERIFY2(qAbs(space(1) - space(0)) <= 1, qPrintable(QStringLiteral("%1 and %2").arg(space(1)).arg(space(0))));

    // Far narrower than the user ids, to force shortening. The view's real width is known only
    // after the window has been shown.
    panel.keyList.resize(120, 300);
    panel.keyList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel.keyList));
    QVERIFY(!panel.list->horizontalScrollBar()->isVisible());
    // Elided in the middle, a user id keeps both the start of the name and the end of the address.
    QCOMPARE(panel.list->textElideMode(), Qt::ElideMiddle);
    // Every row within the view, so that a long user id is shortened rather than cut off.
    const int viewWidth = panel.list->viewport()->width();
    for (int row = 0; row < panel.list->count(); ++row) {
        const QRect rect = panel.list->visualItemRect(panel.list->item(row));
        // QRect::right() is the last pixel inside the rectangle, so in a view 100 wide the
        // greatest allowed value is 99; hence less than, not less or equal.
        QVERIFY2(rect.right() < viewWidth,
                 qPrintable(
                     QStringLiteral("row %1 ends at %2 in a view %3 wide").arg(row).arg(rect.right()).arg(viewWidth)));
    }
}

// The context menu runs an event loop of its own, so sendEvent() returns only when the menu is
// closed. A timer started beforehand fires inside that loop, notes the entries and closes the
// menu.
void TestKeyList::contextMenu()
{
    Panel panel;
    QVERIFY(panel.isValid());

    QList<QAction *> shown;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // Taken before close(), as the menu may not outlive it. The actions themselves belong
            // to the panel and can be compared afterwards.
            shown = menu->actions();
            menu->close();
        }
    });
    poll.start();
    // Sent to the panel itself with made-up positions; no window has to be on the screen for it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50));
    QApplication::sendEvent(&panel.keyList, &event);
    poll.stop();

    QCOMPARE(shown, QList<QAction *>{panel.action});
    QCOMPARE(panel.action->text(), QStringLiteral("Delete Key"));
    QCOMPARE(panel.action->statusTip(), QStringLiteral("Delete the selected keys"));
    // Closing the menu without choosing anything must not have deleted a row.
    QCOMPARE(panel.list->count(), 4);
}

// The panel as the window sets it up: in the dock on the right, movable to the left, and filled
// from the keyring without any further call.
void TestKeyList::filledDockInMainWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    ZidIva window(home.appDir());
    // The window lists its keys in the background; before it is idle the list may still be empty.
    QVERIFY(waitForIdle(&window));

    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("keyDock"));
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for:"));
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto *keyList = qobject_cast<KeyList *>(dock->widget());
    QVERIFY(keyList);
    auto *list = keyList->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), aliceRow);
    QVERIFY(list->item(0)->data(Qt::DecorationRole).isValid());
    QVERIFY(!list->item(1)->data(Qt::DecorationRole).isValid());
}

// Deletion with the window's runner behind the panel. Unlike in the tests with Panel, the list is
// not up to date when the click returns.
void TestKeyList::deleteThroughWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    ZidIva window(home.appDir());
    QVERIFY(waitForIdle(&window));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *button = window.findChild<QPushButton *>(QStringLiteral("deleteButton"));
    QVERIFY(list && button);
    QCOMPARE(list->count(), 2);
    list->item(1)->setCheckState(Qt::Checked);

    DialogAnswerer answerer;
    // Queued before the click, which itself waits for the answer to the question.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    QTest::mouseClick(button, Qt::LeftButton);
    // Deleted and listed again in the background, the button waiting meanwhile.
    QVERIFY(waitForBusy(&window));
    QVERIFY(!button->isEnabled());
    QVERIFY(waitForIdle(&window));
    QVERIFY(button->isEnabled());
    QCOMPARE(answerer.seen().size(), 1);
    // The keyring is read afresh from the home, so a row that merely vanished from the list would
    // not pass.
    QCOMPARE(home.keyIds(), QStringList{TestKeys::alice});
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), aliceRow);
}

// Each entry pairs a typed text with the rows that must stay visible, in row order. The matching
// works on words, ignores case and accents, and covers name, address and key id.
void TestKeyList::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{aliceRow, carolRow, juergenRow, malloryRow};
    QTest::newRow("nothing typed") << QString() << all;
    // Blanks separate words, so blanks alone give no word to look for and hide nothing.
    QTest::newRow("blanks only") << QStringLiteral("   ") << all;
    QTest::newRow("name") << QStringLiteral("alice") << QStringList{aliceRow};
    // Matches although the words stand in another order than in the name and two blanks lie
    // between them.
    QTest::newRow("any case, two words") << QStringLiteral("EXAMPLE  Carol") << QStringList{carolRow};
    // Each word finds a row, but no row has both.
    QTest::newRow("every word must match") << QStringLiteral("alice carol") << QStringList{};
    QTest::newRow("without the accent") << QStringLiteral("jurgen muller") << QStringList{juergenRow};
    QTest::newRow("with the accent") << QStringLiteral("M\u00fcller") << QStringList{juergenRow};
    QTest::newRow("umlaut spelt out") << QStringLiteral("mueller") << QStringList{juergenRow};
    QTest::newRow("e-mail") << QStringLiteral("carol@example.org") << QStringList{carolRow};
    // Typed in lower case here; the next entry puts the usual 0x in front. Both forms have to lead
    // to the key.
    QTest::newRow("key id") << TestKeys::carol.toLower() << QStringList{carolRow};
    QTest::newRow("key id with 0x") << QStringLiteral("0x") + TestKeys::mallory << QStringList{malloryRow};
    QTest::newRow("another name") << QStringLiteral("MALLORY") << QStringList{malloryRow};
    QTest::newRow("no such key") << QStringLiteral("nobody") << QStringList{};
}

// The search hides rows and nothing else: rows, order, flags, ticks and the listed ids stay.
void TestKeyList::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);

    Panel panel;
    QVERIFY(panel.isValid());
    QCOMPARE(panel.filter->placeholderText(), QStringLiteral("Search keys"));
    // All ticked, so that the ids can be compared with the whole keyring whatever the search
    // hides.
    panel.tick({0, 1, 2, 3});
    panel.list->item(0)->setSelected(true);
    panel.filter->setText(typed);
    QCOMPARE(panel.shownRows(), shown);

    QCOMPARE(panel.rowTexts(), (QStringList{aliceRow, carolRow, juergenRow, malloryRow}));
    for (int row = 0; row < panel.list->count(); ++row)
        QCOMPARE(int(panel.list->item(row)->flags()), 0x31);
    QCOMPARE(panel.keyList.checkedKeyIds(), panel.home.keyIds(false));
    // A hidden row loses its highlight: no command may work on a key out of sight.
    QCOMPARE(panel.keyList.selectedKeyIds().isEmpty(), !shown.contains(aliceRow));

    // Escape in the field empties the search, which brings back all the rows.
    QTest::keyClick(panel.filter, Qt::Key_Escape);
    QVERIFY(panel.filter->text().isEmpty());
    QCOMPARE(panel.shownRows(), panel.rowTexts());
}

// Cases that the four imported keys do not cover, tried on the search functions alone.
void TestKeyList::searchFolding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");

    QTest::newRow("sharp s typed as ss") << QStringLiteral("Anne Stra\u00dfer") << QStringLiteral("strasser") << true;
    // Folding goes both ways: the typed word becomes "strasse", which is the beginning of
    // "strasser".
    QTest::newRow("sharp s typed as it is") << QStringLiteral("Anne Strasser") << QStringLiteral("Stra\u00dfe") << true;
    QTest::newRow("accented capitals") << QStringLiteral("\u00c9LODIE") << QStringLiteral("elodie") << true;
    QTest::newRow("Cyrillic, any case") << QStringLiteral("\u041e\u043b\u0435\u0433")
                                        << QStringLiteral("\u043e\u043b\u0435\u0433") << true;
    QTest::newRow("spelt-out umlaut only where there is one")
        << QStringLiteral("Anne Muller") << QStringLiteral("mueller") << false;
    // "anne" is in the name and "mail.test" in the address; the words need not be found in the
    // same field.
    QTest::newRow("words across name and address")
        << QStringLiteral("Anne") << QStringLiteral("anne mail.test") << true;
}

// Needs neither keyring nor panel: a KeyInfo filled by hand goes through the same steps of
// building the text, splitting the words and matching.
void TestKeyList::searchFolding()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, found);

    KeyInfo key;
    key.name = name;
    key.email = QStringLiteral("someone@mail.test");
    key.keyId = TestKeys::carol;
    QCOMPARE(matchesAllWords(keySearchText(key), searchWords(typed)), found);
}

void TestKeyList::countAndTickedOnly()
{
    Panel panel;
    QVERIFY(panel.isValid());
    QCOMPARE(panel.count->text(), QStringLiteral("4 keys, none ticked"));
    // User ids come from other people's keys, so the label must not interpret them as markup.
    QCOMPARE(panel.count->textFormat(), Qt::PlainText);
    panel.tick({2, 0});
    // Named in row order although row 2 was ticked first. U+2068 and U+2069 isolate each name, so
    // that its writing direction cannot disturb the text around it.
    QCOMPARE(panel.count->text(),
             QStringLiteral("4 keys, 2 ticked: \u2068Alice Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069"));
    // Only carol's row stays visible. The ticks of alice and juergen remain and are still named,
    // now with a note that they are hidden.
    panel.filter->setText(QStringLiteral("carol"));
    QCOMPARE(panel.count->text(), QStringLiteral("1 of 4 keys shown, 2 ticked, 2 of them hidden by the search: "
                                                 "\u2068Alice Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069"));
    panel.filter->clear();
    panel.tick({1, 3});
    // At most three names are written out; with four ticked, the rest becomes "and 1 more".
    QCOMPARE(panel.count->text(), QStringLiteral("4 keys, 4 ticked: \u2068Alice Example\u2069, \u2068Carol "
                                                 "Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069 and 1 more"));

    panel.list->item(1)->setCheckState(Qt::Unchecked);
    panel.tickedOnly->setChecked(true);
    QCOMPARE(panel.shownRows(), (QStringList{aliceRow, juergenRow, malloryRow}));
    panel.filter->setText(QStringLiteral("LL"));
    QCOMPARE(panel.shownRows(), (QStringList{juergenRow, malloryRow}));
    // Unticked, a row goes out of the ticked ones at once; hidden, it is still what the count names.
    panel.list->item(2)->setCheckState(Qt::Unchecked);
    QCOMPARE(panel.shownRows(), QStringList{malloryRow});
    QCOMPARE(panel.tickedRows(), (QList<int>{0, 3}));
    // Only the beginning is compared, so the test does not settle how the rest of mallory's name
    // is written.
    QVERIFY2(
        panel.count->text().startsWith(QStringLiteral(
            "1 of 4 keys shown, 2 ticked, 1 of them hidden by the search: \u2068Alice Example\u2069, \u2068Mallory")),
        qPrintable(panel.count->text()));
    panel.tickedOnly->setChecked(false);
    panel.filter->clear();
    QCOMPARE(panel.shownRows(), panel.rowTexts());
}

// Finding and ticking without the mouse; Enter asks for the details, Delete deletes after the question.
void TestKeyList::keyboard()
{
    Panel panel;
    QVERIFY(panel.isValid());
    panel.keyList.show();
    // Focus and key events behave as for a user only in the active window, so the test waits for
    // it.
    panel.keyList.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel.keyList));
    QSignalSpy activated(&panel.keyList, &KeyList::keyActivated);

    panel.list->setFocus();
    // Find, pressed in the list, leads to the search field. The focus may change a moment later,
    // hence the retrying check.
    QTest::keySequence(panel.list, QKeySequence::Find);
    QTRY_VERIFY(panel.filter->hasFocus());
    QTest::keyClicks(panel.filter, QStringLiteral("jurg"));
    // Down leaves the field for the first visible row and highlights it, so that Space can tick it
    // right away.
    QTest::keyClick(panel.filter, Qt::Key_Down);
    QVERIFY(panel.list->hasFocus());
    QCOMPARE(panel.keyList.selectedKeyIds(), QStringList{TestKeys::juergen});
    QTest::keyClick(panel.list, Qt::Key_Space);
    QCOMPARE(panel.keyList.checkedKeyIds(), QStringList{TestKeys::juergen});

    QTest::keySequence(panel.list, QKeySequence::Find);
    QTRY_VERIFY(panel.filter->hasFocus());
    // The old search is selected as a whole, so the next word typed replaces it; otherwise the
    // field would hold "jurgcarol" and find nothing.
    QCOMPARE(panel.filter->selectedText(), QStringLiteral("jurg"));
    QTest::keyClicks(panel.filter, QStringLiteral("carol"));
    // Return does the same as Down: carol is highlighted. The tick on juergen, now hidden, is
    // kept, and the ids come back in row order.
    QTest::keyClick(panel.filter, Qt::Key_Return);
    QCOMPARE(panel.keyList.selectedKeyIds(), QStringList{TestKeys::carol});
    QTest::keyClick(panel.list, Qt::Key_Space);
    QCOMPARE(panel.keyList.checkedKeyIds(), (QStringList{TestKeys::carol, TestKeys::juergen}));

    QTest::keyClick(panel.list, Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    // The signal's argument may be longer than a key id, so only its last 16 characters are
    // compared.
    QCOMPARE(activated.at(0).at(0).toString().right(16), TestKeys::carol);

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::No));
    // The Delete key works on the highlighted carol alone, though juergen is ticked as well; the
    // details must be exactly her row.
    QTest::keyClick(panel.list, Qt::Key_Delete);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Delete Keys"));
    QCOMPARE(answerer.seen().at(0).details, carolRow);
    QCOMPARE(panel.home.keyIds().size(), 4);
    QCOMPARE(panel.keyList.checkedKeyIds(), (QStringList{TestKeys::carol, TestKeys::juergen}));
}

void TestKeyList::hiddenRowsUntouched_data()
{
    QTest::addColumn<bool>("deselected");
    // Alice's row stays the list's current row after its highlight is taken off with Ctrl+click.
    QTest::newRow("current row unhighlighted") << true;
    QTest::newRow("current row highlighted") << false;
}

// With a search set, the keys the search hides are neither ticked nor highlighted from the keyboard.
void TestKeyList::hiddenRowsUntouched()
{
    QFETCH(bool, deselected);
    Panel panel;
    QVERIFY(panel.isValid());
    panel.keyList.show();
    panel.keyList.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel.keyList));

    // The position comes from the laid-out view, so the panel must be visible before the click.
    const QRect alice = panel.list->visualItemRect(panel.list->item(0));
    QTest::mouseClick(panel.list->viewport(), Qt::LeftButton, Qt::NoModifier, alice.center());
    if (deselected)
        QTest::mouseClick(panel.list->viewport(), Qt::LeftButton, Qt::ControlModifier, alice.center());
    // True in both cases, which is the point of the test: the Ctrl+click removes the highlight but
    // leaves the row current.
    QCOMPARE(panel.list->currentRow(), 0);

    QTest::keySequence(panel.list, QKeySequence::Find);
    QTRY_VERIFY(panel.filter->hasFocus());
    // Jürgen and Mallory: "ll" is in both names.
    QTest::keyClicks(panel.filter, QStringLiteral("ll"));
    QCOMPARE(panel.shownRows(), (QStringList{juergenRow, malloryRow}));
    QTest::keyClick(panel.filter, Qt::Key_Tab);
    QVERIFY(panel.list->hasFocus());
    // If the hidden row were still the current one, this first Space would tick alice.
    QTest::keyClick(panel.list, Qt::Key_Space);
    QTest::keyClick(panel.list, Qt::Key_Down);
    QTest::keyClick(panel.list, Qt::Key_Space);
    QTest::keyClick(panel.list, Qt::Key_Down);
    QTest::keyClick(panel.list, Qt::Key_Space);
    // Alice and carol are the hidden ones.
    for (int row : {0, 1}) {
        QCOMPARE(panel.list->item(row)->checkState(), Qt::Unchecked);
        QVERIFY(!panel.list->item(row)->isSelected());
    }
    QVERIFY(!panel.list->item(panel.list->currentRow())->isHidden());
    // Three presses of Space on two visible rows may untick one again, so the test asks only that
    // some tick is left, not which.
    QVERIFY(!panel.tickedRows().isEmpty());
}

// The count line and the encryption's status say which ticked keys the search hides.
void TestKeyList::hiddenTicksCounted()
{
    Panel panel;
    QVERIFY(panel.isValid());
    panel.tick({0, 1, 2});
    panel.filter->setText(QStringLiteral("example"));
    // All three ticked keys match "example", so nothing about hidden ones is said; mallory's is
    // the key that does not match.
    QCOMPARE(panel.count->text(), QStringLiteral("3 of 4 keys shown, 3 ticked: \u2068Alice Example\u2069, \u2068Carol "
                                                 "Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069"));
    QVERIFY(panel.keyList.hiddenCheckedKeys().isEmpty());
    // The one ticked key is what a key command works on, unless the search hides it.
    KeyInfo current;
    panel.list->item(1)->setCheckState(Qt::Unchecked);
    panel.list->item(2)->setCheckState(Qt::Unchecked);
    // Only alice is ticked now and no row is highlighted, so her key is the one to work on. As
    // soon as the search hides her, currentKey() has to refuse.
    QVERIFY(panel.keyList.currentKey(current));
    panel.filter->setText(QStringLiteral("carol"));
    QVERIFY(!panel.keyList.currentKey(current));
    panel.tick({1, 2});
    // Searching again after the ticks were set makes the count and the hidden keys follow the new
    // state: "example" shows all three ticked rows, "carol" hides two of them.
    panel.filter->setText(QStringLiteral("example"));
    panel.filter->setText(QStringLiteral("carol"));
    QCOMPARE(
        panel.count->text(),
        QStringLiteral("1 of 4 keys shown, 3 ticked, 2 of them hidden by the search: "
                       "\u2068Alice Example\u2069, \u2068Carol Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069"));
    QStringList hidden;
    for (const KeyInfo &key : panel.keyList.hiddenCheckedKeys())
        hidden << key.keyId;
    // Row order again; carol is ticked too but visible, so she is not in this list.
    QCOMPARE(hidden, (QStringList{TestKeys::alice, TestKeys::juergen}));
    // The status names alice as "you", as her secret key is in the keyring. Hidden keys are given
    // with their address, since the user cannot see their rows.
    QCOMPARE(encryptedForStatus(panel.keyList),
             QStringLiteral(
                 "Encrypted for \u2068Carol Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069 and you. The keys of "
                 "\u2068Carol Example\u2069 and \u2068J\u00fcrgen M\u00fcller\u2069 are not certified: compare their "
                 "fingerprints. "
                 "The search hides 2 of these keys: \u2068Alice Example <alice@example.org>\u2069, "
                 "\u2068J\u00fcrgen M\u00fcller <juergen@example.org>\u2069."));
    // In a right-to-left layout each user id still reads whole, its closing ">" included: from its
    // first character to its last, each stands to the right of the one before.
    const QString status = encryptedForStatus(panel.keyList);
    const QString id = QStringLiteral("Alice Example <alice@example.org>");
    // Lays the text out as one right-to-left line and checks that the user id in it still runs
    // from left to right. The text must contain the id.
    const auto readsWhole = [&id](const QString &text) {
        QTextLayout layout(text, QApplication::font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine().setLineWidth(100000);
        layout.endLayout();
        const int from = int(text.indexOf(id));
        // Each character's leading edge: no cursor position between two runs to be ambiguous.
        const auto edge = [&layout](int at) { return layout.lineAt(0).cursorToX(&at, QTextLine::Leading); };
        // For this id of 33 characters the last step compares the closing ">" at offset 32 with
        // the "g" at 31. In a right-to-left line an unprotected ">" jumps to the left, and the
        // comparison fails.
        for (int i = from + 1; i < from + id.size() - 1; ++i) {
            if (edge(i + 1) <= edge(i))
                return false;
        }
        return true;
    };
    // The user id as the status gives it, set into a Hebrew sentence ("the key of %1.").
    const qsizetype start = status.indexOf(QChar(0x2068) + id);
    QVERIFY(start >= 0);
    // Two more than the id's length takes in the mark on either side: 35 characters for this id.
    const QString given = status.mid(start, id.size() + 2);
    QCOMPARE(given.back(), QChar(0x2069));
    const QString sentence = QStringLiteral("\u05d4\u05de\u05e4\u05ea\u05d7 \u05e9\u05dc %1.");
    QVERIFY(readsWhole(sentence.arg(given)));
    // Without the marks the ">" would go to the far end of the line.
    QVERIFY(!readsWhole(sentence.arg(id)));
    panel.filter->setText(QStringLiteral("alice"));
    QCOMPARE(
        panel.count->text(),
        QStringLiteral("1 of 4 keys shown, 3 ticked, 2 of them hidden by the search: "
                       "\u2068Alice Example\u2069, \u2068Carol Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069"));
    // With the search gone the part about hidden keys disappears, and the three ticks are
    // unchanged.
    panel.filter->clear();
    QCOMPARE(panel.count->text(), QStringLiteral("4 keys, 3 ticked: \u2068Alice Example\u2069, \u2068Carol "
                                                 "Example\u2069, \u2068J\u00fcrgen M\u00fcller\u2069"));
}

// Every key command in the row's menu, each disabled with its reason where it cannot work on the key.
void TestKeyList::keyCommandsInContextMenu()
{
    // Dave takes the third row: a key that can sign but not encrypt, which the usual Panel does
    // not have.
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile, TestKeys::daveFile}));
    ZidIva window(home.appDir());
    window.show();
    QVERIFY(waitForIdle(&window));
    auto *keyList = window.findChild<KeyList *>(QStringLiteral("keyList"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(keyList && list);

    // Opens the context menu on a row and returns the object names of its entries with the reasons
    // of the disabled ones. As in contextMenu(), a timer has to read and close the menu, for
    // sendEvent() waits on it.
    const auto menuFor = [&](int row) {
        // Makes the row current and highlighted, so that the commands are enabled or disabled for
        // this key.
        list->setCurrentRow(row);
        QStringList names;
        QMap<QString, QString> disabled;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions()) {
                    // Separators have no useful name and are noted as "-", which lets the whole
                    // menu be compared in one go.
                    names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
                    // A disabled entry shows no status tip: its tool tip gives the reason.
                    if (!a->isEnabled() && menu->toolTipsVisible())
                        disabled.insert(a->objectName(), a->toolTip());
                }
                menu->close();
            }
        });
        poll.start();
        const QRect rowRect = list->visualItemRect(list->item(row));
        // The event carries the position twice, within the viewport and on the screen, both at the
        // middle of the row, so that it counts as a click on this row.
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowRect.center(),
                                list->viewport()->mapToGlobal(rowRect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        return qMakePair(names, disabled);
    };
    // Delete Key, then every command that works on a key, in menu order.
    QStringList entries{QStringLiteral("deleteKeyAct"), QStringLiteral("-")};
    // Collected from the commands themselves, so a new one for keys is expected in the menu
    // without a change here.
    for (const Command *command : window.findChildren<Command *>()) {
        if (command->onKeyMenu())
            entries << command->action()->objectName();
    }
    // Without this check a set of commands that all stayed off the menu would still compare as
    // equal.
    for (const char *name : {"keyDetailsAct", "certifyKeyAct", "exportKeyAct", "copyFingerprintAct", "backUpKeyAct"})
        QVERIFY2(entries.contains(QLatin1String(name)), name);
    // alice has her secret key; dave has none, and his key only signs: still a key to look at.
    const auto alice = menuFor(0);
    QCOMPARE(alice.first, entries);
    QVERIFY(!alice.second.contains(QStringLiteral("backUpKeyAct")));
    const auto dave = menuFor(2);
    // The entries are the same as for alice: what cannot be done with a key is disabled, not left
    // out.
    QCOMPARE(dave.first, entries);
    QVERIFY2(dave.second.value(QStringLiteral("backUpKeyAct")).contains(QLatin1String("no secret key")),
             qPrintable(dave.second.value(QStringLiteral("backUpKeyAct"))));
    QVERIFY(!dave.second.contains(QStringLiteral("keyDetailsAct")));
    // Whatever is disabled says why.
    for (const auto &disabled : {alice.second, dave.second}) {
        for (auto it = disabled.cbegin(); it != disabled.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }
    // A key that cannot encrypt is greyed, with its reason, and can be highlighted like any row.
    QVERIFY(list->item(2)->foreground() != list->item(1)->foreground());
    QVERIFY(!list->item(2)->toolTip().isEmpty());
    // The menu was last opened on dave's row, and that left him highlighted.
    QCOMPARE(keyList->selectedKeyIds(), QStringList{TestKeys::dave});

    // Enter on a row opens its details.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    // The details may need a background step before the dialog appears, so the check is repeated
    // until it is there. Afterwards the window must be idle before it is destroyed.
    QTRY_VERIFY(window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog")));
    QVERIFY(waitForIdle(&window));
}

// The dock closed is brought back from the Crypt menu, and the search entry brings it too.
void TestKeyList::dockComesBack()
{
    TestHome home;
    QVERIFY(home.isValid());
    ZidIva window(home.appDir());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitForIdle(&window));
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("keyDock"));
    QAction *keyListAct = windowAction(window, "keyListAct");
    QAction *findKeyAct = windowAction(window, "findKeyAct");
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    QVERIFY(dock && keyListAct && findKeyAct && filter);
    QCOMPARE(keyListAct->text(), QStringLiteral("&Key List"));
    QVERIFY(keyListAct->isCheckable());
    QVERIFY(keyListAct->isChecked());

    dock->close();
    QVERIFY(!dock->isVisible());
    // The menu entry must follow when the dock is closed by its own button, or its check mark
    // would be wrong.
    QVERIFY(!keyListAct->isChecked());
    keyListAct->trigger();
    QVERIFY(dock->isVisible());
    QVERIFY(keyListAct->isChecked());
    // The same entry hides the dock again, which leaves it closed for the search entry below.
    keyListAct->trigger();
    QVERIFY(!dock->isVisible());

    // Without an active window the field could never get the focus that the last check waits for.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    findKeyAct->trigger();
    QVERIFY(dock->isVisible());
    QTRY_VERIFY(filter->hasFocus());
}

// The window's size and the dock's width outlive the window; the first start has room for a user id.
void TestKeyList::layoutRemembered()
{
    TestHome home;
    QVERIFY(home.isValid());
    const QString typical = QStringLiteral("Anne Schr\u00f6der <anne.schroeder@example.net>");
    int dockWidth = 0;
    {
        ZidIva window(home.appDir());
        window.resize(800, 450);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(waitForIdle(&window));
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("keyDock"));
        auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
        QVERIFY(dock && list);
        // Even in a window this small the list must hold a typical user id with 40 pixels to
        // spare, here before any layout was stored.
        QVERIFY2(list->viewport()->width() > list->fontMetrics().horizontalAdvance(typical) + 40,
                 qPrintable(QString::number(list->viewport()->width())));

        // The window grows first, so that there is room for a dock of 420; the layout settles a
        // little later, hence the retrying comparison.
        window.resize(1000, 600);
        window.resizeDocks({dock}, {420}, Qt::Horizontal);
        QTRY_COMPARE(dock->width(), 420);
        dockWidth = dock->width();
        QVERIFY(window.close());
    }
    QVERIFY(QFileInfo::exists(home.appDir() + QStringLiteral("/settings/velmora.ini")));

    ZidIva again(home.appDir());
    // A different size on purpose: the remembered one must win over it, so it has to be applied
    // after the constructor has finished.
    again.resize(800, 450);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(waitForIdle(&again));
    QCOMPARE(again.size(), QSize(1000, 600));
    auto *dock = again.findChild<QDockWidget *>(QStringLiteral("keyDock"));
    QTRY_COMPARE(dock->width(), dockWidth);
}

// A key added from outside shows up, the ticks and the highlight kept; velmora's own changes are
// listed once, by their own refresh.
void TestKeyList::keyringSeenLive()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    ZidIva window(home.appDir());
    window.show();
    QVERIFY(waitForIdle(&window));
    auto *keyList = window.findChild<KeyList *>(QStringLiteral("keyList"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *runner = window.findChild<QObject *>(QStringLiteral("operationRunner"));
    QVERIFY(keyList && list && runner);
    // Tick and highlight sit on different rows, so the test can tell that each was kept for its
    // own key.
    list->item(1)->setCheckState(Qt::Checked);
    list->setCurrentRow(0);
    // Connected only after the first listing is over, so that it is not counted. The runner is
    // held as a plain QObject, which is why the signal is given by name.
    QSignalSpy started(runner, SIGNAL(started(QString)));

    // Nothing changed: nothing is listed.
    QVERIFY(!started.wait(1000));

    // Goes straight to the home directory, past the window, as another program would do.
    QVERIFY(home.importKeys({TestKeys::juergenFile}));
    QTRY_COMPARE(list->count(), 3);
    QVERIFY(waitForIdle(&window));
    QCOMPARE(list->item(2)->text(), juergenRow);
    QCOMPARE(keyList->checkedKeyIds(), QStringList{TestKeys::carol});
    QCOMPARE(keyList->selectedKeyIds(), QStringList{TestKeys::alice});

    // A deletion of our own: the deletion and its refresh, and no listing after them.
    started.clear();
    list->setCurrentRow(2);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    keyList->deleteKey();
    QVERIFY(waitForIdle(&window));
    QCOMPARE(list->count(), 2);
    // Exactly two operations: the deletion and the refresh after it.
    QCOMPARE(started.size(), 2);
    // Long enough for the watch on the keyring to react to the window's own change, if it were
    // going to.
    QVERIFY(!started.wait(1500));
}

// The keys can be listed before the panel exists and handed to it later. This covers that handover
// and a change to the keyring in between.
void TestKeyList::firstListingBeforeThePanel()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    // Declared in this order so that the panel is destroyed first, then the runner, then the
    // context they both use.
    CryptContext context(home.appDir());
    OperationRunner runner;
    const std::shared_ptr<KeyList::FirstListing> listing = KeyList::startFirstListing(&runner, &context);
    QVERIFY(listing);
    QVERIFY(runner.isBusy());
    // A second start while the first one is running gives no listing.
    QVERIFY(!KeyList::startFirstListing(&runner, &context));
    // Listed before the panel is there; then the keyring changes while nothing watches it.
    runner.waitUntilIdle();
    QVERIFY(home.importKeys({TestKeys::juergenFile}));

    KeyList keyList;
    // The runner is set before the context, so that it is there when the panel starts to use the
    // keyring.
    keyList.setOperationRunner(&runner);
    // Connected before setCryptContext(), which fills the list and emits the signal before it
    // returns; a later spy would miss it.
    QSignalSpy refreshed(&keyList, &KeyList::refreshed);
    keyList.setCryptContext(&context, listing);
    auto *list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(refreshed.size(), 1);
    // Two rows although the keyring already holds three keys: the panel shows the listing it was
    // given and does not wait for a new one.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), aliceRow);
    list->item(1)->setCheckState(Qt::Checked);
    // The change is listed once the keyring has settled, the tick kept.
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);
    // The row count can be right while the operation is still finishing, so the runner has to come
    // to rest before the last checks and the cleanup.
    QTRY_VERIFY(!runner.isBusy());
    QCOMPARE(list->item(2)->text(), juergenRow);
    QCOMPARE(keyList.checkedKeyIds(), QStringList{TestKeys::carol});
}

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestKeyList)
#include "tst_keylist.moc"
